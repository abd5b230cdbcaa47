/*
 * Tests for the login screen, shown alone at the root of a navigation controller. The fixture
 * reaches the phone, code and password fields through tag constants and the buttons by object
 * name. It switches between SMS mode and password mode by tapping the mode buttons, and can script
 * a code request that the server answers so the countdown starts. The tests set the network status
 * on the reachability stub, script the server's answers and then check toasts, stored local data,
 * request bodies, focus, geometry and the captured log. A separate test covers the static mapping
 * from the push registration ID to the client ID sent with a login.
 */
#include "AccountScreenTest.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QLabel>
#include <QPointer>

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "app/LMMainViewController.h"
#include "platform/Clock.h"
#include "platform/PushService.h"
#include "platform/SoftKeyboard.h"
#include "platform/Transition.h"
#include "platform/UserDefaults.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "support/AtRest.h"
#include "support/Screenshots.h"

using namespace accounttest;

namespace {

// The phone number used for every valid login and code request.
const QString kPhone = QStringLiteral("13800138000");

class LoginTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        login = new LMLoginViewController;
        navigation = show(login);
    }

    // The fields are looked up by the controller's tag constants rather than by object name.
    QLineEdit* phone() { return field(login, LMLoginViewController::PhoneTag); }
    QLineEdit* code() { return field(login, LMLoginViewController::CodeTag); }
    QLineEdit* password() { return field(login, LMLoginViewController::PasswordTag); }
    QPushButton* codeButton() { return child<QPushButton>(login, "codeBtn"); }
    // selectIndex becomes 0 after smsMode and 1 after passwordMode, as the tests below check.
    void smsMode() { tap(child<QPushButton>(login, "codeLoginBuuton")); }
    void passwordMode() { tap(child<QPushButton>(login, "passLoginBuuton")); }

    // A code request that the server answers; the countdown starts.
    void requestCode()
    {
        // The answer's data is the number 7352. identifyingCode then holds its text, "7352".
        server.setAnswer(appPath("/user/send/login_identifying_code"), success(QJsonValue(7352)));
        phone()->setText(kPhone);
        tap(codeButton());
        // A fatal assertion in a void helper returns only from the helper. The calling test
        // carries on, with the failure on record.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !login->identifyingCode().isEmpty(); }));
    }

    LMLoginViewController* login = nullptr;
    platform::NavigationController* navigation = nullptr;
};

// One row of the check table. network goes to setNetworkStatus, and 0 gives the no-network toast.
// name labels a failing row.
struct LoginCheck
{
    const char* name;
    bool smsMode;
    int network;
    QString phone;
    QString password;
    QString code;
    QString toast;
};

} // namespace

// Each refusal shows the first failing check's text and sends nothing, stores nothing.
TEST_F(LoginTest, ChecksInOrderAndSendsNothingWhenOneFails)
{
    const QString noNetwork = QStringLiteral("网络状态异常，请检查网络！");
    const QString badPhone = QStringLiteral("请正确输入11位手机号码！");
    // The row order shows the order of the checks. Row 1 has a bad phone too, yet the network
    // check wins. Row 2 fails the phone before the empty password is checked. A number beginning
    // with 14 is refused as a phone number. In SMS mode, four digits still fail until a code has
    // been requested.
    const LoginCheck rows[] = {
        {"no network before the phone", false, 0, QStringLiteral("1380013"), QString(), QString(), noNetwork},
        {"short phone before the password", false, 1, QStringLiteral("1380013800"), QString(), QString(), badPhone},
        {"phone beginning with 14", false, 1, QStringLiteral("14800138000"), QStringLiteral("123456"), QString(),
         badPhone},
        {"empty password", false, 1, kPhone, QString(), QString(), QStringLiteral("请输入密码")},
        {"five characters", false, 1, kPhone, QStringLiteral("12345"), QString(), QStringLiteral("密码长度为6-12位")},
        {"thirteen characters", false, 1, kPhone, QStringLiteral("1234567890123"), QString(),
         QStringLiteral("密码长度为6-12位")},
        {"sms: no network", true, 0, kPhone, QString(), QStringLiteral("1234"), noNetwork},
        {"sms: no code requested, four digits typed", true, 1, kPhone, QString(), QStringLiteral("1234"),
         QStringLiteral("请先获取验证码！")},
    };
    // A sentinel account shows that no refusal writes the stored account.
    LMLocalDataSet::shared().account(QStringLiteral("before"));
    for (const LoginCheck& row : rows) {
        // The ternary is used only for its side effect: tapping the mode button that the row asks
        // for.
        row.smsMode ? smsMode() : passwordMode();
        reachability->setNetworkStatus(row.network, false);
        phone()->setText(row.phone);
        password()->setText(row.password);
        code()->setText(row.code);
        tap(child<QPushButton>(login, "loginBtn"));
        EXPECT_EQ(lastToast(), row.toast) << row.name;
    }
    testsupport::spin(100);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(LMLocalDataGet::shared().account(), QStringLiteral("before"));

    // After one code request any four digits pass the device; fewer do not.
    reachability->setNetworkStatus(1, false);
    // After this one scripted code request, the server count is 1. A three-digit code is then
    // refused on the device, so the count stays at 1.
    smsMode();
    requestCode();
    code()->setText(QStringLiteral("123"));
    tap(child<QPushButton>(login, "loginBtn"));
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入4位短信验证码！"));
    testsupport::spin(100);
    EXPECT_EQ(server.requestCount(), 1);
}

