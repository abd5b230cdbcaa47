/*
 * Tests for the login-password screens: the change screen is pushed from the account screen, and
 * the reset screen is pushed from the change screen. The fixture stores a logged-in user, shows
 * the account screen in a navigation controller, and gives helpers that tap through to each
 * screen, fill the change fields and count the requests that reached a given path on the scripted
 * server. Each test drives the screens through taps, typed keys and a few public methods. It then
 * checks the last toast, the controller on top of the navigation stack, the stored local data and
 * the requests the server saw. Screens pushed once are expected to be kept and handed back when
 * opened again.
 */
#include "AccountScreenTest.h"

#include "support/LogCapture.h"

#include <QPointer>

#include "account/LMPersonalFindLoginPassViewController.h"
#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "platform/NotificationCenter.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "support/Screenshots.h"

using namespace accounttest;

namespace {

// The stored account, which every request and the reset screen's phone label must carry.
const QString kPhone = QStringLiteral("13800138000");

// A logged-in user on the account screen.
class LoginPassTest : public AccountScreenTest
{
protected:
    // The login status, account and password are written before the account screen is built, so
    // that screen and the screens it pushes find a logged-in user. The success tests expect this
    // stored password to stay as it is after a change or reset.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kPhone);
        LMLocalDataSet::shared().passwd(QStringLiteral("123456"));
        account = new LMPersonalAccountViewController;
        // show returns the navigation controller whose root is the account screen. Each helper
        // below reads its top controller after a tap.
        navigation = show(account);
    }

    // Taps the account screen's row and returns whatever controller is now on top. EXPECT_NE only
    // records a failure, so a null pointer still reaches the caller if nothing was pushed.
    LMPersonalUpdateLoginPassViewController* openChange()
    {
        tap(child<QPushButton>(account, "updateLoginPassRow"));
        auto* change = qobject_cast<LMPersonalUpdateLoginPassViewController*>(navigation->topViewController());
        EXPECT_NE(change, nullptr);
        EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
        return change;
    }
    // Same pattern as openChange, one level deeper: the reset screen is pushed from the change
    // screen's button.
    LMPersonalFindLoginPassViewController* openReset(LMPersonalUpdateLoginPassViewController* change)
    {
        tap(child<QPushButton>(change, "findLoginPassBtn"));
        auto* reset = qobject_cast<LMPersonalFindLoginPassViewController*>(navigation->topViewController());
        EXPECT_NE(reset, nullptr);
        EXPECT_TRUE(testsupport::screensSettled()); // the user acts once the screen has slid in
        return reset;
    }
    // Overwrites all three fields on each call, so a table row never inherits text left by the
    // previous row.
    static void fillChange(QWidget* change, const QString& older, const QString& newer, const QString& again)
    {
        child(change, "textField_originalLoginPass")->setText(older);
        child(change, "textField_newLoginPass")->setText(newer);
        child(change, "textField_againNewLoginPass")->setText(again);
    }

