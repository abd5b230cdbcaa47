// Quick park: berth, plate and way of paying (its content comes with the parking screens).
// Opens nothing yet.
#include "parking/LMParkNewViewController.h"

#include "platform/NavigationController.h"

LMParkNewViewController::LMParkNewViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMParkNewViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("快速泊车"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMParkNewViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
