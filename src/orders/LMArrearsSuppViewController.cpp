// Arrears payment, own and for others (a stand-in: its pages come with the order screens).
// Opens nothing yet.
#include "orders/LMArrearsSuppViewController.h"

#include "platform/NavigationController.h"

LMArrearsSuppViewController::LMArrearsSuppViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMArrearsSuppViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("欠费补交"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMArrearsSuppViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
