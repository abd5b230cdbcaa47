// The recharge screen against a scripted payment server and the payment-app stand-ins: the amount rules,
// the checks at "确认充值", the guard, both payment roads and their outcomes, and the balance line.
#include "account/AccountScreenTest.h"

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>

#include "app/AppDelegate.h"
#include "platform/Alipay.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentSheet.h"
#include "platform/ProgressHUD.h"
#include "platform/WeChatPay.h"
#include "services/LMLocalDataSet.h"
#include "support/AtRest.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "wallet/LMAccountRechargeViewController.h"

namespace {

using namespace accounttest;

// The logged-in account; every prepay body is expected to carry it as userCode.
const QString kUser = QStringLiteral("13800138000");
// Both prepay paths are answered by the same scripted server, which SetUp also sets as the pay
// server. Only the balance path goes through appPath.
const QByteArray kAlipay = "/xq-alipay/alipay/prepay";
const QByteArray kWeChat = "/xq-wx/wx/app/prepay";
const QByteArray kBalance = appPath("/overage/detail_money");

class RechargeScreenTest : public AccountScreenTest
{
protected:
    // After the base setup, the pay server is pointed at the scripted server and the delegate is
    // installed. Then every endpoint is scripted, including the notify answers. Only then is the
    // screen pushed without animation, and the setup waits until the balance answer's "35.5" is
    // read, so each test starts after it.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        platform::Config::shared().setPayServer(server.url());
        LMLocalDataSet::shared().account(kUser);
        platform::Application::shared().setDelegate(&delegate);
        platform::WeChatPay::registerApp(AppDelegate::kWeChatAppId, QStringLiteral("TAVL"));
        server.setAnswer(kBalance, success(QJsonObject{{"overageprice", "35.5"}}));
        server.setAnswer(kAlipay, ScriptedAnswer::json(QJsonObject{{"data", alipayOrder()}}));
        // This is the notify_url of alipayOrder. The plain "success" body is what the tests treat
        // as an accepted notice; "fail" later turns a paid order into a failure.
        server.setAnswer("/notify", ScriptedAnswer::bytes("success", "text/plain"));
        server.setAnswer(kWeChat, ScriptedAnswer::json(QJsonObject{{"data", QJsonObject{{"partnerid", "1900"},
                                                                                        {"prepayid", "wx1"},
                                                                                        {"noncestr", "n"},
                                                                                        {"timestamp", 1700000000},
                                                                                        {"package", "Sign=WXPay"},
                                                                                        {"sign", "S"}}}}));
        server.setAnswer("/xq-wx/wx/notify", ScriptedAnswer::json(QByteArray(R"({"return_code":"SUCCESS"})")));
        // The screen sits on the root so popViewController can take it off and later tests can
        // push new ones.
        root = new LMNaviBaseViewController;
        navigation = show(root);
        screen = new LMAccountRechargeViewController;
        navigation->pushViewController(screen, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->price() == QStringLiteral("35.5"); }));
    }
    void TearDown() override
    {
        if (auto* sheet = platform::PaymentSheet::current())
            delete sheet;
        platform::Alipay::defaultService().reset();
        platform::WeChatPay::reset();
        platform::Application::shared().setDelegate(nullptr);
        // Undoes setPayServer and any setAppServer a test made.
        platform::Config::shared().reload();
        AccountScreenTest::TearDown();
    }
    QJsonObject alipayOrder() const
    {
        return {{"partner", "2088"},
                {"seller_id", "2088"},
                {"out_trade_no", "A77"},
                {"subject", "充值"},
                {"body", "充值"},
                {"total_fee", "50.00"},
                {"notify_url", server.url(QStringLiteral("/notify"))},
                {"service", "mobile.securitypay.pay"},
                {"payment_type", "1"},
                {"_input_charset", "utf-8"},
                {"it_b_pay", "30m"},
                {"show_url", "m"},
                {"sign", "SIG"},
                {"sign_type", "SHA256"}};
    }
    // Counts requests to the exact path, of any method.
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }
    void submit(const QString& amount, int method)
    {
        // Sets the text directly, so the keystroke judge is bypassed and every check happens at
        // the confirm tap.
        screen->amountField()->setText(amount);
        // A negative method leaves the current choice untouched.
        if (method >= 0)
            testsupport::clickAtRest(screen->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(method)));
        tap(screen->confirmButton());
    }
    void tapSheet(const char* choice)
    {
        ASSERT_TRUE(testsupport::waitUntil([] { return platform::PaymentSheet::current() != nullptr; }));
        // The sheet's buttons are found by object name, such as "pay" or "cancel".
        auto* button = platform::PaymentSheet::current()->findChild<QPushButton*>(QString::fromLatin1(choice));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // Built on the test window. SetUp hands it to the application so payment-app callbacks reach
    // the app.
    AppDelegate delegate{window.get()};
    QPointer<LMNaviBaseViewController> root;
    platform::NavigationController* navigation = nullptr;
    QPointer<LMAccountRechargeViewController> screen;
};

} // namespace