    // Matches the path exactly. It is used where one test sends to two paths. For example, after
    // two change requests and one reset request, requestsTo with the reset path gives 1 while
    // server.requestCount() gives 3.
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Both pointers are set in SetUp and point into the screen tree that show put up.
    LMPersonalAccountViewController* account = nullptr;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

// Each row makes exactly one check fail while the earlier checks pass, so the toast shows the
// order of the checks. In row 2 the five-character old password would fail the format check, yet
// the empty new field wins: emptiness is checked first, then format, then whether the two new
// passwords match.
TEST_F(LoginPassTest, ChangeChecksInOrderAndSendsNothingWhenOneFails)
{
    auto* change = openChange();
    struct Row
    {
        QString older, newer, again, toast;
    };
    const QString empty = QStringLiteral("输入密码不能为空！");
    const QString format = QStringLiteral("输入密码格式不正确！");
    const Row rows[] = {
        {QString(), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"), empty},
        {QStringLiteral("12345"), QString(), QStringLiteral("x"), empty},
        {QStringLiteral("12345"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"), format},
        {QStringLiteral("123456"), QStringLiteral("abcdefgh"), QStringLiteral("abc"), format},
        {QStringLiteral("123456"), QStringLiteral("abcdef"), QStringLiteral("abcdeg"),
         QStringLiteral("两次输入密码不一致！")},
    };
    // All rows run on the same open screen, one after another.
    for (const Row& row : rows) {
        fillChange(change, row.older, row.newer, row.again);
        tap(child<QPushButton>(change, "button_submitLoginPass"));
        // Streams the row's old and new passwords, so a failure names the row.
        EXPECT_EQ(lastToast(), row.toast) << row.older.toStdString() << "/" << row.newer.toStdString();
    }
    // Lets the event loop run, so that a request sent late by any row would still be counted.
    testsupport::spin(100);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoginPassTest, ChangeSuccessPostsTheNotificationAndTheKeptAccountScreenConfirms)
{
    int posted = 0;
    // The observer lives on the stack, and the registration is keyed to it. The lambda only counts
    // posts.
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("lmUpdateLoginSuccess"),
                                                              [&](const platform::Notification&) { ++posted; });
    server.setAnswer(appPath("/user/change_login_psw"), success(QJsonValue::Null, QStringLiteral("修改密码成功")));

    auto* change = openChange();
    testsupport::Screenshots::save(window.get(), QStringLiteral("account_change_login_pass"));
    fillChange(change, QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654321"));
    tap(child<QPushButton>(change, "button_submitLoginPass"));
    // Success pops the change screen, and the test waits until the account screen is on top again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == account; }));
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(lastToast(), QStringLiteral("修改登录密码成功！"));
    // Exactly one toast with the confirmation text: the change and the notification together must
    // not show it twice.
    EXPECT_EQ(platform::Toast::recentTexts().count(QStringLiteral("修改登录密码成功！")), 1);

    const auto request = server.lastRequest();
    // The change request travels as a GET, with phone, old and new password in the query.
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(queryValue(request, QStringLiteral("phoneNum")), kPhone);
    EXPECT_EQ(queryValue(request, QStringLiteral("olderPsw")), QStringLiteral("123456"));
    EXPECT_EQ(queryValue(request, QStringLiteral("newPsw")), QStringLiteral("654321"));
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("123456")) << "nothing stored changes";
    EXPECT_TRUE(LMLocalDataGet::shared().loginStatus());

    // The kept screen comes back, with empty fields.
    testsupport::turnEventLoop();
    // Reopening hands back the very same change screen object, now with its fields emptied.
    EXPECT_EQ(openChange(), change);
    EXPECT_TRUE(child(change, "textField_newLoginPass")->text().isEmpty());
}

// On a refusal the screen stays on top, and the typed old password is still in its field.
TEST_F(LoginPassTest, ChangeFailureShowsTheTextAndKeepsTheFields)
{
    server.setAnswer(appPath("/user/change_login_psw"), failure(QStringLiteral("原密码错误")));
    auto* change = openChange();
    fillChange(change, QStringLiteral("999999"), QStringLiteral("654321"), QStringLiteral("654321"));
    tap(child<QPushButton>(change, "button_submitLoginPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("原密码错误")));
    EXPECT_EQ(navigation->topViewController(), change);
    EXPECT_EQ(child(change, "textField_originalLoginPass")->text(), QStringLiteral("999999"));
}

// A second tap while the request is under way sends nothing: after a successful change it would go
// out with the old password and show a failure after the success. Once the answer is in, a tap
// submits again.
TEST_F(LoginPassTest, ChangeAndResetSubmitOncePerTapWhileTheRequestIsUnderWay)
{
    // Both answers are delayed by late(300), so the extra taps land while each request is still
    // pending.
    server.setAnswer(appPath("/user/change_login_psw"), failure(QStringLiteral("原密码错误")).late(300));
    server.setAnswer(appPath("/user/reset_login_psw"), failure(QStringLiteral("验证码错误")).late(300));
    auto* change = openChange();
    fillChange(change, QStringLiteral("999999"), QStringLiteral("654321"), QStringLiteral("654321"));
    auto* submit = child<QPushButton>(change, "button_submitLoginPass");
    // Three quick taps, yet the count after the answer is 1.
    tap(submit);
    tap(submit);
    tap(submit);
    ASSERT_TRUE(waitForToast(QStringLiteral("原密码错误")));
    EXPECT_EQ(server.requestCount(), 1);
    // Once the refusal is shown the button works again. This fourth tap makes the second request.
    tap(submit);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 2; }));

    // The reset screen is opened from the same change screen, which already has two change
    // requests on record.
    auto* reset = openReset(change);
    child(reset, "textField_loginPassWord")->setText(QStringLiteral("2026"));
    child(reset, "textField_setLoginPass")->setText(QStringLiteral("876543"));
    auto* finish = child<QPushButton>(reset, "button_finishLoginPass");
    tap(finish);
    tap(finish);
    ASSERT_TRUE(waitForToast(QStringLiteral("验证码错误")));
    // requestsTo counts only reset requests here, because the change path already has two.
    testsupport::spin(50);
    EXPECT_EQ(requestsTo(appPath("/user/reset_login_psw")), 1);
    tap(finish);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(appPath("/user/reset_login_psw")) == 2; }));
}

