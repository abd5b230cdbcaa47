/*
 * Drives the registration screen, reached from the login screen's "serverBtn", against the
 * fixture's scripted server. Each test starts from the same SetUp, then sets a server answer for a
 * path before tapping, so that every request meets a prepared reply. The helpers tie the three
 * fields and two buttons to the screen's tags and object names. requestCode is the precondition
 * for any registration that gets past the local checks, and fill replaces all three texts at once.
 * The tests cover the order of the local checks, the code countdown, input limits with focus
 * moves, success, failure, repeated Enter, a late answer and the agreement box.
 */
#include "AccountScreenTest.h"

#include <QPointer>

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "support/Screenshots.h"
#include "ui/LMWebViewController.h"

using namespace accounttest;

namespace {

// Eleven digits, the length the phone checks accept; the rows below use shorter numbers to fail
// that check.
const QString kPhone = QStringLiteral("13912345678");

// The registration screen as the login screen opens it.
class RegisterTest : public AccountScreenTest
{
protected:
    // Registration is never built directly: it is whatever the login screen pushes, and the
    // assertion stops the test when the pushed screen is of another type.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        login = new LMLoginViewController;
        navigation = show(login);
        tap(child<QPushButton>(login, "serverBtn"));
        // qobject_cast yields null when the top screen is not a registration screen, which the
        // next line turns into a fatal failure.
        registration = qobject_cast<LMRegisterViewController*>(navigation->topViewController());
        ASSERT_NE(registration, nullptr);
    }

    QLineEdit* phone() { return field(registration, LMRegisterViewController::PhoneTag); }
    QLineEdit* password() { return field(registration, LMRegisterViewController::PasswordTag); }
    QLineEdit* code() { return field(registration, LMRegisterViewController::CodeTag); }
    QPushButton* codeButton() { return child<QPushButton>(registration, "codeBtn"); }
    QPushButton* registerButton() { return child<QPushButton>(registration, "registerBtn"); }

    // The answer is set before the tap so the code request meets it; the wait ends once the screen
    // has stored a code, which the register button needs before it sends anything.
    void requestCode()
    {
        server.setAnswer(appPath("/user/send/register_identifying_code"), success(QJsonValue::Null));
        phone()->setText(kPhone);
        tap(codeButton());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !registration->identifyingCode().isEmpty(); }));
    }
    // Sets the texts directly instead of typing them, so the key-by-key limits and focus moves are
    // left to InputLimitsAndFocusMoves.
    void fill(const QString& phoneText, const QString& passwordText, const QString& codeText)
    {
        phone()->setText(phoneText);
        password()->setText(passwordText);
        code()->setText(codeText);
    }

    LMLoginViewController* login = nullptr;
    QPointer<LMRegisterViewController> registration; // goes once it has closed
    platform::NavigationController* navigation = nullptr;
};

} // namespace

// Each row passes every check before the one it fails, so the expected toast shows which check
// runs at that point, and the request count shows that none of them reached the server.
TEST_F(RegisterTest, ChecksInOrderAndSendsNothingWhenOneFails)
{
    struct Row
    {
        const char* name;
        int network;
        QString phone, password, code, toast;
    };
    const Row rows[] = {
        {"no network first", 0, QStringLiteral("139"), QString(), QString(),
         QStringLiteral("网络状态异常，请检查网络！")},
        {"bad phone", 1, QStringLiteral("1391234567"), QString(), QString(),
         QStringLiteral("请正确输入11位手机号码！")},
        {"empty password", 1, kPhone, QString(), QStringLiteral("1234"), QStringLiteral("请输入密码")},
        {"five characters", 1, kPhone, QStringLiteral("abcde"), QStringLiteral("1234"),
         QStringLiteral("密码长度为6-12位")},
        {"no code requested", 1, kPhone, QStringLiteral("abcdef"), QStringLiteral("1234"),
         QStringLiteral("请先获取验证码！")},
    };
    for (const Row& row : rows) {
        // Status 0 in the first row comes before a three-digit phone, which shows the network
        // check runs ahead of the phone check.
        reachability->setNetworkStatus(row.network, false);
        fill(row.phone, row.password, row.code);
        tap(registerButton());
        EXPECT_EQ(lastToast(), row.toast) << row.name;
    }
    // Spinning lets any queued request arrive before the count is read.
    testsupport::spin(100);
    EXPECT_EQ(server.requestCount(), 0);

    reachability->setNetworkStatus(1, false);
    requestCode();
    EXPECT_EQ(registration->identifyingCode(), QStringLiteral("<null>")) << "a null answer still counts as sent";
    // A twelve-character password passes the length check, so the three-digit code is the first
    // input to fail.
    fill(kPhone, QStringLiteral("abcdefghijkl"), QStringLiteral("123"));
    tap(registerButton());
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入4位短信验证码！"));

    // The box starts ticked, so a single tap unticks it.
    tap(child<QPushButton>(registration, "serverSelectedImageView"));
    EXPECT_FALSE(registration->agreementSelected());
    fill(kPhone, QStringLiteral("abcdefghijkl"), QStringLiteral("1234"));
    tap(registerButton());
    EXPECT_EQ(lastToast(), QStringLiteral("请勾选“我同意用户条款和隐私条款”"));
    testsupport::spin(100);
    // The one request is the code request made above; the refused registration added none.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
}

