/*
 * Drives the screens that set and change the payment password against the stub server the fixture
 * provides, checking keyboard behaviour, local checks, the requests sent and what happens
 * afterward. The fixture builds both screens once, owned by a plain QObject rather than the
 * navigation stack, so they survive being popped and are reopened over the same root. An observer
 * with no name filter records the name of every notification posted. Tests open a screen, fill its
 * fields by object name, tap its button, and then inspect toasts, the server's recorded requests,
 * the navigation stack and the recorded notifications.
 */
#include "account/AccountScreenTest.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>

#include "platform/NotificationCenter.h"
#include "services/LMLocalDataSet.h"
#include "support/AtRest.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "wallet/LMPersonalSetPassViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

using namespace accounttest;

namespace {

const QString kPhone = QStringLiteral("13800138000");
// The three refusal toasts, which the screens check in this order: empty, then format, then
// mismatch.
const QString kEmpty = QStringLiteral("输入密码不能为空！");
const QString kFormat = QStringLiteral("输入密码格式不正确！");
const QString kDiffer = QStringLiteral("两次输入密码不一致！");

// The two screens as the account screen holds them: made once, kept across pops, pushed over a root.
class PayPassTest : public AccountScreenTest
{
protected:
    // Setting holder as owner keeps the screens alive when navigation pops them; TearDown deletes
    // them itself.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kPhone);
        root = new LMNaviBaseViewController;
        navigation = show(root);
        setPass = new LMPersonalSetPassViewController;
        setPass->setOwner(&holder);
        updatePass = new LMPersonalUpdatePassViewController;
        updatePass->setOwner(&holder);
        platform::NotificationCenter::defaultCenter().addObserver(
            &holder, QString(), [this](const platform::Notification& n) { posted.append(n.name); });
    }
    // The window goes first and the event loop turns so deferred deletions run; a QPointer that is
    // already null makes the delete that follows do nothing.
    void TearDown() override
    {
        window.reset();
        testsupport::turnEventLoop();
        delete setPass.data();
        delete updatePass.data();
        AccountScreenTest::TearDown();
    }

    // Returns only once the pushed screen is on top, so fields can be filled right away.
    void open(platform::ViewController* screen)
    {
        root->enterViewAction(screen);
        ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == screen; }));
    }
    static QStringList texts(const QList<QLineEdit*>& fields)
    {
        QStringList all;
        for (QLineEdit* field : fields)
            all.append(field->text());
        return all;
    }
    QList<QLineEdit*> setFields() const
    {
        return {child(setPass, "textField_setPayPass"), child(setPass, "textField_confirmPayPass")};
    }
    QList<QLineEdit*> updateFields() const
    {
        return {child(updatePass, "textField_originalPayPass"), child(updatePass, "textField_newPayPass"),
                child(updatePass, "textField_againNewPayPass")};
    }

    QObject holder;
    QPointer<LMNaviBaseViewController> root;
    platform::NavigationController* navigation = nullptr;
    QPointer<LMPersonalSetPassViewController> setPass;
    QPointer<LMPersonalUpdatePassViewController> updatePass;
    QStringList posted;
};

} // namespace

