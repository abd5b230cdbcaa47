// An empty wallet page ("我的钱包").
// Opens nothing.
#include "wallet/LMWalletViewController.h"

#include "ui/LMAccountScreens.h"

// The constructor only passes the parent on; the page's look is set in viewDidLoad.
LMWalletViewController::LMWalletViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMWalletViewController::viewDidLoad()
{
    // The base setup runs before this page sets its own background and title.
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    setTitle(QStringLiteral("我的钱包"));
}
