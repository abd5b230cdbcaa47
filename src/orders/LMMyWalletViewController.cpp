// The wallet: balance and recharge records (its content comes with the order screens).
// Opens nothing yet.
#include "orders/LMMyWalletViewController.h"

#include "platform/NavigationController.h"

LMMyWalletViewController::LMMyWalletViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMMyWalletViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("我的钱包"));
    LMNaviBaseViewController::viewDidLoad();
}

void LMMyWalletViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
