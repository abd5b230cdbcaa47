/*
 * Exercises the WeChatPay and Alipay payment sheets from start to finish. Each test starts a
 * payment, presses a button or key on the sheet shown in the host widget, and reads the return URL
 * that the sheet opens through the Application delegate. SetUp installs a shown 320x568 host as
 * the sheet's parent and a UrlRecorder as delegate, and resets both services so no registration or
 * pending payment carries over between tests. A ScriptedServer answers the notify and order paths
 * with scripted JSON and records every request. The tests use those records to check which choices
 * reach the payment server, how the notice is signed, and where the sheet's subject and amount
 * come from.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QWidget>

#include "platform/Alipay.h"
#include "platform/Application.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Config.h"
#include "platform/PaymentSheet.h"
#include "platform/ProviderProof.h"
#include "platform/WeChatPay.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using namespace platform;

namespace {

// Records every URL the sheet opens through Application, in order. Returning true reports each URL
// as handled. Tests clear the list before each payment and then wait for exactly one entry.
struct UrlRecorder : ApplicationDelegate
{
    QList<QUrl> opened;
    bool applicationOpenURL(const QUrl& url, const QVariantMap&) override
    {
        opened.append(url);
        return true;
    }
};

// Keeps each WeChatResponse that handleOpenUrl delivers, so a test can check that one return URL
// produced exactly one response with the expected errCode and kind.
struct Recorder : WeChatResponseDelegate
{
    QList<WeChatResponse> responses;
    void onResp(const WeChatResponse& response) override { responses.append(response); }
};

class PaymentApps : public ::testing::Test
{
protected:
    // The host must be shown and set as provider before any pay or send call, because the sheet is
    // parented to whatever the provider returns and no sheet opens without a host. The reset calls
    // drop an app registered by an earlier test and any pending Alipay completion.
    void SetUp() override
    {
        host.resize(320, 568);
        host.show();
        PaymentSheet::setHostProvider([this] { return &host; });
        Application::shared().setDelegate(&app);
        WeChatPay::reset();
        Alipay::defaultService().reset();
    }
    // Undoes SetUp so later tests do not see this fixture's delegate, or a host lambda that
    // captures a destroyed fixture. The provider key is cleared because one test sets it on the
    // shared Config.
    void TearDown() override
    {
        Application::shared().setDelegate(nullptr);
        PaymentSheet::setHostProvider(nullptr);
        Config::shared().setPayProviderKey(QString());
    }
    // Clicks the sheet button whose objectName is name. The ASSERTs here return only from tap, not
    // from the test, so after a failed lookup the test goes on and fails at its next wait.
    void tap(const char* name)
    {
        ASSERT_NE(PaymentSheet::current(), nullptr);
        auto* button = PaymentSheet::current()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    QWidget host;
    UrlRecorder app;
    // Alias for app.opened. It is valid for the fixture's whole life because app is declared
    // before it and is therefore built first.
    QList<QUrl>& opened = app.opened;
};

} // namespace

TEST_F(PaymentApps, WeChatChoicesReturnThroughTheAppsUrlAsResponses)
{
    const QString appId = QStringLiteral("wxd1f7a0e93b5c8a46");
    // A paid prepay is first told to the payment server, which takes it.
    testsupport::ScriptedServer payServer;
    payServer.setAnswer("/xq-wx/wx/notify",
                        testsupport::ScriptedAnswer::json(QByteArray(R"({"return_code":"SUCCESS"})")));
    Config::shared().setPayServer(payServer.url());
    Config::shared().setPayProviderKey(QStringLiteral("provider-key"));
    // send is refused until registerApp has succeeded.
    EXPECT_FALSE(WeChatPay::send({QString(), QStringLiteral("p1"), {}, {}, 0, {}})) << "not registered yet";
    ASSERT_TRUE(WeChatPay::registerApp(appId, QStringLiteral("TAVL")));

    // Maps each sheet button to the errCode its response must carry: pay gives 0, cancel gives -2
    // and fail gives -1.
    const struct
    {
        const char* button;
        int code;
    } rows[] = {{"pay", 0}, {"cancel", -2}, {"fail", -1}};
    for (const auto& row : rows) {
        // Cleared for each row so the wait below counts only this row's return URL.
        opened.clear();
        ASSERT_TRUE(WeChatPay::send({QStringLiteral("1900"), QStringLiteral("wx2026"), QStringLiteral("Sign=WXPay"),
                                     QStringLiteral("n"), 1, QStringLiteral("s")}));
        tap(row.button);
        ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
        EXPECT_EQ(opened.first().scheme(), appId);
        Recorder delegate;
        // Delivery is synchronous: the response is checked right after the call, with no wait. The
        // URL's scheme is the registered app id, which makes handleOpenUrl return true.
        EXPECT_TRUE(WeChatPay::handleOpenUrl(opened.first(), &delegate));
        ASSERT_EQ(delegate.responses.size(), 1);
        EXPECT_EQ(delegate.responses.first().errCode, row.code) << row.button;
        EXPECT_EQ(delegate.responses.first().kind, WeChatResponse::Payment);
    }
    // Only notify requests are counted, so any other traffic the server records does not change
    // the result.
    QList<testsupport::RecordedRequest> notices;
    for (const auto& request : payServer.requests()) {
        if (request.path == "/xq-wx/wx/notify")
            notices.append(request);
    }
    ASSERT_EQ(notices.size(), 1) << "only the paid choice is told";
    EXPECT_TRUE(notices.first().body.contains("\"prepayid\":\"wx2026\""));
    // Signed with the provider's key over its fields, as the payment server checks it.
    const QJsonObject notice = QJsonDocument::fromJson(notices.first().body).object();
    // Recomputes the expected signature over the same two fields with the key set on Config. It
    // must be 64 characters long and equal the body's sign field.
    const QString proof = ProviderProof::sign({{QStringLiteral("prepayid"), QStringLiteral("wx2026")},
                                               {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}},
                                              "provider-key");
    EXPECT_EQ(proof.size(), 64);
    EXPECT_EQ(notice.value(QStringLiteral("sign")).toString(), proof);
    // The notice is authenticated by its sign field alone; no X-Token header is sent with it.
    EXPECT_FALSE(notices.first().hasHeader("X-Token"));

    // A notice the payment server does not take is a failed payment.
    payServer.setAnswer("/xq-wx/wx/notify", testsupport::ScriptedAnswer::json(QByteArray(R"({"return_code":"FAIL"})")));
    // With the server answering FAIL, a pay tap ends as errCode -1, the same as pressing fail.
    opened.clear();
    ASSERT_TRUE(WeChatPay::send({QStringLiteral("1900"), QStringLiteral("wx2027"), QStringLiteral("Sign=WXPay"),
                                 QStringLiteral("n"), 1, QStringLiteral("s")}));
    tap("pay");
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    Recorder refused;
    WeChatPay::handleOpenUrl(opened.first(), &refused);
    ASSERT_EQ(refused.responses.size(), 1);
    EXPECT_EQ(refused.responses.first().errCode, -1);
    Config::shared().reload();

    Recorder delegate;
    // A URL on another scheme, here the Alipay return scheme, is rejected and delivers nothing. A
    // message host on the app's own scheme yields a Message response rather than a Payment one.
    EXPECT_FALSE(WeChatPay::handleOpenUrl(QUrl(QStringLiteral("tavlalipay://safepay/?resultStatus=9000")), &delegate));
    EXPECT_TRUE(WeChatPay::handleOpenUrl(QUrl(appId + QStringLiteral("://message/?ret=0")), &delegate));
    ASSERT_EQ(delegate.responses.size(), 1);
    EXPECT_EQ(delegate.responses.first().kind, WeChatResponse::Message);
}

TEST_F(PaymentApps, AlipayResultGoesToThePendingPaymentElseToTheStandby)
{
    QVariantMap completed;
    // pay keeps the lambda as the pending completion. The second argument is the scheme the result
    // URL returns on, and the result URL's host is safepay.
    ASSERT_TRUE(Alipay::defaultService().pay(QStringLiteral("partner=\"1\"&sign=\"x\""), QStringLiteral("tavlalipay"),
                                             [&](const QVariantMap& result) { completed = result; }));
    tap("cancel");
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("tavlalipay"));
    EXPECT_EQ(opened.first().host(), QStringLiteral("safepay"));

    bool standbyCalled = false;
    // While a payment is pending, its completion takes the result and the standby callback passed
    // here is not called. Cancel yields resultStatus 6001.
    Alipay::defaultService().processPaymentResult(opened.first(), [&](const QVariantMap&) { standbyCalled = true; });
    EXPECT_FALSE(standbyCalled);
    EXPECT_EQ(completed.value(QStringLiteral("resultStatus")).toString(), QStringLiteral("6001"));

    // Nothing pending (a result after a restart): the standby callback gets it.
    QVariantMap standby;
    // resultUrl builds a return URL from a scheme, a status and a result text. The pending
    // completion was used up above, so this result falls to the standby callback.
    Alipay::defaultService().processPaymentResult(Alipay::resultUrl(QStringLiteral("tavlalipay"), 9000, {}),
                                                  [&](const QVariantMap& result) { standby = result; });
    EXPECT_EQ(standby.value(QStringLiteral("resultStatus")).toString(), QStringLiteral("9000"));

    // An authorisation result goes to the authorisation processing only.
    const QUrl auth =
        Alipay::resultUrl(QStringLiteral("tavlalipay"), 9000, QStringLiteral("success=true&auth_code=A1"));
    // A URL whose result text holds success=true&auth_code=A1 is ignored by processPaymentResult.
    // processAuthResult passes that text through unchanged as result.
    bool paymentCalled = false;
    Alipay::defaultService().processPaymentResult(auth, [&](const QVariantMap&) { paymentCalled = true; });
    QVariantMap authResult;
    Alipay::defaultService().processAuthResult(auth, [&](const QVariantMap& result) { authResult = result; });
    EXPECT_FALSE(paymentCalled);
    EXPECT_EQ(authResult.value(QStringLiteral("result")).toString(), QStringLiteral("success=true&auth_code=A1"));
}

TEST_F(PaymentApps, SheetClosesAfterAChoiceAndNeedsAHost)
{
    // A null completion is accepted, and the sheet is still shown as a child of the host.
    ASSERT_TRUE(Alipay::defaultService().pay(QStringLiteral("o"), QStringLiteral("tavlalipay"), nullptr));
    QPointer<PaymentSheet> sheet = PaymentSheet::current();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &host);
    tap("pay");
    // The sheet deletes itself after a choice, so the QPointer turns null once the event loop has
    // run.
    EXPECT_TRUE(testsupport::waitUntil([&] { return sheet.isNull(); }));

    // A provider that returns no host makes pay fail, because the sheet has no parent to open in.
    PaymentSheet::setHostProvider([] { return static_cast<QWidget*>(nullptr); });
    EXPECT_FALSE(Alipay::defaultService().pay(QStringLiteral("o"), QStringLiteral("tavlalipay"), nullptr));
}

// Each sheet dims the whole window, says what is paid and how much (WeChat Pay as its server holds the
// prepay), and Escape cancels it.
TEST_F(PaymentApps, SheetsSayWhatIsPaidAndHowMuchAndEscapeCancels)
{
    QVariantMap completed;
    // The sheet reads subject and total_fee from the quoted order fields and shows the amount with
    // a ¥ prefix: total_fee "50.00" becomes ¥50.00.
    ASSERT_TRUE(Alipay::defaultService().pay(
        QStringLiteral(
            "partner=\"1\"&out_trade_no=\"A1\"&subject=\"充值\"&body=\"充值\"&total_fee=\"50.00\"&sign=\"x\""),
        QStringLiteral("tavlalipay"), [&](const QVariantMap& result) { completed = result; }));
    QPointer<PaymentSheet> sheet = PaymentSheet::current();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->geometry(), host.rect());
    EXPECT_EQ(sheet->subject(), QStringLiteral("充值"));
    EXPECT_EQ(sheet->amount(), QStringLiteral("¥50.00"));
    testsupport::Screenshots::save(&host, QStringLiteral("payment_sheet_alipay"));
    // Escape acts like cancel: the return URL carries resultStatus 6001 to the pending completion.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    // A null standby is fine here because the pending completion takes the result.
    Alipay::defaultService().processPaymentResult(opened.first(), nullptr);
    EXPECT_EQ(completed.value(QStringLiteral("resultStatus")).toString(), QStringLiteral("6001"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return sheet.isNull(); }));

    testsupport::ScriptedServer payServer;
    // A WeChatPay send holds no amount, so the sheet asks the order path for it, passing the
    // prepayid as a query item. It fills subject and amount from the body and total_fee fields of
    // the answer, which arrive later; hence the wait on amount below.
    payServer.setAnswer("/xq-wx/wx/order", testsupport::ScriptedAnswer::json(
                                               QByteArray(R"({"prepayid":"wx9","body":"充值","total_fee":"1.05"})")));
    Config::shared().setPayServer(payServer.url());
    ASSERT_TRUE(WeChatPay::registerApp(QStringLiteral("wxd1f7a0e93b5c8a46"), QStringLiteral("TAVL")));
    opened.clear();
    ASSERT_TRUE(WeChatPay::send({QStringLiteral("1900"), QStringLiteral("wx9"), QStringLiteral("Sign=WXPay"),
                                 QStringLiteral("n"), 1, QStringLiteral("s")}));
    sheet = PaymentSheet::current();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->amount() == QStringLiteral("¥1.05"); }));
    EXPECT_EQ(sheet->subject(), QStringLiteral("充值"));
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(payServer.lastRequest().query)).queryItemValue(QStringLiteral("prepayid")),
              QStringLiteral("wx9"));
    testsupport::Screenshots::save(&host, QStringLiteral("payment_sheet_wechat"));
    // Escape on the WeChatPay sheet yields errCode -2, the same as the cancel button.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    Recorder delegate;
    WeChatPay::handleOpenUrl(opened.first(), &delegate);
    ASSERT_EQ(delegate.responses.size(), 1);
    EXPECT_EQ(delegate.responses.first().errCode, -2);
    Config::shared().reload();
}
