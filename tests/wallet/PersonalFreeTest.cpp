/*
 * Drives the password-free payment screen against a scripted server. The fixture logs in kPhone,
 * scripts a four-entry limit list and a state that is on at 20, and pushes a fresh screen through
 * one navigation root. Its helpers read the ticked limit rows, tap rows, answer the password
 * alert, submit a custom amount and filter the recorded requests by path. Each test scripts the
 * endpoint it exercises, then acts through clicks, keys and the screen's own slots. It then checks
 * the switch, the section count, the ticks, the alert, the toasts, the HUD and what reached the
 * server. Taps only make sense after open() has seen both first answers applied.
 */
#include "account/AccountScreenTest.h"

#include <QJsonArray>
#include <QPointer>

#include "platform/AlertController.h"
#include "platform/ProgressHUD.h"
#include "platform/SoftKeyboard.h"
#include "platform/Switch.h"
#include "services/LMLocalDataSet.h"
#include "services/ValueText.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "wallet/LMPersonalFreeTableView.h"
#include "wallet/LMPersonalFreeViewController.h"

using namespace accounttest;

namespace {

// The logged-in account; tests compare every userCode sent, in queries and in bodies, against it.
const QString kPhone = QStringLiteral("13800138000");
// The toast every successful close is expected to show, whether the close comes from the "0" row
// or from the switch.
const QString kClosed = QStringLiteral("关闭免密支付成功！");
// The only refusal the custom amount is expected to give, whatever is wrong with the typed text.
const QString kAskAmount = QStringLiteral("请输入免密金额");

// Builds one limit entry as the list endpoint returns it: key is the lookupKey and value the
// amount. For example, limit("4", "50") comes back later as lookupKey "4" and lookupValue "50" in
// the set_no_pay body. Every entry carries the same lookupName, which the first test also expects
// as the list request's query.
QJsonObject limit(const char* key, const char* value)
{
    return QJsonObject{{QStringLiteral("lookupKey"), QString::fromLatin1(key)},
                       {QStringLiteral("lookupName"), QStringLiteral("MEB_OVERAGE_FREE_SECRET_VALUE")},
                       {QStringLiteral("lookupValue"), QString::fromLatin1(value)}};
}

// Builds the state answer's data. Passing QJsonValue::Undefined leaves that field out entirely, so
// a test can model an absent field apart from a null, empty or odd one.
QJsonObject state(const QJsonValue& isFreePassword, const QJsonValue& freeMoney)
{
    QJsonObject data{{QStringLiteral("userCode"), kPhone}, {QStringLiteral("isAuto"), QStringLiteral("0")}};
    if (!isFreePassword.isUndefined())
        data.insert(QStringLiteral("isFreePassword"), isFreePassword);
    if (!freeMoney.isUndefined())
        data.insert(QStringLiteral("freeMoney"), freeMoney);
    return data;
}

// The screen over a server that offers 0, 10, 20 and 50 yuan and has password-free payment on at 20.
class PersonalFreeTest : public AccountScreenTest
{
protected:
    // The base setup runs first, so the server exists. Login status and account are set before any
    // screen is pushed, so the screen's first requests carry kPhone. With the state on at "20",
    // the third limit row (index 2) is the one expected to be ticked.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kPhone);
        server.setAnswer(appPath("/sys_dictionary/dic_list"),
                         success(QJsonArray{limit("1", "0"), limit("2", "10"), limit("3", "20"), limit("4", "50")}));
        server.setAnswer(appPath("/overage/get_no_pay_money"),
                         success(state(QStringLiteral("1"), QStringLiteral("20"))));
    }
    // Dismisses any HUD a test left showing before the base teardown, so it cannot leak into the
    // next test.
    void TearDown() override
    {
        platform::ProgressHUD::dismiss();
        AccountScreenTest::TearDown();
    }