TEST_F(RechargeScreenTest, ChecksAtConfirmationAndTheAmountSent)
{
    // Both prepays fail, so each accepted row ends in that toast with the button freed, and the
    // next row can submit.
    server.setAnswer(kAlipay, failure(QStringLiteral("下单失败")));
    server.setAnswer(kWeChat, failure(QStringLiteral("下单失败")));
    const struct
    {
        const char* amount;
        int method;
        const char* toast;    // a refusal, nothing sent
        QByteArray path;      // else sent here
        const char* totalFee; // with this amount
    } cases[] = {
        {"50", -1, "请先选择充值方式", {}, nullptr}, // first: no method is chosen when the screen opens
        {"", 0, "请先输入充值金额！", {}, nullptr},
        {"0", 0, "请正确输入充值金额！", {}, nullptr},
        {"10000.01", 0, "请正确输入充值金额！", {}, nullptr},
        {"1,000", 1, "请正确输入充值金额！", {}, nullptr},
        {"0.001", 1, "请正确输入充值金额！", {}, nullptr},
        {"10000", 0, nullptr, kAlipay, "10000.00"},
        {"50", 0, nullptr, kAlipay, "50.00"},
        {"2.10", 1, nullptr, kWeChat, "210"},
        {"1.05", 1, nullptr, kWeChat, "105"},
        {"500", 1, nullptr, kWeChat, "50000"},
    };
    for (const auto& row : cases) {
        platform::Toast::clearRecentTexts();
        // A cleared request list lets requestCount() == 0 prove a refused row sent nothing. The
        // short spin gives a stray request time to arrive.
        server.clearRequests();
        submit(QString::fromUtf8(row.amount), row.method);
        if (row.toast) {
            EXPECT_EQ(lastToast(), QString::fromUtf8(row.toast)) << row.amount;
            testsupport::spin(50);
            EXPECT_EQ(server.requestCount(), 0) << row.amount;
            continue;
        }
        ASSERT_TRUE(waitForToast(QStringLiteral("下单失败"))) << row.amount;
        const auto request = requestTo(server, row.path);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(jsonBody(request), (QJsonObject{{"userCode", kUser}, {"totalFee", QString::fromUtf8(row.totalFee)}}))
            << row.amount;
        EXPECT_FALSE(screen->isSummit()) << "a failed prepay frees the button";
        EXPECT_FALSE(platform::ProgressHUD::isVisible());
    }
    // After the table, the last row's amount and method are still on the screen.
    EXPECT_EQ(screen->amountField()->text(), QStringLiteral("500")) << "the amount stays";
    EXPECT_EQ(screen->selectIndex(), 1) << "and so does the method";
}

TEST_F(RechargeScreenTest, TypedAndPastedInputFollowsTheRulesQuickAmountsDoNot)
{
    QLineEdit* field = screen->amountField();
    field->setFocus();
    // "0." leaves nothing: "0" is refused as a first digit, then "." is refused at the start.
    type(field, QStringLiteral("0."));
    EXPECT_EQ(field->text(), QString());
    // "12.345" keeps "12.34", because only the third decimal is refused.
    type(field, QStringLiteral("12.345"));
    EXPECT_EQ(field->text(), QStringLiteral("12.34"));
    field->clear();
    QApplication::clipboard()->setText(QStringLiteral("1,000"));
    field->paste();
    EXPECT_EQ(field->text(), QString()) << "a paste is judged whole";
    QApplication::clipboard()->setText(QStringLiteral("88.5"));
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("88.5"));
    // The quick-amount button with tag 2003 replaces "88.5" with "500" without going through the
    // judge.
    QTest::mouseClick(qobject_cast<QPushButton*>(platform::viewWithTag(screen, 2003)), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("500"));
    screen->chooseMethod(0);
    testsupport::Screenshots::save(window.get(), QStringLiteral("recharge"));
}