// Each row shows its bundle icon (decoded ahead, while the screen is made), the two key rows the same one.
TEST_F(LoginTest, EachRowShowsItsIcon)
{
    const struct
    {
        const char* row;
        const char* icon;
    } rows[] = {{"userTextfield", "login/icon_account"},
                {"codeTextfield", "login/icon_key"},
                {"passTextfield", "login/icon_key"}};
    for (const auto& row : rows) {
        // The expected pixmap is loaded from the bundle by the same name the screen uses.
        const QPixmap expected =
            LMTool::sharedServer().getImageFromTBBundleWithImageName(QString::fromLatin1(row.icon));
        ASSERT_FALSE(expected.isNull()) << row.icon;
        auto* box = child<QWidget>(login, row.row);
        ASSERT_NE(box, nullptr) << row.row;
        // The icon is the first QLabel that is a direct child of the row's box.
        auto* icon = box->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(icon, nullptr) << row.row;
        // Both images are converted to ARGB32, so only pixels are compared, not storage formats.
        EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.toImage().convertToFormat(QImage::Format_ARGB32))
            << row.row;
        // A matching device pixel ratio shows the icon was not rescaled.
        EXPECT_EQ(icon->pixmap().devicePixelRatio(), expected.devicePixelRatio()) << row.row;
    }
}

TEST_F(LoginTest, CodeRequestStoresTheDateBeforeThePhoneCheck)
{
    // The clock is set shortly before midnight. The stored value below is that same day, written
    // as eight digits, year first.
    platform::Clock::setNow(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 30)));
    reachability->setNetworkStatus(0, false);
    tap(codeButton());
    // With no network the request stops before anything is stored, so the stored date stays null.
    EXPECT_EQ(lastToast(), QStringLiteral("网络状态异常，请检查网络！"));
    EXPECT_TRUE(LMLocalDataGet::shared().getPhoneCodeLastDate().isNull());

    reachability->setNetworkStatus(1, false);
    phone()->setText(QStringLiteral("1380013800"));
    tap(codeButton());
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入11位手机号码！"));
    // With the network up, the date is stored before the phone check refuses the short number. The
    // button stays enabled, and nothing is sent.
    EXPECT_EQ(LMLocalDataGet::shared().getPhoneCodeLastDate(), QStringLiteral("20260309"));
    EXPECT_TRUE(codeButton()->isEnabled());
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoginTest, SuccessfulCodeRequestCountsDownOnTheButton)
{
    requestCode();
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, appPath("/user/send/login_identifying_code"));
    EXPECT_EQ(queryValue(request, QStringLiteral("phoneNum")), kPhone);
    EXPECT_EQ(login->identifyingCode(), QStringLiteral("7352"));
    EXPECT_EQ(codeButton()->text(), QStringLiteral("30秒后重新获取"));
    EXPECT_FALSE(codeButton()->isEnabled());
    // Each reloadCode call is one second. Thirty minus 28 ticks leaves 2 seconds on the button.
    for (int tick = 1; tick <= 28; ++tick)
        login->reloadCode();
    EXPECT_EQ(codeButton()->text(), QStringLiteral("2秒后重新获取"));
    // The 29th tick goes from 2 seconds straight to the re-request text, with no "1 second" step,
    // and enables the button.
    login->reloadCode();
    EXPECT_EQ(codeButton()->text(), QStringLiteral("重新获取验证码"));
    EXPECT_TRUE(codeButton()->isEnabled());
}