    // Pushes a new screen as the personal centre does.
    void push()
    {
        // The root and navigation are made once per test. Later push() calls reuse them, so a
        // screen popped with returnBtnAction can be followed by a new one on the same stack.
        if (!navigation) {
            root = new LMNaviBaseViewController;
            navigation = show(root);
        }
        screen = new LMPersonalFreeViewController;
        // screen is a QPointer, so it reads null once a popped screen is destroyed;
        // FirstTwoAnswersMayComeInEitherOrder relies on that.
        root->enterViewAction(screen);
    }
    // Opens the screen and waits for it to come into view and for both first answers.
    void open()
    {
        push();
        // The answers can arrive in either order, so three checks are needed. Three sections only
        // prove the state answer arrived and the switch is on; four rows in section 1 prove the
        // list arrived too.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return screen->appearance() == platform::ViewController::Appearance::Appeared; }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree() && table()->numberOfSections() == 3; }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return table()->numberOfRowsInSection(1) == 4; }));
    }
    LMPersonalFreeTableView* table() const { return screen->contentTableView(); }
    platform::Switch* toggle() const { return screen->switchButton(); }
    // Walks section 1, the limit rows, and returns the indexes whose cell shows a checkmark. The
    // result is empty when nothing is ticked or the section has no rows.
    QList<int> tickedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < table()->numberOfRowsInSection(1); ++row) {
            if (table()->cellForRow(1, row)->hasCheckmark())
                rows.append(row);
        }
        return rows;
    }
    void tapRow(int row)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        // The click goes through QTest on the cell widget, so the screen's own tap handling runs
        // rather than a direct call.
        QTest::mouseClick(table()->cellForRow(1, row), Qt::LeftButton);
    }
    platform::AlertController* alert() const
    {
        // Returns null both when nothing is presented and when the presented controller is not an
        // AlertController.
        return qobject_cast<platform::AlertController*>(screen->presentedViewController());
    }
    // Types into the shown alert's field and taps one of its buttons.
    void answerAlert(const QString& password, const QString& button)
    {
        // The field must mask its input. After the button tap, the helper waits until the alert is
        // gone, so the next step sees the bare screen.
        ASSERT_NE(alert(), nullptr);
        QLineEdit* field = alert()->textFields().value(0);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        type(field, password);
        tap(alert()->buttonForAction(button));
        ASSERT_TRUE(testsupport::waitUntil([&] { return alert() == nullptr; }));
    }
    void done(const QString& amount)
    {
        // Sets the text directly, so no keystroke filter runs; every check on the amount has to
        // happen at the done tap.
        screen->textField()->setText(amount);
        tap(table()->doneButton());
    }
    // Keeps recorded order, so .at(0) is the first request to that path; the path goes through
    // appPath as the fixture's answers do.
    std::vector<testsupport::RecordedRequest> requestsTo(const char* method) const
    {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.path == appPath(method))
                found.push_back(request);
        }
        return found;
    }

    QPointer<LMNaviBaseViewController> root;
    QPointer<LMPersonalFreeViewController> screen;
    // Null until the first push() shows the root.
    platform::NavigationController* navigation = nullptr;
};

} // namespace

