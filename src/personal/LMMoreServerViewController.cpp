// More services: messages, arrears and information pages (its content comes with the personal screens).
// Opens nothing yet.
#include "personal/LMMoreServerViewController.h"

#include "platform/NavigationController.h"

LMMoreServerViewController::LMMoreServerViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMMoreServerViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("更多服务"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMMoreServerViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