TEST_F(LoginTest, FailedCodeRequestGivesTheButtonBackAtOnce)
{
    server.setAnswer(appPath("/user/send/login_identifying_code"), failure(QStringLiteral("该手机号尚未注册")));
    phone()->setText(kPhone);
    tap(codeButton());
    // The button is disabled as soon as it is tapped, before the answer comes.
    EXPECT_FALSE(codeButton()->isEnabled()) << "disabled while the request runs";
    ASSERT_TRUE(waitForToast(QStringLiteral("该手机号尚未注册")));
    EXPECT_TRUE(codeButton()->isEnabled());
    EXPECT_EQ(codeButton()->text(), QStringLiteral("获取验证码"));
    // After a refusal the countdown never runs, the button shows its first text again, and no code
    // is kept.
    EXPECT_FALSE(login->findChild<LMCodeCountdown*>()->isActive());
    EXPECT_TRUE(login->identifyingCode().isEmpty());
}

TEST_F(LoginTest, InputLimitsAndFocusMoves)
{
    // Password mode: the eleventh digit moves on to the password; the phone field holds 11 at most.
    phone()->setFocus();
    // Twelve digits typed leave eleven, and the eleventh moves the focus to the password field.
    type(phone(), QStringLiteral("138001380001"));
    EXPECT_EQ(phone()->text(), kPhone);
    EXPECT_EQ(focused(), password());
    // The password field keeps twelve of the fourteen typed characters.
    type(password(), QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(password()->text(), QStringLiteral("abcdefghijkl"));

    // SMS mode: the phone moves on to the code, whose fourth digit closes the keyboard.
    smsMode();
    phone()->clear();
    phone()->setFocus();
    type(phone(), kPhone);
    EXPECT_EQ(focused(), code());
    // Five digits leave four. The fourth takes the focus off the code field.
    type(code(), QStringLiteral("12345"));
    EXPECT_EQ(code()->text(), QStringLiteral("1234"));
    EXPECT_NE(focused(), code());
    // The letter is refused, so the eleven digits stay as they were.
    type(phone(), QStringLiteral("x"));
    EXPECT_EQ(phone()->text(), kPhone) << "the number pad has no letters";

    // The modes keep the texts.
    passwordMode();
    // Switching mode toggles which field is visible but keeps the code field's text.
    EXPECT_EQ(login->selectIndex(), 1);
    EXPECT_TRUE(password()->isVisibleTo(login));
    EXPECT_FALSE(code()->isVisibleTo(login));
    EXPECT_EQ(code()->text(), QStringLiteral("1234"));
}

TEST_F(LoginTest, PasswordLoginStoresTheLoginAndPushesTheMainMenu)
{
    // "sid" may come as a number; the token is its text.
    QJsonObject user{{QStringLiteral("userCode"), kPhone},
                     {QStringLiteral("nickname"), QStringLiteral("澄岚车主")},
                     {QStringLiteral("sid"), 20260309}};
    server.setAnswer(appPath("/user/login"), success(user, QStringLiteral("登录成功")));
    phone()->setText(kPhone);
    password()->setText(QStringLiteral("123456"));
    tap(child<QPushButton>(login, "loginBtn"));
    // The placeholder is stored as soon as the login is tapped, before the server answers.
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813")) << "the placeholder, never the typed text";
    // The wait view is up while the request runs.
    EXPECT_TRUE(child<QWidget>(login, "waitView")->isVisible());

    // Success pushes the main menu as the second controller on the stack.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_NE(qobject_cast<LMMainViewController*>(navigation->topViewController()), nullptr);
    EXPECT_EQ(lastToast(), QStringLiteral("登录成功"));
    const auto request = requestTo(server, appPath("/user/login"));
    EXPECT_EQ(request.method, "POST");
    // Password mode sends type "1". With no push registration the client ID is an empty string.
    EXPECT_EQ(jsonBody(request), (QJsonObject{{QStringLiteral("usercode"), kPhone},
                                              {QStringLiteral("password"), QStringLiteral("123456")},
                                              {QStringLiteral("type"), QStringLiteral("1")},
                                              {QStringLiteral("clientid"), QStringLiteral("")}}));

    LMLocalDataGet& stored = LMLocalDataGet::shared();
    EXPECT_TRUE(stored.loginStatus());
    EXPECT_EQ(stored.account(), kPhone);
    const auto record = stored.userInfo();
    ASSERT_NE(record, nullptr);
    // The numeric sid is stored as its decimal text.
    EXPECT_EQ(record->token, QStringLiteral("20260309"));
    EXPECT_EQ(record->nickName, QStringLiteral("澄岚车主"));
    EXPECT_TRUE(login->testAttribute(Qt::WA_TransparentForMouseEvents)) << "stays without touches underneath";
    // The settings file on disk holds no typed password.
    QFile settings(platform::UserDefaults::filePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray onDisk = settings.readAll();
    EXPECT_TRUE(onDisk.contains("907813"));
    EXPECT_FALSE(onDisk.contains("123456"));
}

TEST_F(LoginTest, SmsLoginSendsTheCodeAsThePasswordWithTheRegistrationId)
{
    auto& push = platform::PushService::shared();
    // Setting up the push service and registering a device token gives a non-empty registration
    // ID, which the login must send as clientid.
    push.setupWithOption({}, QStringLiteral("7d40c9e2a1f5b8306c2e9d17"), QStringLiteral("AppStore"), false, {});
    push.registerDeviceToken(QByteArray(32, '\x5a'));
    ASSERT_FALSE(push.registrationID().isEmpty());

    smsMode();
    requestCode();
    // Text left in the hidden password field must not be sent in SMS mode.
    password()->setText(QStringLiteral("left over"));
    code()->setText(QStringLiteral("0000")); // not the code sent: the server decides
    server.setAnswer(appPath("/user/login"), success(QJsonObject{{QStringLiteral("sid"), QStringLiteral("tok-123")}},
                                                     QStringLiteral("登录成功")));
    tap(child<QPushButton>(login, "loginBtn"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    const QJsonObject body = jsonBody(requestTo(server, appPath("/user/login")));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral("0000"));
    // SMS mode sends type "0", with the typed code in the password key.
    EXPECT_EQ(body.value(QStringLiteral("type")).toString(), QStringLiteral("0"));
    EXPECT_EQ(body.value(QStringLiteral("clientid")).toString(), push.registrationID());
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813")) << "not the hidden password field's text";
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->token, QStringLiteral("tok-123"));
}

// Only a refusal is scripted, so the check covers the path of a failed password login.
TEST_F(LoginTest, NoPasswordOrRequestAddressIsLogged)
{
    testsupport::LogCapture log(""); // every category
    server.setAnswer(appPath("/user/login"), failure(QStringLiteral("密码错误")));
    phone()->setText(kPhone);
    password()->setText(QStringLiteral("Secret#77"));
    tap(child<QPushButton>(login, "loginBtn"));
    ASSERT_TRUE(waitForToast(QStringLiteral("密码错误")));
    for (const QString& secret : {QStringLiteral("Secret#77"), server.url(), QStringLiteral("/user/login")})
        EXPECT_EQ(log.messages().filter(secret), QStringList()) << secret.toStdString();
}

// A null string, an empty string, "null" and "<null>" all become an empty client ID. Any other ID
// passes through unchanged.
TEST(LoginClientId, NullLikeRegistrationIdsAreSentEmpty)
{
    EXPECT_EQ(LMLoginViewController::clientIdFromRegistrationID(QString()), QStringLiteral(""));
    EXPECT_EQ(LMLoginViewController::clientIdFromRegistrationID(QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(LMLoginViewController::clientIdFromRegistrationID(QStringLiteral("null")), QStringLiteral(""));
    EXPECT_EQ(LMLoginViewController::clientIdFromRegistrationID(QStringLiteral("<null>")), QStringLiteral(""));
    EXPECT_EQ(LMLoginViewController::clientIdFromRegistrationID(QStringLiteral("1a0018970a4b")),
              QStringLiteral("1a0018970a4b"));
}

// A refusal, and a success whose data is no user dictionary, both leave the device logged out.
TEST_F(LoginTest, FailureStoresTheLoggedOutDefaults)
{
    struct Case
    {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
    };
    // The "no answer" case closes the connection, and the screen shows its own fixed
    // connection-error text.
    const Case cases[] = {
        {"refused", failure(QStringLiteral("密码错误")), QStringLiteral("密码错误")},
        {"data is a text", success(QStringLiteral("ok"), QStringLiteral("登录成功")), QStringLiteral("登录成功")},
        {"data is null", success(QJsonValue::Null, QStringLiteral("登录成功?")), QStringLiteral("登录成功?")},
        {"no answer", ScriptedAnswer::close(), QStringLiteral("服务器连接错误")},
    };
    for (const Case& c : cases) {
        // Each case starts logged in with the phone as account, so the checks below see the switch
        // to the logged-out values.
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kPhone);
        // Clearing the recent toasts keeps the previous case's toast from satisfying waitForToast.
        platform::Toast::clearRecentTexts();
        server.setAnswer(appPath("/user/login"), c.answer);
        phone()->setText(kPhone);
        password()->setText(QStringLiteral("1234567"));
        tap(child<QPushButton>(login, "loginBtn"));
        ASSERT_TRUE(waitForToast(c.toast)) << c.name;
        EXPECT_FALSE(LMLocalDataGet::shared().loginStatus()) << c.name;
        // The logged-out account is the device's system UUID, and the password is the placeholder.
        EXPECT_EQ(LMLocalDataGet::shared().account(), LMDevice::systemUUID()) << c.name;
        EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813")) << c.name;
        EXPECT_EQ(navigation->viewControllers().size(), 1) << c.name;
        // Touches are let through again, and the wait view is hidden, after every kind of failure.
        EXPECT_FALSE(login->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.name;
        EXPECT_FALSE(child<QWidget>(login, "waitView")->isVisible()) << c.name;
    }
}

// Enter in the password field again while the login is under way sends no second login.
TEST_F(LoginTest, EnterDuringTheLoginSendsNoSecondLogin)
{
    // The answer is delayed by 300, so the second Enter lands while the first login is pending.
    server.setAnswer(appPath("/user/login"), failure(QStringLiteral("密码错误")).late(300));
    phone()->setText(kPhone);
    password()->setText(QStringLiteral("123456"));
    enterTwice(login, password());
    ASSERT_TRUE(waitForToast(QStringLiteral("密码错误")));
    // The spin outlasts the 300 delay, so a second login, if sent, would have been answered and
    // counted.
    testsupport::spin(400);
    EXPECT_EQ(requestCountTo(server, appPath("/user/login")), 1);
    // Touches come back after the refused login.
    EXPECT_FALSE(login->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(LoginTest, LeavingForRegistrationEmptiesTheFieldsAndKeepsTheMode)
{
    smsMode();
    phone()->setText(kPhone);
    code()->setText(QStringLiteral("12"));
    // The registration screen shows the navigation bar, and returning to login hides it again.
    tap(child<QPushButton>(login, "serverBtn"));
    ASSERT_NE(qobject_cast<LMRegisterViewController*>(navigation->topViewController()), nullptr);
    EXPECT_TRUE(navigation->isNavigationBarHidden() == false);
    navigation->popViewController(false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(phone()->text().isEmpty());
    EXPECT_TRUE(code()->text().isEmpty());
    // The fields are emptied on return, but the mode stays SMS (index 0).
    EXPECT_EQ(login->selectIndex(), 0);
}

TEST_F(LoginTest, NetworkChangesShowTheStatusWhileVisible)
{
    // Status 5 gives the 4G toast and 0 the no-network toast. Later, 4 gives 3G and 2 gives WWAN.
    reachability->setNetworkStatus(5);
    EXPECT_EQ(lastToast(), QStringLiteral("4G网络连接状态!"));
    reachability->setNetworkStatus(0);
    EXPECT_EQ(lastToast(), QStringLiteral("无网络连接状态!"));

    // Once registration covers the screen, status changes show no toast.
    tap(child<QPushButton>(login, "serverBtn"));
    platform::Toast::clearRecentTexts();
    reachability->setNetworkStatus(1);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty()) << "no watch while hidden";

    // Each appearance watches once: one toast per change.
    navigation->popViewController(false);
    tap(child<QPushButton>(login, "serverBtn"));
    navigation->popViewController(false);
    reachability->setNetworkStatus(4);
    EXPECT_EQ(platform::Toast::recentTexts(), QStringList{QStringLiteral("3G网络连接状态!")});
}

TEST_F(LoginTest, KeyboardRaisesTheToastsAndMovesTheRowsOnSmallPhones)
{
    QWidget* logo = child<QWidget>(login, "logoImageView");
    QWidget* phoneBox = child<QWidget>(login, "userTextfield");
    QWidget* loginButton = child<QWidget>(login, "loginBtn");
    const QRect logoAtLoad = logo->geometry();
    // The logo starts 50 from the top, before any keyboard.
    EXPECT_EQ(logoAtLoad.top(), 50);

    phone()->setFocus(); // the software keyboard comes up
    // Focusing a field brings up the software keyboard, and the screen records its fixed height.
    ASSERT_EQ(login->keyboardHeight(), platform::SoftKeyboard::keyboardHeight);
    // 320 x 568: the logo at two thirds of its size, 20 from the top (once the rows have moved); the rows
    // follow it. The slide moves the logo's top and width by different steps, so the top may stand at 20 a
    // frame before the width is in place: the checks wait for the slide's end.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return logo->geometry().top() == 20 && login->findChildren<platform::Transition*>().isEmpty(); }));
    EXPECT_EQ(logo->geometry().top(), 20);
    // qRound keeps the check exact for odd widths: a 150-wide logo becomes 100 wide.
    EXPECT_EQ(logo->width(), qRound(logoAtLoad.width() * 2.0 / 3.0));
    // QRect::bottom is top plus height minus one, hence the +1 before the 10 gap. The login button
    // sits 24 below the password row in the same way.
    EXPECT_EQ(phoneBox->y(), child<QWidget>(login, "passLoginBuuton")->geometry().bottom() + 1 + 10);
    EXPECT_EQ(loginButton->y(), child<QWidget>(login, "passTextfield")->geometry().bottom() + 1 + 24);
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_login_keyboard"));

    const QRect linkAtLoad = child<QWidget>(login, "serverBtn")->geometry();
    reachability->setNetworkStatus(2); // a toast while the keyboard is up stands above it
    EXPECT_EQ(lastToast(), QStringLiteral("WWAN网络连接状态!"));
    const auto* toast = login->findChild<platform::Toast*>();
    ASSERT_NE(toast, nullptr);
    // The toast's bottom edge stands 20 above the keyboard's top edge.
    EXPECT_EQ(toast->geometry().bottom() + 1, login->height() - 20 - platform::SoftKeyboard::keyboardHeight);

    // A tap near the bottom-left corner, away from the controls, closes the keyboard. The logo
    // then slides back to its place at load.
    testsupport::clickAtRest(login, Qt::LeftButton, {}, QPoint(5, login->height() - 5)); // a tap beside the controls
    EXPECT_EQ(login->keyboardHeight(), 0) << "the tap closed the keyboard";
    EXPECT_TRUE(testsupport::waitUntil([&] { return logo->geometry() == logoAtLoad; }));
    EXPECT_EQ(child<QWidget>(login, "serverBtn")->geometry(), linkAtLoad) << "the link never moves";
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_login"));
}