// Beyond the first render, the table below feeds one state answer after another into the same open
// screen and checks how each is shown.
TEST_F(PersonalFreeTest, StateAnswerSetsTheSwitchTheCustomFieldAndTheTick)
{
    open();
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_personal_free"));
    EXPECT_EQ(tickedRows(), QList<int>{2});
    EXPECT_EQ(table()->cellForRow(1, 2)->textLabel()->text(), QStringLiteral("20元/笔"));
    EXPECT_EQ(queryValue(requestTo(server, appPath("/sys_dictionary/dic_list")), QStringLiteral("lookupName")),
              QStringLiteral("MEB_OVERAGE_FREE_SECRET_VALUE"));
    EXPECT_EQ(queryValue(requestTo(server, appPath("/overage/get_no_pay_money")), QStringLiteral("userCode")), kPhone);

    struct Row
    {
        // The scripted isFreePassword and freeMoney values; Undefined means the field is left out
        // of the answer.
        QJsonValue isFreePassword;
        QJsonValue freeMoney;
        bool on;
        QString field;
        // The last fields are what must follow: whether the switch is on, the custom field's text,
        // and the ticked rows.
        QList<int> ticked; // while on
    };
    // Per this table, "01", "-1", "yes", "T" and the number 1 all count as on, while "0", "no" and
    // an absent value count as off. A money of "20.00" ticks no row although the list offers 20,
    // so the match is on text. The number 50 shows as "50" and ticks row 3; money "0" ticks row 0
    // and leaves the field empty.
    const Row rows[] = {
        {QStringLiteral("0"), QStringLiteral("20"), false, QStringLiteral("20"), {}},
        {QJsonValue::Undefined, QJsonValue::Undefined, false, QString(), {}}, // "(null)"
        {QStringLiteral("01"), QStringLiteral("10"), true, QStringLiteral("10"), {1}},
        {QStringLiteral("-1"), QStringLiteral("20.00"), true, QStringLiteral("20.00"), {}},
        {QStringLiteral("yes"), QStringLiteral("20.5"), true, QStringLiteral("20.5"), {}},
        {QStringLiteral("T"), 50, true, QStringLiteral("50"), {3}},
        {1, QStringLiteral("0"), true, QString(), {0}},
        {QStringLiteral("no"), QStringLiteral("abc"), false, QString(), {}},
    };
    for (const Row& row : rows) {
        // getFree keeps both values as text, and ValueText renders the scripted JSON the same way.
        // Waiting for that pair proves this row's answer has landed; otherwise the previous row's
        // state could pass the checks.
        const QString expected = ValueText::text(row.isFreePassword) + u'|' + ValueText::text(row.freeMoney);
        server.setAnswer(appPath("/overage/get_no_pay_money"), success(state(row.isFreePassword, row.freeMoney)));
        // Asks again on the same screen, with no push, so only the state answer changes between
        // rows.
        screen->loadData();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return screen->getFree()->isFreePassword + u'|' + screen->getFree()->freeMoney == expected; }));
        EXPECT_EQ(toggle()->isOn(), row.on) << expected.toStdString();
        // Off leaves one section; on shows three.
        EXPECT_EQ(table()->numberOfSections(), row.on ? 3 : 1) << expected.toStdString();
        EXPECT_EQ(screen->textField()->text(), row.field) << expected.toStdString();
        // Ticks are checked only while on, since off hides the limit rows.
        if (row.on) {
            EXPECT_EQ(tickedRows(), row.ticked) << expected.toStdString();
        }
    }
}

TEST_F(PersonalFreeTest, FirstTwoAnswersMayComeInEitherOrder)
{
    // Each pass delays one of the two first answers by 300 ms, so the other is applied alone
    // first.
    for (bool stateFirst : {true, false}) {
        // The second pass pops the first pass's screen before pushing a new one onto the same
        // root.
        if (screen)
            screen->returnBtnAction();
        // Clears the recorded requests so requestCount() == 2 counts only this screen's list and
        // state requests.
        server.clearRequests();
        // With only two limits, 20 sits at index 1. The tick there proves it is computed whichever
        // answer comes last.
        const auto list = success(QJsonArray{limit("1", "0"), limit("3", "20")});
        const auto answer = success(state(QStringLiteral("1"), QStringLiteral("20")));
        server.setAnswer(appPath("/sys_dictionary/dic_list"), stateFirst ? list.late(300) : list);
        server.setAnswer(appPath("/overage/get_no_pay_money"), stateFirst ? answer : answer.late(300));
        push();
        // The HUD is up right after the push and has to be gone once both answers are in.
        EXPECT_TRUE(platform::ProgressHUD::isVisible());
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 2; }));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return stateFirst ? bool(screen->getFree()) : !screen->freeArr().isEmpty(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree() && screen->freeArr().size() == 2; }));
        EXPECT_EQ(table()->numberOfSections(), 3);
        EXPECT_EQ(tickedRows(), QList<int>{1}) << stateFirst;
        EXPECT_FALSE(platform::ProgressHUD::isVisible());
    }
}

