// The map of parking lots nearby (its content comes with the map screens).
// Opens nothing yet.
#include "map/LMNearbyPageViewController.h"

#include "platform/NavigationController.h"

LMNearbyPageViewController::LMNearbyPageViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMNearbyPageViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("附近车位"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMNearbyPageViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
