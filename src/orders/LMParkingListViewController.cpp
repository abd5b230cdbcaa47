// The parking lists: a placeholder page with its title until the three lists are built.
// Opens nothing.
#include "orders/LMParkingListViewController.h"

#include "account/LMAccountScreens.h"
#include "platform/NavigationController.h"

LMParkingListViewController::LMParkingListViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMParkingListViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("停车清单"));
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
}

void LMParkingListViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