TEST_F(PersonalFreeTest, ZeroRowClosesWithoutAnAlertAndKeepsTheSwitchOn)
{
    // Success with null data is enough for the screen to count the close as done.
    server.setAnswer(appPath("/overage/close_no_pay"), success(QJsonValue::Null));
    open();
    tapRow(0);
    EXPECT_EQ(alert(), nullptr);
    ASSERT_TRUE(waitForToast(kClosed));
    // The close request carries the account as a query parameter, not as a body.
    EXPECT_EQ(queryValue(requestsTo("/overage/close_no_pay").at(0), QStringLiteral("userCode")), kPhone);
    EXPECT_EQ(tickedRows(), QList<int>{0});
    EXPECT_TRUE(toggle()->isOn());
    EXPECT_EQ(table()->numberOfSections(), 3);
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

// Row 3 offers 50. It must go through the password alert, and a cancel or Escape sends nothing;
// only the confirm sends set_no_pay.
TEST_F(PersonalFreeTest, ListedChoiceGoesThroughTheAlert)
{
    server.setAnswer(appPath("/overage/set_no_pay"), success(QJsonValue::Null));
    open();
    tapRow(3);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), QStringLiteral("提示"));
    EXPECT_EQ(alert()->message(), QStringLiteral("注：输入6位数字支付密码"));
    // Its field raised the phone's keyboard: the whole card stands above it.
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::SoftKeyboard::shared().isShown(); }));
    // The confirm button's bottom edge, mapped into the alert, must sit at or above the keyboard's
    // top. Otherwise the keyboard would cover it.
    const QWidget* card = alert()->buttonForAction(QStringLiteral("确定"));
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->mapTo(alert(), QPoint(0, card->height())).y(),
              alert()->height() - platform::SoftKeyboard::keyboardHeight);
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_personal_free_alert"));
    answerAlert(QStringLiteral("111111"), QStringLiteral("取消"));
    // Gives a request that the cancel might have sent time to reach the server before asserting
    // that none did.
    testsupport::spin(50);
    EXPECT_TRUE(requestsTo("/overage/set_no_pay").empty());
    // After the cancel, the tick stays on the server's 20.
    EXPECT_EQ(tickedRows(), QList<int>{2});

    // Escape is the desktop's cancel.
    tapRow(3);
    ASSERT_NE(alert(), nullptr);
    ASSERT_TRUE(testsupport::screensSettled());
    QTest::keyClick(alert()->textFields().value(0), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return alert() == nullptr; }));

    tapRow(3);
    // Seven digits are typed but "123456" is expected in the body, so the field keeps at most six.
    // The limit's key and value come from the tapped row's entry.
    answerAlert(QStringLiteral("1234567"), QStringLiteral("确定"));
    ASSERT_TRUE(waitForToast(QStringLiteral("修改免密金额成功！")));
    const auto request = requestsTo("/overage/set_no_pay").at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(jsonBody(request),
              (QJsonObject{{"userCode", kPhone}, {"payPsw", "123456"}, {"lookupKey", "4"}, {"lookupValue", "50"}}));
    // After the success, the tick moves to the chosen row.
    EXPECT_EQ(tickedRows(), QList<int>{3});
}