// Six at most; the sixth moves on to the next field, and from the last closes the keyboard; a paste
// longer than six keeps its first six and moves on too.
TEST_F(PayPassTest, FieldsHoldSixAndMoveTheFocusOn)
{
    open(setPass);
    const auto setF = setFields();
    setF[0]->setFocus();
    // The seventh digit is dropped, and filling the sixth moves the focus on.
    type(setF[0], QStringLiteral("1234567"));
    EXPECT_EQ(setF[0]->text(), QStringLiteral("123456"));
    EXPECT_EQ(focused(), setF[1]);
    type(setF[1], QStringLiteral("12345"));
    EXPECT_EQ(focused(), setF[1]) << "five digits stay";
    type(setF[1], QStringLiteral("6"));
    // No widget holds the focus once the last field is full, which is how the keyboard closes.
    EXPECT_EQ(focused(), nullptr);

    setPass->returnBtnAction();
    open(updatePass);
    const auto upF = updateFields();
    upF[0]->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("98765432"));
    // Ctrl+V pastes "98765432"; only its first six digits are kept, and the focus moves on just as
    // it does when typing.
    testsupport::keyClickAtRest(upF[0], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(upF[0]->text(), QStringLiteral("987654"));
    EXPECT_EQ(focused(), upF[1]);
    // The same clipboard fills the second field and moves the focus to the third.
    testsupport::keyClickAtRest(upF[1], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(focused(), upF[2]);
    // The number pad types digits only: a pasted text with letters does not go in.
    QApplication::clipboard()->setText(QStringLiteral("abc123"));
    testsupport::keyClickAtRest(upF[2], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(upF[2]->text(), QString());
    // Seven digits typed into the last field keep six and then clear the focus.
    type(upF[2], QStringLiteral("1111119"));
    EXPECT_EQ(upF[2]->text(), QStringLiteral("111111"));
    EXPECT_EQ(focused(), nullptr);
}

TEST_F(PayPassTest, ChecksComeInOrderAndARefusalSendsNothing)
{
    struct Row
    {
        QStringList texts;
        QString toast;
    };
    // An empty field wins over any other fault, and a full-width digit is refused as a format
    // error even though it looks like a digit.
    const Row setRows[] = {
        {{"", "123"}, kEmpty},           {{"123", ""}, kEmpty},
        {{"12345", "12345"}, kFormat},   {{"1234567", "1234567"}, kFormat},
        {{"abc123", "abc123"}, kFormat}, {{"12345６", "12345６"}, kFormat}, // a full-width digit
        {{"123456", "123457"}, kDiffer},
    };
    const Row updateRows[] = {
        {{"", "123456", "123456"}, kEmpty},        {{"12345", "123456", ""}, kEmpty},
        {{"12345", "123456", "123456"}, kFormat},  {{"123456", "abc123", "abc123"}, kFormat},
        {{"123456", "123456", "654321"}, kDiffer},
    };
    // Generic over the screen's field list and rows; the fields are fetched after opening, each
    // row is set directly and the button tapped, and the screen is then popped back to the root.
    const auto run = [&](platform::ViewController* screen, auto fieldsOf, const char* button, const auto& rows) {
        open(screen);
        const QList<QLineEdit*> fields = fieldsOf();
        for (const Row& row : rows) {
            for (int i = 0; i < fields.size(); ++i)
                fields[i]->setText(row.texts.at(i));
            tap(child<QPushButton>(screen, button));
            EXPECT_EQ(lastToast(), row.toast) << row.texts.join(u'/').toStdString();
        }
        static_cast<LMNaviBaseViewController*>(screen)->returnBtnAction();
        ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    };
    run(
        setPass, [&] { return setFields(); }, "button_finish", setRows);
    run(
        updatePass, [&] { return updateFields(); }, "button_submitPayPass", updateRows);
    // Spins so that any request a refusal might have sent would have been recorded before the
    // count is read.
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(PayPassTest, SetSendsTheConfirmationThenPostsAndCloses)
{
    // Without this answer set, the request would have no success to report.
    server.setAnswer(appPath("/user/set_pay_psw"), success(QJsonValue::Null));
    open(setPass);
    EXPECT_EQ(child<QLabel>(setPass, "phoneLabel")->text(), QStringLiteral("手机号：13800138000"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_set_pay_pass"));
    setFields()[0]->setText(QStringLiteral("135790"));
    setFields()[1]->setText(QStringLiteral("135790"));
    tap(child<QPushButton>(setPass, "button_finish"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("lmSetPassSuccess")});
    const auto request = server.lastRequest();
    // Both the password and the phone number travel in the query string of a GET.
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, appPath("/user/set_pay_psw"));
    EXPECT_EQ(queryValue(request, QStringLiteral("phoneNum")), kPhone);
    EXPECT_EQ(queryValue(request, QStringLiteral("payPsw")), QStringLiteral("135790"));

    // The kept screen opens empty.
    open(setPass);
    // The screen was kept, yet it opens again with its fields emptied.
    EXPECT_EQ(texts(setFields()), QStringList({"", ""}));
}

TEST_F(PayPassTest, ChangeSendsOldAndRepeatThenPostsAndCloses)
{
    server.setAnswer(appPath("/user/change_pay_psw"), success(QJsonValue::Null));
    open(updatePass);
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_update_pay_pass"));
    const auto fields = updateFields();
    fields[0]->setText(QStringLiteral("111111"));
    fields[1]->setText(QStringLiteral("222222"));
    fields[2]->setText(QStringLiteral("222222"));
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("lmUpdatePassSuccess")});
    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, appPath("/user/change_pay_psw"));
    EXPECT_EQ(queryValue(request, QStringLiteral("phoneNum")), kPhone);
    EXPECT_EQ(queryValue(request, QStringLiteral("oldPayPsw")), QStringLiteral("111111"));
    EXPECT_EQ(queryValue(request, QStringLiteral("newPayPsw")), QStringLiteral("222222"));
    open(updatePass);
    EXPECT_EQ(texts(updateFields()), QStringList({"", "", ""}));
}

// The server's own message is shown as the toast, the screen stays on top, what was typed stays,
// and nothing is posted.
TEST_F(PayPassTest, FailureShowsTheServersTextAndKeepsTheFields)
{
    server.setAnswer(appPath("/user/change_pay_psw"), failure(QStringLiteral("原支付密码错误")));
    open(updatePass);
    const auto fields = updateFields();
    fields[0]->setText(QStringLiteral("999999"));
    fields[1]->setText(QStringLiteral("222222"));
    fields[2]->setText(QStringLiteral("222222"));
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("原支付密码错误")));
    EXPECT_EQ(navigation->topViewController(), updatePass);
    EXPECT_EQ(texts(fields), QStringList({"999999", "222222", "222222"}));
    EXPECT_TRUE(posted.isEmpty());
}