TEST_F(RechargeScreenTest, GuardHoldsUntilEachOfItsClearPoints)
{
    // An empty data object answers 400 ms late, so the second tap below lands while the first
    // prepay is still under way.
    server.setAnswer(kAlipay, ScriptedAnswer::json(QJsonObject{{"data", QJsonObject{}}}).late(400));
    submit(QStringLiteral("50"), 0);
    // This tap must not send a second prepay.
    tap(screen->confirmButton());
    EXPECT_TRUE(screen->isSummit());
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    ASSERT_TRUE(waitForToast(QStringLiteral("生成订单失败")));
    EXPECT_EQ(requestsTo(kAlipay), 1) << "one payment per tap";
    EXPECT_FALSE(screen->isSummit());

    // Missing or non-object Alipay data, and WeChat data that is not an object.
    for (const QJsonObject& answer :
         {QJsonObject{}, QJsonObject{{"data", QJsonValue::Null}}, QJsonObject{{"data", "x"}}}) {
        platform::Toast::clearRecentTexts();
        server.setAnswer(kAlipay, ScriptedAnswer::json(answer));
        submit(QStringLiteral("50"), 0);
        ASSERT_TRUE(waitForToast(QStringLiteral("生成订单失败")));
        EXPECT_FALSE(screen->isSummit());
        server.setAnswer(kWeChat, ScriptedAnswer::json(answer));
        submit(QStringLiteral("50"), 1);
        ASSERT_TRUE(waitForToast(QStringLiteral("服务处理异常")));
        EXPECT_FALSE(screen->isSummit());
    }

    // The WeChat hand-over frees the button at once; the outcome comes later as "WXPay".
    server.setAnswer(kWeChat, ScriptedAnswer::json(QJsonObject{{"data", QJsonObject{{"prepayid", "wx9"}}}}));
    submit(QStringLiteral("50"), 1);
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::PaymentSheet::current() != nullptr; }));
    EXPECT_FALSE(screen->isSummit());
}

TEST_F(RechargeScreenTest, AlipayPaidTellsTheServerThenSucceedsCancelledFails)
{
    // Paying in the sheet sends the notice, then the toast, then a second balance request; the
    // first was the one made at open.
    submit(QStringLiteral("50"), 0);
    tapSheet("pay");
    ASSERT_TRUE(waitForToast(QStringLiteral("支付成功")));
    const auto notice = requestTo(server, "/notify");
    EXPECT_TRUE(notice.body.contains("out_trade_no=A77"));
    EXPECT_TRUE(notice.body.contains("total_fee=50.00"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBalance) == 2; }));
    EXPECT_EQ(platform::Toast::recentTexts().count(QStringLiteral("支付成功")), 1);
    EXPECT_FALSE(screen->isSummit());

    platform::Toast::clearRecentTexts();
    submit(QStringLiteral("50"), 0);
    tapSheet("cancel");
    ASSERT_TRUE(waitForToast(QStringLiteral("订单支付失败,请重新支付")));
    // After a cancel, the spin shows that no balance refresh follows.
    testsupport::spin(100);
    EXPECT_EQ(requestsTo(kBalance), 2) << "no balance request";

    // A notice the server refuses is a failed payment.
    platform::Toast::clearRecentTexts();
    // From here on, the notice is answered with "fail" instead of "success".
    server.setAnswer("/notify", ScriptedAnswer::bytes("fail", "text/plain"));
    submit(QStringLiteral("50"), 0);
    tapSheet("pay");
    ASSERT_TRUE(waitForToast(QStringLiteral("订单支付失败,请重新支付")));
}

TEST_F(RechargeScreenTest, WeChatOutcomesArriveAsNotifications)
{
    // The WeChat notice body is JSON carrying the scripted prepayid, and a paid order refreshes
    // the balance.
    submit(QStringLiteral("1.05"), 1);
    tapSheet("pay");
    ASSERT_TRUE(waitForToast(QStringLiteral("支付成功")));
    EXPECT_TRUE(requestTo(server, "/xq-wx/wx/notify").body.contains("\"prepayid\":\"wx1\""));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBalance) == 2; }));

    const struct
    {
        const char* object;
        const char* toast;
    } outcomes[] = {{"cancel", "支付已取消"}, {"faile", "支付失败"}, {"other", "支付失败"}};
    for (const auto& outcome : outcomes) {
        platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("WXPay"),
                                                                           QString::fromLatin1(outcome.object));
        EXPECT_EQ(lastToast(), QString::fromUtf8(outcome.toast)) << outcome.object;
    }
    testsupport::spin(100);
    // None of these outcomes asks for the balance again.
    EXPECT_EQ(requestsTo(kBalance), 2);
}