TEST_F(PersonalFreeTest, CustomAmountIsDigitsNotAllZeroAndSentAsTyped)
{
    server.setAnswer(appPath("/overage/custom_no_pay"), success(QJsonValue::Null));
    open();
    // Each refused text gives kAskAmount and no alert. The set covers an empty text, all zeros,
    // letters, a sign, a decimal point and full-width digits.
    for (const char* refused : {"", "0", "000", "5abc", "-5", "2.5", "２０"}) {
        // Clears the toasts so lastToast() belongs to this attempt alone.
        platform::Toast::clearRecentTexts();
        done(QString::fromUtf8(refused));
        EXPECT_EQ(lastToast(), kAskAmount) << refused;
        EXPECT_EQ(alert(), nullptr) << refused;
    }
    done(QStringLiteral("5"));
    answerAlert(QString(), QStringLiteral("取消"));
    // A 23-digit amount still opens the alert, so no length or size bound applies at done.
    done(QStringLiteral("99999999999999999999999"));
    answerAlert(QString(), QStringLiteral("取消"));

    // Return in the alert's field is the desktop's "确定".
    done(QStringLiteral("007"));
    ASSERT_NE(alert(), nullptr);
    type(alert()->textFields().value(0), QStringLiteral("2468"));
    QTest::keyClick(alert()->textFields().value(0), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return alert() == nullptr; }));
    ASSERT_TRUE(waitForToast(QStringLiteral("设置免密金额成功！")));
    ASSERT_EQ(requestsTo("/overage/custom_no_pay").size(), 1u);
    EXPECT_EQ(jsonBody(requestsTo("/overage/custom_no_pay").at(0)),
              (QJsonObject{{"userCode", kPhone}, {"payPsw", "2468"}, {"freeMoney", "007"}}));
    // A custom amount leaves no listed row ticked.
    EXPECT_TRUE(tickedRows().isEmpty());
}

// After the "0" row the success toasts of later limits stay silent; their failures are still told.
TEST_F(PersonalFreeTest, AfterTheZeroRowFailuresAreStillToldAndSuccessesAreQuiet)
{
    server.setAnswer(appPath("/overage/close_no_pay"), success(QJsonValue::Null));
    // The failure's message is what the toast is expected to show.
    server.setAnswer(appPath("/overage/custom_no_pay"), failure(QStringLiteral("支付密码错误")));
    open();
    tapRow(0);
    ASSERT_TRUE(waitForToast(kClosed));
    done(QStringLiteral("30"));
    answerAlert(QStringLiteral("000000"), QStringLiteral("确定"));
    ASSERT_TRUE(waitForToast(QStringLiteral("支付密码错误")));

    server.setAnswer(appPath("/overage/custom_no_pay"), success(QJsonValue::Null));
    platform::Toast::clearRecentTexts();
    done(QStringLiteral("30"));
    answerAlert(QStringLiteral("123456"), QStringLiteral("确定"));
    // Waits for the second request and the cleared tick, then spins, so a late success toast would
    // still be recorded before checking that none came.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo("/overage/custom_no_pay").size() == 2; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return tickedRows().isEmpty(); }));
    testsupport::spin(50);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}

TEST_F(PersonalFreeTest, SwitchingOffClosesAndAFailedCloseTurnsItBackOn)
{
    server.setAnswer(appPath("/overage/close_no_pay"), failure(QStringLiteral("网络繁忙")));
    open();
    // The switch turns off at once and hides the limit sections. The HUD shows while the close is
    // in flight.
    tap(toggle());
    EXPECT_FALSE(toggle()->isOn());
    EXPECT_EQ(table()->numberOfSections(), 1);
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    ASSERT_TRUE(waitForToast(QStringLiteral("网络繁忙")));
    // On failure, the switch and the three sections come back.
    EXPECT_TRUE(toggle()->isOn()) << "the server still has it on";
    EXPECT_EQ(table()->numberOfSections(), 3);
    EXPECT_FALSE(platform::ProgressHUD::isVisible());

    server.setAnswer(appPath("/overage/close_no_pay"), success(QJsonValue::Null));
    tap(toggle());
    ASSERT_TRUE(waitForToast(kClosed));
    EXPECT_FALSE(toggle()->isOn());
    EXPECT_EQ(table()->numberOfSections(), 1);

    // Switching on sends nothing.
    const int before = server.requestCount();
    tap(toggle());
    EXPECT_EQ(table()->numberOfSections(), 3);
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), before);
}