// Tab goes round old, new, confirm and back to old. Backtab from old goes to the confirm field.
TEST_F(LoginPassTest, ChangeFieldsHoldTwelveAndMoveTheFocusOn)
{
    auto* change = openChange();
    QLineEdit* older = child(change, "textField_originalLoginPass");
    older->setFocus();
    // Tab and Shift+Tab go round the three fields.
    for (const char* next : {"textField_newLoginPass", "textField_againNewLoginPass", "textField_originalLoginPass"}) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), child(change, next)) << next;
    }
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), child(change, "textField_againNewLoginPass"));
    older->setFocus();
    // Thirteen typed keys leave twelve characters. Reaching twelve moves the focus to the next
    // field.
    type(older, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(older->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(focused(), child(change, "textField_newLoginPass"));
    type(child(change, "textField_newLoginPass"), QStringLiteral("123456789012"));
    EXPECT_EQ(focused(), child(change, "textField_againNewLoginPass"));
    type(child(change, "textField_againNewLoginPass"), QStringLiteral("123456789012"));
    // When the last field is full, the focus leaves all widgets rather than wrapping round.
    EXPECT_EQ(focused(), nullptr);
}

// The reset screen checks in this order: both fields non-empty, then a code of the right length
// (three digits fail), then the password format (five characters fail once the code has four
// digits).
TEST_F(LoginPassTest, ResetChecksInOrderAndSendsNothingWhenOneFails)
{
    auto* reset = openReset(openChange());
    // The label shows the stored account after a fixed prefix.
    EXPECT_EQ(child<QLabel>(reset, "phoneLabel")->text(), QStringLiteral("手机号：13800138000"));
    struct Row
    {
        QString code, password, toast;
    };
    const Row rows[] = {
        {QString(), QStringLiteral("12345678"), QStringLiteral("输入不能为空！")},
        {QStringLiteral("123"), QString(), QStringLiteral("输入不能为空！")},
        {QStringLiteral("123"), QStringLiteral("12345678"), QStringLiteral("验证码不正确！")},
        {QStringLiteral("1234"), QStringLiteral("12345"), QStringLiteral("登录密码格式不正确！")},
    };
    for (const Row& row : rows) {
        child(reset, "textField_loginPassWord")->setText(row.code);
        child(reset, "textField_setLoginPass")->setText(row.password);
        tap(child<QPushButton>(reset, "button_finishLoginPass"));
        EXPECT_EQ(lastToast(), row.toast) << row.code.toStdString() << "/" << row.password.toStdString();
    }
    testsupport::spin(100);
    EXPECT_EQ(server.requestCount(), 0);
}

// A logged-out device stores its vendor identifier as the account: no code can be asked for it.
TEST_F(LoginPassTest, ResetRefusesACodeForAnAccountThatIsNoPhoneNumber)
{
    // The stored account is not a phone number, so the code request is refused before anything is
    // sent, and the button stays enabled.
    LMLocalDataSet::shared().account(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    auto* reset = openReset(openChange());
    tap(child<QPushButton>(reset, "button_getLoginPass"));
    EXPECT_EQ(lastToast(), QStringLiteral("手机号码不正确！"));
    EXPECT_TRUE(child<QPushButton>(reset, "button_getLoginPass")->isEnabled());
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoginPassTest, ResetCountdownSurvivesClosingAndReopening)
{
    // The scripted answer carries the phone number as its data.
    server.setAnswer(appPath("/user/send/register_identifying_code"), success(kPhone, QStringLiteral("验证码已发送")));
    auto* change = openChange();
    auto* reset = openReset(change);
    QPushButton* button = child<QPushButton>(reset, "button_getLoginPass");
    tap(button);
    // The countdown starts at 30 seconds, shown on the button itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->text() == QStringLiteral("30秒后重新获取"); }));
    // The code request sends type 1 together with the stored phone number.
    EXPECT_EQ(queryValue(server.lastRequest(), QStringLiteral("type")), QStringLiteral("1"));
    EXPECT_EQ(queryValue(server.lastRequest(), QStringLiteral("phoneNum")), kPhone);

    // QPointer goes null if the screen is deleted, which shows whether closing it destroyed it.
    QPointer<LMPersonalFindLoginPassViewController> kept = reset;
    reset->returnBtnAction();
    testsupport::turnEventLoop();
    ASSERT_FALSE(kept.isNull()) << "the change screen keeps it";
    // Each reloadCode call takes one second off: 30 minus 5 ticks gives the 25 checked below,
    // while the screen is off the stack.
    for (int tick = 0; tick < 5; ++tick)
        reset->reloadCode();
    // Reopening hands back the same screen object, so its countdown state carries over.
    EXPECT_EQ(openReset(change), reset);
    EXPECT_EQ(button->text(), QStringLiteral("25秒后重新获取"));
    EXPECT_FALSE(button->isEnabled());
}

// The account is changed only after the first open. The reopened screen still reports the first
// one, so the account is read once, when the screen is first loaded.
TEST_F(LoginPassTest, ResetKeepsTheAccountItFirstLoadedWith)
{
    auto* change = openChange();
    auto* reset = openReset(change);
    reset->returnBtnAction();
    LMLocalDataSet::shared().account(QStringLiteral("13700000000"));
    EXPECT_EQ(openReset(change)->stringAccount(), kPhone);
}

TEST_F(LoginPassTest, ResetSuccessClosesAndConfirmsOverTheChangeScreen)
{
    server.setAnswer(appPath("/user/reset_login_psw"), success(QJsonValue::Null, QStringLiteral("重置密码成功")));
    auto* change = openChange();
    child(change, "textField_newLoginPass")->setText(QStringLiteral("typed"));
    auto* reset = openReset(change);
    // Pushing the reset screen over the change screen empties the change screen's new-password
    // field.
    EXPECT_TRUE(child(change, "textField_newLoginPass")->text().isEmpty()) << "emptied when covered";

    QLineEdit* code = child(reset, "textField_loginPassWord");
    code->setFocus();
    // Five typed digits leave four in the code field, and the fourth moves the focus to the
    // password field.
    type(code, QStringLiteral("20261"));
    EXPECT_EQ(code->text(), QStringLiteral("2026"));
    EXPECT_EQ(focused(), child(reset, "textField_setLoginPass"));
    // Thirteen typed characters leave the first twelve.
    type(child(reset, "textField_setLoginPass"), QStringLiteral("8765432109876"));
    EXPECT_EQ(child(reset, "textField_setLoginPass")->text(), QStringLiteral("876543210987"));
    tap(child<QPushButton>(reset, "button_finishLoginPass"));

    // A successful reset pops back to the change screen, not to the account screen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == change; }));
    EXPECT_EQ(lastToast(), QStringLiteral("重置密码成功！"));
    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, appPath("/user/reset_login_psw"));
    EXPECT_EQ(queryValue(request, QStringLiteral("phoneNum")), kPhone);
    // The query carries the typed password and code as typed.
    EXPECT_EQ(queryValue(request, QStringLiteral("newLoginPsw")), QStringLiteral("876543210987"));
    EXPECT_EQ(queryValue(request, QStringLiteral("randomCode")), QStringLiteral("2026"));
    // A reset leaves the stored password as SetUp wrote it.
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("123456"));
}

