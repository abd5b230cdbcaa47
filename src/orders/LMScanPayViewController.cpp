// An empty scan-to-pay page ("扫码支付").
// Opens nothing.
#include "orders/LMScanPayViewController.h"

#include "platform/NavigationController.h"
#include "ui/LMAccountScreens.h"

// The bar is shown before the base setup runs and again on every appearance, so the page has it
// whatever state the shared navigation controller was left in.
LMScanPayViewController::LMScanPayViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMScanPayViewController::viewDidLoad()
{
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("扫码支付"));
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
}

void LMScanPayViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // Repeated here because viewDidLoad runs only once, while this runs each time the page comes
    // back into view.
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
}