// The balance line shows the balance read and nothing else: no amount until it is read, "加载失败" when it
// cannot be (no server, one that never answers, closes or sends an error page, a refused answer, or one
// without an amount), and no figure of an earlier answer left standing after a later failure.
TEST_F(RechargeScreenTest, BalanceLineShowsOnlyABalanceRead)
{
    // The balance line is the label with tag 100 on the screen.
    const auto line = [&] { return qobject_cast<QLabel*>(platform::viewWithTag(screen, 100))->text(); };
    const auto figure = [](const char* shown) {
        // A read balance is always shown with two decimals: 12 becomes "12.00" and 0.295 becomes
        // "0.30".
        return QStringLiteral("账户余额：<span style=\"color: #FF6600\">%1</span>元").arg(QLatin1String(shown));
    };
    const QString unread = QStringLiteral("账户余额：加载失败");
    const struct
    {
        QJsonValue value;
        const char* figure; // nullptr: no amount
    } answers[] = {{"35.5", "35.50"},
                   {12, "12.00"},
                   {0.295, "0.30"},
                   {QJsonValue::Null, nullptr},
                   {QJsonValue::Undefined, nullptr},
                   {"abc", nullptr}};
    for (const auto& row : answers) {
        QJsonObject data{{"islock", "0"}};
        if (!row.value.isUndefined())
            data.insert(QStringLiteral("overageprice"), row.value);
        server.setAnswer(kBalance, success(data));
        screen->requestMoney();
        const QString expected = row.figure ? figure(row.figure) : unread;
        EXPECT_TRUE(testsupport::waitUntil([&] { return line() == expected; })) << line().toStdString();
    }

    // The server is destroyed at the end of the block, so its address refuses connections.
    QString noServer;
    {
        testsupport::ScriptedServer gone;
        noServer = gone.url();
    }
    const struct
    {
        const char* name;
        std::function<void()> fail;
    } failures[] = {
        {"no server", [&] { platform::Config::shared().setAppServer(noServer); }},
        {"connection closed", [&] { server.setAnswer(kBalance, ScriptedAnswer::close()); }},
        {"an error page", [&] { server.setAnswer(kBalance, ScriptedAnswer::html(502)); }},
        {"refused", [&] { server.setAnswer(kBalance, failure(QStringLiteral("查询失败"))); }},
    };
    // Restores the app server and an answer of "163" after each failure.
    const auto works = [&] {
        platform::Config::shared().setAppServer(server.url());
        server.setAnswer(kBalance, success(QJsonObject{{"overageprice", "163"}}));
    };
    // A screen opened on a server that does not answer shows no amount while it waits.
    server.setAnswer(kBalance, ScriptedAnswer::never());
    // Takes the SetUp screen off so the new one opens on the unanswered request.
    navigation->popViewController(false);
    // Counted before the push, so the wait sees exactly the new screen's request.
    const int asked = requestsTo(kBalance);
    screen = new LMAccountRechargeViewController;
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBalance) == asked + 1; }));
    testsupport::spin(100);
    // While the request hangs, the loading text shows in place of an amount.
    EXPECT_EQ(line(), QStringLiteral("账户余额：正在加载…"));
    navigation->popViewController(false);

    // For each failure, a fresh screen shows the failure text. A working answer then shows
    // "163.00", and the same failure replaces that figure rather than leaving it standing.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        c.fail();
        screen = new LMAccountRechargeViewController;
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::waitUntil([&] { return line() == unread; })) << line().toStdString();
        works();
        screen->requestMoney();
        EXPECT_TRUE(testsupport::waitUntil([&] { return line() == figure("163.00"); })) << line().toStdString();
        c.fail();
        screen->requestMoney();
        EXPECT_TRUE(testsupport::waitUntil([&] { return line() == unread; })) << line().toStdString();
        works();
        navigation->popViewController(false);
    }
}

TEST_F(RechargeScreenTest, ClosedWhileThePaymentAppIsOpenLeavesNothingBehind)
{
    submit(QStringLiteral("50"), 0);
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::PaymentSheet::current() != nullptr; }));
    // The screen is popped while the sheet is open and is waited on until the QPointer is null, so
    // it has been destroyed.
    navigation->popViewController(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.isNull(); }));
    platform::Toast::clearRecentTexts();
    tapSheet("pay");
    // The notice still reaches the server after the screen is gone, but no toast follows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo("/notify") == 1; }));
    testsupport::spin(200);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}

// The desktop's Tab goes round the payment sheet's choices and never to the screen under it, so Escape as the
// desktop sends it cancels the payment and leaves the screen where it is.
TEST_F(RechargeScreenTest, TabStaysInThePaymentSheetAndEscapeCancelsIt)
{
    submit(QStringLiteral("50"), 0);
    QPointer<platform::PaymentSheet> sheet;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (sheet = platform::PaymentSheet::current()) != nullptr; }));
    // Mixes Backtab and Tab; after each pair, focus must still be the sheet or inside it.
    for (int i = 0; i < 5; ++i) {
        testsupport::pressKey(i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        testsupport::pressKey(Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == sheet || sheet->isAncestorOf(focused)) << i << focused;
    }
    // Escape cancels the payment, the sheet is deleted, and the recharge screen stays on top.
    testsupport::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitForToast(QStringLiteral("订单支付失败,请重新支付")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
}
