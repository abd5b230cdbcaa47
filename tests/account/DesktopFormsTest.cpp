// The login and registration forms on a desktop: the smallest screen, the desktop keyboard, Enter.
#include "AccountScreenTest.h"

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "support/Screenshots.h"

using namespace accounttest;

namespace {

class DesktopFormsTest : public AccountScreenTest
{
protected:
    void open(const QSize& screen)
    {
        platform::Config::shared().setScreenSize(screen);
        window = std::make_unique<platform::Window>();
        login = new LMLoginViewController;
        navigation = show(login);
    }
    QWidget* named(const char* name) { return child<QWidget>(login, name); }
    static void enter(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }

    LMLoginViewController* login = nullptr;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

// The artwork's wave rises to 69.5 % of the screen's height at its highest and lies wholly below 72.6 %:
// the blue button stays on the light sky above it and the white link on the blue below it; the logo stays
// below the clock.
TEST_F(DesktopFormsTest, SmallestScreenKeepsTheButtonAndTheLinkOffTheWave)
{
    for (const QSize screen : {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
        open(screen);
        const QRect button = named("loginBtn")->geometry();
        const QRect link = named("serverBtn")->geometry();
        EXPECT_LE(button.bottom() + 1, 0.695 * screen.height()) << screen.height();
        EXPECT_GE(link.top(), 0.726 * screen.height()) << screen.height();
        EXPECT_LE(link.bottom() + 1, screen.height()) << screen.height();
        // The logo stands clear of the status strip's clock, a gap between them.
        const QWidget* logo = named("logoImageView");
        EXPECT_GE(logo->mapTo(window.get(), QPoint()).y(), platform::Application::shared().statusBarHeight() + 8)
            << screen.height();
        if (screen.height() == 480)
            testsupport::Screenshots::save(window.get(), QStringLiteral("account_login_320x480"));
    }
}

// With the desktop keyboard nothing is announced and nothing moves when a field takes the focus; with
// the played keyboard the window draws its area.
TEST_F(DesktopFormsTest, DesktopKeyboardLeavesTheFormWhereItIs)
{
    platform::Config::shared().setSoftKeyboard(false);
    open(QSize(320, 480));
    EXPECT_EQ(window->keyboardArea(), nullptr);
    int announced = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, platform::SoftKeyboard::willShowNotification(),
                                                              [&](const platform::Notification&) { ++announced; });
    const QRect logo = named("logoImageView")->geometry();
    const QRect phoneBox = named("userTextfield")->geometry();
    field(login, LMLoginViewController::PhoneTag)->setFocus();
    testsupport::turnEventLoop();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(login->keyboardHeight(), 0);
    EXPECT_EQ(named("logoImageView")->geometry(), logo);
    EXPECT_EQ(named("userTextfield")->geometry(), phoneBox);
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_login_desktop_keyboard"));

    platform::Config::shared().setSoftKeyboard(true);
    open(QSize(320, 568));
    ASSERT_NE(window->keyboardArea(), nullptr);
    EXPECT_FALSE(window->keyboardArea()->isVisible());
    field(login, LMLoginViewController::PhoneTag)->setFocus();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(window->keyboardArea()->isVisible());
    EXPECT_EQ(window->keyboardArea()->geometry(),
              QRect(0, 568 - platform::SoftKeyboard::keyboardHeight, 320, platform::SoftKeyboard::keyboardHeight));
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_login_played_keyboard"));
}

TEST_F(DesktopFormsTest, EnterInTheLastFieldSubmits)
{
    server.setAnswer(appPath("/user/login"), failure(QStringLiteral("密码错误")));
    open(QSize(320, 568));
    field(login, LMLoginViewController::PhoneTag)->setText(QStringLiteral("13800138000"));
    enter(field(login, LMLoginViewController::PhoneTag));
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), 0) << "Enter in the phone field of an incomplete form sends nothing";
    field(login, LMLoginViewController::PasswordTag)->setText(QStringLiteral("123456"));
    enter(field(login, LMLoginViewController::PasswordTag));
    ASSERT_TRUE(waitForToast(QStringLiteral("密码错误")));
    EXPECT_EQ(server.lastRequest().path, appPath("/user/login"));

    // The code field is the last one of the SMS form: its checks run as for a tap on the button.
    tap(child<QPushButton>(login, "codeLoginBuuton"));
    platform::Toast::clearRecentTexts();
    enter(field(login, LMLoginViewController::CodeTag));
    tap(child<QPushButton>(login, "loginBtn"));
    const QStringList toasts = platform::Toast::recentTexts();
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.first(), toasts.last());

    tap(child<QPushButton>(login, "serverBtn"));
    auto* registration = qobject_cast<LMRegisterViewController*>(navigation->topViewController());
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
    platform::Toast::clearRecentTexts();
    enter(field(registration, LMRegisterViewController::PasswordTag));
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
    enter(field(registration, LMRegisterViewController::CodeTag));
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入11位手机号码！"));
}

// Tab and Shift+Tab move between the shown fields of the login and registration forms, round.
TEST_F(DesktopFormsTest, TabMovesFromFieldToField)
{
    open(QSize(320, 568));
    QLineEdit* phone = field(login, LMLoginViewController::PhoneTag);
    QLineEdit* password = field(login, LMLoginViewController::PasswordTag);
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Tab);
    EXPECT_EQ(focused(), password) << "the password form shows no code field";
    QTest::keyClick(password, Qt::Key_Tab);
    EXPECT_EQ(focused(), phone);
    QTest::keyClick(phone, Qt::Key_Backtab);
    EXPECT_EQ(focused(), password);

    tap(child<QPushButton>(login, "serverBtn"));
    auto* registration = qobject_cast<LMRegisterViewController*>(navigation->topViewController());
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
    QLineEdit* order[] = {field(registration, LMRegisterViewController::PhoneTag),
                          field(registration, LMRegisterViewController::PasswordTag),
                          field(registration, LMRegisterViewController::CodeTag)};
    order[0]->setFocus();
    for (int i = 1; i <= 3; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % 3]) << i;
    }
}
