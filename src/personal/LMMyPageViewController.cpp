// The personal centre: the user's name, phone and avatar (its content comes with the personal screens).
// Opens nothing yet.
#include "personal/LMMyPageViewController.h"

#include "platform/NavigationController.h"

LMMyPageViewController::LMMyPageViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMMyPageViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("个人中心"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMMyPageViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