// A close under way is sent once, whether the "0" row is tapped again or the switch turned on and off.
TEST_F(PersonalFreeTest, ACloseUnderWayIsSentOnce)
{
    // The close answer is delayed 300 ms, so the second tap and the later toggles happen while a
    // close is still under way.
    server.setAnswer(appPath("/overage/close_no_pay"), success(QJsonValue::Null).late(300));
    open();
    tapRow(0);
    tapRow(0);
    ASSERT_TRUE(waitForToast(kClosed));
    testsupport::spin(100);
    EXPECT_EQ(requestsTo("/overage/close_no_pay").size(), 1u);
    EXPECT_EQ(tickedRows(), QList<int>{0});

    platform::Toast::clearRecentTexts();
    // Off sends a close; on sends nothing; off again follows while that close is under way.
    // Together with the first close, that makes 2 requests.
    tap(toggle());
    tap(toggle());
    tap(toggle());
    EXPECT_FALSE(toggle()->isOn());
    ASSERT_TRUE(waitForToast(kClosed));
    // 400 ms outlasts the 300 ms delay, so a duplicate close would have been recorded.
    testsupport::spin(400);
    EXPECT_EQ(requestsTo("/overage/close_no_pay").size(), 2u);
    EXPECT_FALSE(toggle()->isOn());
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

TEST_F(PersonalFreeTest, TableMakesRoomForTheKeyboard)
{
    open();
    const int fullHeight = table()->height();
    QLineEdit* field = screen->textField();
    // Clicking the field raises the soft keyboard. The table is expected to shrink by exactly
    // keyboardHeight, then return to its full height when focus leaves.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return table()->height() == fullHeight - platform::SoftKeyboard::keyboardHeight; }));
    field->clearFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return table()->height() == fullHeight; }));
}

TEST_F(PersonalFreeTest, NoPaymentPasswordReachesTheLog)
{
    // Every log message captured while the test runs is checked, including those around the
    // failure answer.
    testsupport::LogCapture log("");
    server.setAnswer(appPath("/overage/set_no_pay"), failure(QStringLiteral("支付密码错误")));
    open();
    // Row 1 is a listed limit, so the password goes through the alert and set_no_pay.
    tapRow(1);
    answerAlert(QStringLiteral("864209"), QStringLiteral("确定"));
    ASSERT_TRUE(waitForToast(QStringLiteral("支付密码错误")));
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains(QStringLiteral("864209"))) << line.toStdString();
}

// Only dictionaries are limits; an empty list still shows the section's header with no rows.
TEST_F(PersonalFreeTest, OfferedLimitsKeepOnlyDictionaries)
{
    // The two dictionaries are kept in order, so 20 sits at index 1. The string, the number and
    // the null are dropped.
    server.setAnswer(appPath("/sys_dictionary/dic_list"), success(QJsonArray{limit("2", "10"), QStringLiteral("20"), 5,
                                                                             QJsonValue::Null, limit("3", "20")}));
    push();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree() && screen->freeArr().size() == 2; }));
    EXPECT_EQ(table()->numberOfRowsInSection(1), 2);
    EXPECT_EQ(tickedRows(), QList<int>{1});

    // The data is an object, not an array, and is expected to yield an empty list.
    server.setAnswer(appPath("/sys_dictionary/dic_list"), success(QJsonObject{{"lookupValue", "10"}}));
    screen->returnBtnAction();
    // The pop must take the screen's HUD down with it.
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
    push();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree() && !platform::ProgressHUD::isVisible(); }));
    EXPECT_TRUE(screen->freeArr().isEmpty());
    EXPECT_EQ(table()->numberOfSections(), 3);
    EXPECT_EQ(table()->numberOfRowsInSection(1), 0);
    // The limit section's header stays visible although the section has no rows.
    EXPECT_TRUE(table()->findChildren<QLabel*>(QStringLiteral("sectionHeader")).first()->isVisibleTo(table()));
}