// Checks that a refused number still records the code date, that a server refusal gives the button
// back, and that a good request starts the countdown.
TEST_F(RegisterTest, CodeRequestCountsDownOrGivesTheButtonBack)
{
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    phone()->setText(QStringLiteral("1391234567"));
    tap(codeButton());
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入11位手机号码！"));
    EXPECT_EQ(LMLocalDataGet::shared().getPhoneCodeLastDate(), QStringLiteral("20261201"));

    server.setAnswer(appPath("/user/send/register_identifying_code"), failure(QStringLiteral("该手机号已注册")));
    phone()->setText(kPhone);
    tap(codeButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("该手机号已注册")));
    EXPECT_TRUE(codeButton()->isEnabled());
    EXPECT_EQ(codeButton()->text(), QStringLiteral("获取验证码"));
    // The code request for registration carries type 0.
    EXPECT_EQ(queryValue(server.lastRequest(), QStringLiteral("type")), QStringLiteral("0"));

    // The countdown starts from 30 as the answer comes (the fixture's tick is a day off, so none has passed
    // yet, however slow the machine), then runs by itself, a tick an interval, to the end.
    requestCode();
    EXPECT_EQ(codeButton()->text(), QStringLiteral("30秒后重新获取"));
    auto* countdown = registration->findChild<LMCodeCountdown*>();
    ASSERT_NE(countdown, nullptr);
    // The interval is set before start() so that this run uses the short tick and reaches the end
    // while waitUntil is still waiting.
    LMCodeCountdown::setTickInterval(2);
    countdown->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return codeButton()->isEnabled(); }));
    EXPECT_EQ(codeButton()->text(), QStringLiteral("重新获取验证码"));
}

