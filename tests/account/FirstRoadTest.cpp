// The first road of a newcomer, end to end against the devserver: first start, guide, login by
// password, main menu, logout, login by SMS code, registration of a new number and its first login.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "app/AppDelegate.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMNet.h"
#include "services/LMUserInfo.h"
#include "support/AppRoadTest.h"
#include "support/DevServerProcess.h"
#include "support/FakeReachability.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/UIManager.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");
const QString kNewPhone = QStringLiteral("13712345678");

class FirstRoadTest : public testsupport::AppRoadTest
{
protected:
    static QLineEdit* field(QWidget* screen, int tag)
    {
        return qobject_cast<QLineEdit*>(platform::viewWithTag(screen, tag));
    }
    static void tap(QWidget* screen, const char* name)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        auto* button = screen->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The main menu after a login: the user refreshed from "/user/detail" and stored.
    LMMainViewController* expectMainMenu(const QString& phone)
    {
        auto* menu = waitForTop<LMMainViewController>();
        EXPECT_NE(menu, nullptr) << phone.toStdString();
        if (!menu)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return menu->userInfo() != nullptr; }, 10000)) << phone.toStdString();
        EXPECT_TRUE(LMLocalDataGet::shared().loginStatus());
        EXPECT_EQ(LMLocalDataGet::shared().account(), phone);
        const auto stored = LMLocalDataGet::shared().userInfo();
        EXPECT_TRUE(stored && !stored->token.isEmpty()) << "the login's token is kept";
        return menu;
    }

    // What the account screen's logout does, then the new login root.
    LMLoginViewController* logOut()
    {
        auto& set = LMLocalDataSet::shared();
        set.loginStatus(false);
        set.account(LMDevice::systemUUID());
        set.passwd(QStringLiteral("907813"));
        set.accountType(0);
        set.userInfo(nullptr);
        UIManager::sharedInstance().showLoginPage();
        return waitForTop<LMLoginViewController>();
    }
};

} // namespace

TEST_F(FirstRoadTest, GuideLoginMainMenuLogoutSmsLoginRegistration)
{
    // First start: the guide; its last page enters the login screen of a logged-out device.
    ASSERT_TRUE(platform::Application::shared().launch());
    auto* guide = waitForTop<LMWelcomeViewController>();
    ASSERT_NE(guide, nullptr);
    guide->contentScrollView()->horizontalScrollBar()->setValue(2 * guide->contentScrollView()->viewport()->width());
    ASSERT_TRUE(waitUntil([&] { return guide->enterMainPageBtn() && guide->enterMainPageBtn()->isVisible(); }));
    QTest::mouseClick(guide->enterMainPageBtn(), Qt::LeftButton);
    auto* login = waitForTop<LMLoginViewController>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(LMLocalDataGet::shared().account(), LMDevice::systemUUID());

    // Password login as the demo user.
    type(field(login, LMLoginViewController::PhoneTag), kDemoPhone);
    type(field(login, LMLoginViewController::PasswordTag), QStringLiteral("123456"));
    testsupport::Screenshots::save(&window, QStringLiteral("first_road_login"));
    tap(login, "loginBtn");
    ASSERT_NE(expectMainMenu(kDemoPhone), nullptr);
    EXPECT_TRUE(platform::Toast::recentTexts().contains(QStringLiteral("登录成功")));
    const QString avatar = LMDevice::getStorepath(1) + kDemoPhone + QStringLiteral(".png");
    EXPECT_TRUE(waitUntil([&] { return QFile(avatar).size() > 0; }, 10000)) << avatar.toStdString();
    testsupport::Screenshots::save(&window, QStringLiteral("first_road_main_menu"));

    // Logout, then login with the code the server sent by SMS.
    login = logOut();
    ASSERT_NE(login, nullptr);
    tap(login, "codeLoginBuuton");
    type(field(login, LMLoginViewController::PhoneTag), kDemoPhone);
    tap(login, "codeBtn");
    const QString code = devserver.takeSmsCode(kDemoPhone);
    ASSERT_EQ(code.size(), 4) << code.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !login->identifyingCode().isEmpty(); }));
    type(field(login, LMLoginViewController::CodeTag), code);
    tap(login, "loginBtn");
    ASSERT_NE(expectMainMenu(kDemoPhone), nullptr);

    // A new number registers, is still logged out on the login screen, and logs in.
    login = logOut();
    ASSERT_NE(login, nullptr);
    tap(login, "serverBtn");
    auto* registration = waitForTop<LMRegisterViewController>();
    ASSERT_NE(registration, nullptr);
    type(field(registration, LMRegisterViewController::PhoneTag), kNewPhone);
    type(field(registration, LMRegisterViewController::PasswordTag), QStringLiteral("road2026"));
    tap(registration, "codeBtn");
    const QString registrationCode = devserver.takeSmsCode(kNewPhone);
    ASSERT_EQ(registrationCode.size(), 4) << registrationCode.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !registration->identifyingCode().isEmpty(); }));
    type(field(registration, LMRegisterViewController::CodeTag), registrationCode);
    tap(registration, "registerBtn");
    ASSERT_EQ(waitForTop<LMLoginViewController>(), login);
    EXPECT_TRUE(platform::Toast::recentTexts().contains(QStringLiteral("注册成功")));
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813"));

    tap(login, "passLoginBuuton");
    type(field(login, LMLoginViewController::PhoneTag), kNewPhone);
    type(field(login, LMLoginViewController::PasswordTag), QStringLiteral("road2026"));
    tap(login, "loginBtn");
    ASSERT_NE(expectMainMenu(kNewPhone), nullptr);
}