// A second tap while the first submission is under way sends nothing; once it is answered the button
// works again.
TEST_F(PayPassTest, ASecondTapWhileSendingSendsNothing)
{
    // Counts the recorded requests to one path; each bool comparison adds 0 or 1.
    const auto count = [&](const char* method) {
        int sent = 0;
        for (const auto& request : server.requests())
            sent += request.path == appPath(method);
        return sent;
    };
    // The delayed answer keeps the first submission under way while the second tap arrives.
    server.setAnswer(appPath("/user/set_pay_psw"), success(QJsonValue::Null).late(300));
    open(setPass);
    for (QLineEdit* field : setFields())
        field->setText(QStringLiteral("135790"));
    tap(child<QPushButton>(setPass, "button_finish"));
    tap(child<QPushButton>(setPass, "button_finish"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    // Gives a second request, had one been sent, time to be recorded.
    testsupport::spin(100);
    EXPECT_EQ(count("/user/set_pay_psw"), 1);
    EXPECT_EQ(posted, QStringList{QStringLiteral("lmSetPassSuccess")});

    server.setAnswer(appPath("/user/change_pay_psw"), failure(QStringLiteral("原支付密码错误")).late(300));
    open(updatePass);
    const QStringList typed{QStringLiteral("111111"), QStringLiteral("222222"), QStringLiteral("222222")};
    for (int i = 0; i < typed.size(); ++i)
        updateFields()[i]->setText(typed.at(i));
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("原支付密码错误")));
    testsupport::spin(100);
    EXPECT_EQ(count("/user/change_pay_psw"), 1);
    // After the refusal has been answered the button sends again, so the count reaches 2.
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return count("/user/change_pay_psw") == 2; }));
}

// The user left before the answer: the success is still announced, and nothing else is popped.
TEST_F(PayPassTest, ALateSuccessPostsButPopsNothing)
{
    server.setAnswer(appPath("/user/set_pay_psw"), success(QJsonValue::Null).late(300));
    open(setPass);
    setFields()[0]->setText(QStringLiteral("135790"));
    setFields()[1]->setText(QStringLiteral("135790"));
    tap(child<QPushButton>(setPass, "button_finish"));
    // Leaves the screen before the delayed success arrives.
    setPass->returnBtnAction();
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(texts(setFields()), QStringList({"", ""})) << "emptied as it left";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("lmSetPassSuccess")});
    // The late success must not pop the root, so the stack still holds just one screen.
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(PayPassTest, NoPasswordReachesTheLog)
{
    // Captures log output while a change fails, so no line may hold either password typed below.
    testsupport::LogCapture log("");
    server.setAnswer(appPath("/user/change_pay_psw"), failure(QStringLiteral("原支付密码错误")));
    open(updatePass);
    const auto fields = updateFields();
    fields[0]->setText(QStringLiteral("864209"));
    fields[1]->setText(QStringLiteral("531975"));
    fields[2]->setText(QStringLiteral("531975"));
    tap(child<QPushButton>(updatePass, "button_submitPayPass"));
    ASSERT_TRUE(waitForToast(QStringLiteral("原支付密码错误")));
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(QStringLiteral("864209")) || line.contains(QStringLiteral("531975")))
            << line.toStdString();
    }
}

// On the desktop Tab and Shift+Tab move between the payment-password fields, round.
TEST_F(PayPassTest, TabMovesFromFieldToField)
{
    for (const bool change : {false, true}) {
        open(change ? static_cast<platform::ViewController*>(updatePass) : setPass);
        const auto fields = change ? updateFields() : setFields();
        fields[0]->setFocus();
        // The last Tab wraps around: with three fields, i runs 1, 2, 3 and expects fields 1, 2, 0.
        for (int i = 1; i <= fields.size(); ++i) {
            testsupport::keyClickAtRest(focused(), Qt::Key_Tab);
            EXPECT_EQ(focused(), fields[i % fields.size()]) << change << i;
        }
        // Shift+Tab from the first field wraps back to the last one.
        testsupport::keyClickAtRest(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), fields.last()) << change;
        qobject_cast<LMNaviBaseViewController*>(navigation->topViewController())->returnBtnAction();
        ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
    }
}