TEST_F(LoginPassTest, AccountScreenShowsOneToastPerChangeNotification)
{
    // The notification is posted with no change screen involved, so any toast comes from the
    // account screen alone.
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("lmUpdateLoginSuccess"));
    EXPECT_EQ(platform::Toast::recentTexts(), QStringList{QStringLiteral("修改登录密码成功！")});
}

// The passwords travel in GET queries; neither they nor the addresses that carry them reach the log.
TEST_F(LoginPassTest, NoPasswordOrRequestAddressIsLogged)
{
    // An empty category captures messages of every category.
    testsupport::LogCapture log(""); // every category
    // This success carries no message, so the reset toast waited for below comes from the screen's
    // own text.
    server.setAnswer(appPath("/user/reset_login_psw"), success(QJsonValue::Null));
    server.setAnswer(appPath("/user/change_login_psw"), failure(QStringLiteral("原密码错误")));
    auto* change = openChange();
    fillChange(change, QStringLiteral("Old#pass1"), QStringLiteral("New#pass2"), QStringLiteral("New#pass2"));
    tap(child<QPushButton>(change, "button_submitLoginPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("原密码错误")));
    auto* reset = openReset(change);
    child(reset, "textField_loginPassWord")->setText(QStringLiteral("4321"));
    child(reset, "textField_setLoginPass")->setText(QStringLiteral("87654321"));
    tap(child<QPushButton>(reset, "button_finishLoginPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("重置密码成功！")));
    ASSERT_EQ(server.requestCount(), 2);

    // The list covers the percent-encoded form of the old password ('#' becomes %23), the server's
    // address and both path names. QStringList::filter returns every message that contains the
    // text.
    for (const QString& secret : {QStringLiteral("Old#pass1"), QStringLiteral("Old%23pass1"),
                                  QStringLiteral("New#pass2"), QStringLiteral("87654321"), server.url(),
                                  QStringLiteral("change_login_psw"), QStringLiteral("reset_login_psw")})
        EXPECT_EQ(log.messages().filter(secret), QStringList()) << secret.toStdString();
}