// Typing runs key by key: a full field moves the focus on, and extra characters are dropped, as
// the expected texts show.
TEST_F(RegisterTest, InputLimitsAndFocusMoves)
{
    phone()->setFocus();
    type(phone(), QStringLiteral("13912345678"));
    EXPECT_EQ(focused(), password());
    type(phone(), QStringLiteral("9"));
    EXPECT_EQ(phone()->text(), kPhone);
    EXPECT_EQ(focused(), password()) << "a twelfth digit is cut and the focus moves again";

    type(password(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(password()->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(focused(), code());
    type(code(), QStringLiteral("12345"));
    EXPECT_EQ(code()->text(), QStringLiteral("1234"));
    EXPECT_EQ(focused(), code()) << "the code keeps the focus";
}

TEST_F(RegisterTest, SuccessReturnsToLoginStillLoggedOut)
{
    LMLocalDataSet::shared().account(QStringLiteral("DEVICE"));
    requestCode();
    fill(kPhone, QStringLiteral("pass123"), QStringLiteral("9999"));
    server.setAnswer(appPath("/user/register"), success(QJsonValue::Null, QStringLiteral("注册成功")));
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_register"));
    platform::Animation::setEnabled(true); // the toast stays for its fade
    tap(registerButton());
    EXPECT_EQ(child<LMWaitActivityView>(registration, "waitView")->waitTitle(), QStringLiteral("注册中"));

    // Success pops the registration screen, leaving login on top.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == login; }));
    // The body holds exactly the number, the typed password and the code, under these three keys.
    EXPECT_EQ(jsonBody(server.lastRequest()), (QJsonObject{{QStringLiteral("usercode"), kPhone},
                                                           {QStringLiteral("pwd"), QStringLiteral("pass123")},
                                                           {QStringLiteral("msgpwd"), QStringLiteral("9999")}}));
    EXPECT_EQ(lastToast(), QStringLiteral("注册成功"));
    // Shown on the window, so that it outlives the closed screen.
    auto* toast = window->findChild<platform::Toast*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->parentWidget(), window.get());
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813")) << "never the typed password";
    EXPECT_EQ(LMLocalDataGet::shared().account(), QStringLiteral("DEVICE"));
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    // The login screen holds the new number, its password still to be typed.
    EXPECT_EQ(field(login, LMLoginViewController::PhoneTag)->text(), kPhone);
    // Only the phone is passed back to login, so the user types the password again.
    EXPECT_EQ(field(login, LMLoginViewController::PasswordTag)->text(), QString());
    // Once the slide back has ended.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !registration || !registration->isVisible(); }));
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_login_after_registration"));
}

// A refused registration leaves the screen on top, taking taps again, with the entered code kept
// and no password stored.
TEST_F(RegisterTest, FailureKeepsTheTextsAndTheScreen)
{
    requestCode();
    fill(kPhone, QStringLiteral("pass123"), QStringLiteral("9999"));
    server.setAnswer(appPath("/user/register"), failure(QStringLiteral("验证码错误")));
    tap(registerButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("验证码错误")));
    EXPECT_EQ(navigation->topViewController(), registration);
    // The screen ignores mouse events while a registration is under way; the failure must clear
    // that.
    EXPECT_FALSE(registration->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(code()->text(), QStringLiteral("9999"));
    EXPECT_TRUE(LMLocalDataGet::shared().passwd().isNull());
}

// Enter in the code field again while the registration is under way sends no second registration.
TEST_F(RegisterTest, EnterDuringTheRegistrationSendsNoSecondOne)
{
    requestCode();
    fill(kPhone, QStringLiteral("pass123"), QStringLiteral("9999"));
    // The delay keeps the first registration pending while the second Enter arrives.
    server.setAnswer(appPath("/user/register"), failure(QStringLiteral("验证码错误")).late(300));
    enterTwice(registration, code());
    ASSERT_TRUE(waitForToast(QStringLiteral("验证码错误")));
    // Waiting past the delay lets any second request arrive before counting.
    testsupport::spin(400);
    // Only registration requests are counted, so the earlier code request does not add to the
    // total.
    EXPECT_EQ(requestCountTo(server, appPath("/user/register")), 1);
}

// The back item works during a registration; an answer after that closes no other screen.
TEST_F(RegisterTest, LateSuccessAfterLeavingPopsNothing)
{
    requestCode();
    fill(kPhone, QStringLiteral("pass123"), QStringLiteral("9999"));
    // The delay lets the web page be pushed over the registration screen before the success answer
    // comes.
    server.setAnswer(appPath("/user/register"), success(QJsonValue::Null, QStringLiteral("注册成功")).late(200));
    tap(registerButton());
    auto* page = LMWebViewController::initWithAddress(platform::Config::shared().webHost() + "protocol.html");
    navigation->pushViewController(page, false);
    ASSERT_TRUE(waitForToast(QStringLiteral("注册成功")));
    testsupport::spin(50);
    EXPECT_EQ(navigation->topViewController(), page);
    // The stack is still login, registration and the page: the late success popped nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 3);
}

TEST_F(RegisterTest, AgreementBoxStartsTickedAndTheTextOpensTheAgreement)
{
    EXPECT_TRUE(registration->agreementSelected());
    tap(child<QPushButton>(registration, "serverSelectedImageView"));
    tap(child<QPushButton>(registration, "serverSelectedImageView"));
    EXPECT_TRUE(registration->agreementSelected());

    // The registration screen has its own "serverBtn", which opens the agreement page and leaves
    // the box ticked.
    tap(child<QPushButton>(registration, "serverBtn"));
    auto* page = qobject_cast<LMWebViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->URL(), QUrl(platform::Config::shared().webHost() + QStringLiteral("protocol.html")));
    EXPECT_EQ(page->title(), QStringLiteral("用户协议"));
    EXPECT_TRUE(registration->agreementSelected());
}
