// Account management: the password screens of the account.
// Opens the change-login-password screen, made on the first tap and kept for this screen's life.
#include "personal/LMPersonalAccountViewController.h"

#include <QPushButton>

#include "account/LMAccountScreens.h"
#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"

LMPersonalAccountViewController::LMPersonalAccountViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMPersonalAccountViewController::~LMPersonalAccountViewController() = default;

void LMPersonalAccountViewController::viewDidLoad()
{
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, false);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("账户管理"));
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));

    const double w = LMDevice::screenBLWithWidth();
    auto* row = new QPushButton(QStringLiteral("修改登录密码"), this);
    row->setObjectName(QStringLiteral("updateLoginPassRow"));
    row->setFocusPolicy(Qt::NoFocus);
    row->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    row->setStyleSheet(QStringLiteral("QPushButton { background: #ffffff; color: #7f7f7f; border: none; "
                                      "border-bottom: 1px solid #ececec; text-align: left; padding-left: 15px; }"));
    row->setGeometry(0, qRound(10 * w), width(), qRound(36 * w));
    connect(row, &QPushButton::clicked, this, &LMPersonalAccountViewController::openUpdateLoginPass);

    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMPersonalUpdateLoginPassViewController::updateLoginSuccessNotification(),
        [this](const platform::Notification&) {
            LMTool::sharedServer().showNSStringWithContentView(this, QStringLiteral("修改登录密码成功！"), 30);
        });
}

void LMPersonalAccountViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, false);
}

void LMPersonalAccountViewController::openUpdateLoginPass()
{
    if (!m_updateLoginPassView) {
        m_updateLoginPassView = new LMPersonalUpdateLoginPassViewController;
        m_updateLoginPassView->setOwner(this);
    }
    enterViewAction(m_updateLoginPassView);
}
