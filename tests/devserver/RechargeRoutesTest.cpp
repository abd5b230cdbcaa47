// Recharges on the operator's side: a prepay is a pending recharge; only the payment app's notice credits
// it, once; the records list what was paid.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "http/Envelope.h"
#include "parking/StaffRoutes.h"
#include "support/DevLedger.h"

#include "platform/ProviderProof.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// Every helper and test acts as this one user. The tests compare its balance with what it was when
// they began, and they expect its recharge list to start empty.
const QString kUser = DemoData::kUser;

// The fixture logs in once per test and keeps the token. pay, balanceFen and records act as the
// logged-in user; the two notice helpers post as the payment app does, without the user's token.
class RechargeRoutesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = login(kUser, DemoData::kPassword);
        // An ASSERT in SetUp ends the test before its body, so no test runs with an empty token.
        ASSERT_FALSE(token.isEmpty());
    }

    // A payment-server call: the whole answer, no envelope expected.
    QJsonObject pay(const char* path, const QJsonObject& body)
    {
        // The body goes out as compact JSON under the user's token headers. The reply is parsed
        // whole, and the tests tell a success by the absence of resultCode rather than by an
        // envelope.
        const auto result =
            client->Post(path, xToken(kUser, token), QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
        return parse(result);
    }
    qint64 balanceFen()
    {
        const QJsonObject answer =
            get("/overage/detail_money", {{"userCode", kUser.toStdString()}}, xToken(kUser, token));
        // The route answers yuan as text, which is multiplied by 100 and rounded to the nearest
        // fen. So "12.34", whose double product may fall just under 1234, still gives 1234 rather
        // than 1233.
        return qRound64(answer[QStringLiteral("data")][QStringLiteral("overageprice")].toString().toDouble() * 100);
    }
    QJsonArray records(int page = 0, int length = 20)
    {
        // start is a page index, not a row offset: with three records, start 1 and length 2 gives
        // the one record on the second page.
        const QJsonObject answer = get("/blc_recharge/pagination",
                                       {{"usercode", kUser.toStdString()},
                                        {"draw", "0"},
                                        {"start", std::to_string(page)},
                                        {"length", std::to_string(length)}},
                                       xToken(kUser, token));
        EXPECT_SUCCESS(answer);
        // EXPECT_SUCCESS does not stop the test, so a refused listing still returns here, and a
        // missing aaData gives an empty array.
        return answer[QStringLiteral("data")][QStringLiteral("aaData")].toArray();
    }
    // The Alipay notice as the payment app sends it, signed with the provider's key (by default the server's
    // own); the server's word.
    std::string alipayNotice(const QJsonObject& order, const QString& amount = {}, std::optional<QString> sign = {})
    {
        // The proof covers these three fields. total_fee is the order's own unless amount is
        // given, which lets a test post a notice for another sum on the same order.
        const platform::ProviderProof::Fields fields = {
            {QStringLiteral("out_trade_no"), order[QStringLiteral("out_trade_no")].toString()},
            {QStringLiteral("total_fee"), amount.isEmpty() ? order[QStringLiteral("total_fee")].toString() : amount},
            {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")}};
        // value_or signs with the server's provider key only when no sign is passed. An explicitly
        // passed QString() is an engaged optional, so it sends an empty sign instead of the real
        // one.
        httplib::Params form{
            {"sign",
             sign.value_or(platform::ProviderProof::sign(fields, server.providerKey().toUtf8())).toStdString()}};
        // The fields go into the form beside sign, so the route receives exactly the values that
        // were signed.
        for (const auto& [name, value] : fields)
            form.emplace(name.toStdString(), value.toStdString());
        // A form post without token headers, as the payment app's notice carries no user session.
        const auto result = client->Post("/xq-alipay/alipay/notify", form);
        // No response yields an empty body, which matches neither "success" nor "fail".
        return result ? result->body : std::string();
    }
    // The WeChat notice is JSON rather than a form, and its proof covers only prepayid and
    // result_code. sign follows the same optional rule as in alipayNotice.
    QString wechatNotice(const QString& prepayId, std::optional<QString> sign = {})
    {
        const platform::ProviderProof::Fields fields = {{QStringLiteral("prepayid"), prepayId},
                                                        {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}};
        QJsonObject notice{
            {"sign", sign.value_or(platform::ProviderProof::sign(fields, server.providerKey().toUtf8()))}};
        for (const auto& [name, value] : fields)
            notice.insert(name, value);
        const auto result =
            client->Post("/xq-wx/wx/notify", QJsonDocument(notice).toJson().toStdString(), "application/json");
        // The route's verdict is its return_code, which the tests expect to be "SUCCESS" or
        // "FAIL".
        return parse(result)[QStringLiteral("return_code")].toString();
    }

    // Set once in SetUp and sent with every user-side request; the notice helpers do not use it.
    QString token;
};

} // namespace

TEST_F(RechargeRoutesTest, AlipayPrepayCreditsOnlyItsNoticeAndOnlyOnce)
{
    // Read first, as the user may already hold a balance; every balance check below is relative to
    // it.
    const qint64 before = balanceFen();
    // Alipay takes totalFee in yuan with two decimals: "50.00" is 5000 fen.
    const QJsonObject answer = pay("/xq-alipay/alipay/prepay", {{"userCode", kUser}, {"totalFee", "50.00"}});
    // A successful prepay answer has no resultCode; the order sits under data.
    EXPECT_FALSE(answer.contains(QStringLiteral("resultCode")));
    const QJsonObject order = answer[QStringLiteral("data")].toObject();
    // Each order field must come as a string. A missing one or a number fails here, named by its
    // key.
    for (const char* key : {"partner", "seller_id", "out_trade_no", "subject", "body", "total_fee", "notify_url",
                            "service", "payment_type", "_input_charset", "it_b_pay", "show_url", "sign", "sign_type"})
        EXPECT_TRUE(order[QLatin1String(key)].isString()) << key;
    EXPECT_EQ(order[QStringLiteral("total_fee")].toString(), QStringLiteral("50.00"));
    // The order tells the provider where to send its notice, and that must be the route
    // alipayNotice posts to.
    EXPECT_TRUE(order[QStringLiteral("notify_url")].toString().endsWith(QStringLiteral("/xq-alipay/alipay/notify")));

    // Never paid: nothing changes.
    EXPECT_EQ(balanceFen(), before);
    // A prepay alone makes no record: records lists only recharges that a notice has credited.
    EXPECT_TRUE(records().isEmpty());

    // A notice with another amount is refused.
    EXPECT_EQ(alipayNotice(order, QStringLiteral("5000.00")), "fail");
    // "5000.00" is the order's sum in fen written as yuan. Refusing it shows that the notice's
    // total_fee is compared with the order's 50.00 as yuan.
    EXPECT_EQ(balanceFen(), before);

    EXPECT_EQ(alipayNotice(order), "success");
    // 50.00 yuan is credited as 5000 fen.
    EXPECT_EQ(balanceFen(), before + 5000);
    EXPECT_EQ(alipayNotice(order), "success") << "a repeated notice is acknowledged";
    EXPECT_EQ(balanceFen(), before + 5000) << "and changes nothing more";

    const QJsonArray listed = records();
    // Two successful notices, one record.
    ASSERT_EQ(listed.size(), 1);
    const QJsonObject record = listed.first().toObject();
    // The record's code is the order's out_trade_no, which ties it to the prepay it credits.
    EXPECT_EQ(record[QStringLiteral("rechargcode")].toString(), order[QStringLiteral("out_trade_no")].toString());
    // The price comes back as yuan text with two decimals, not as fen.
    EXPECT_EQ(record[QStringLiteral("rechargeprice")].toString(), QStringLiteral("50.00"));
    EXPECT_FALSE(record[QStringLiteral("rechargetime")].toString().isEmpty());
}

TEST_F(RechargeRoutesTest, WeChatPrepayInFenCreditsOnceAndUnknownPrepaysNothing)
{
    const qint64 before = balanceFen();
    // WeChat takes totalFee in whole fen: "105" is 1.05 yuan.
    const QJsonObject paid = pay("/xq-wx/wx/app/prepay", {{"userCode", kUser}, {"totalFee", "105"}});
    const QJsonObject request = paid[QStringLiteral("data")].toObject();
    // The app needs each of these to open the payment, so each must be present and non-empty.
    for (const char* key : {"partnerid", "prepayid", "noncestr", "timestamp", "package", "sign"})
        EXPECT_FALSE(request[QLatin1String(key)].toString().isEmpty()) << key;
    // A second prepay that is cancelled in the app: never told, never credited.
    const QJsonObject cancelled = pay("/xq-wx/wx/app/prepay", {{"userCode", kUser}, {"totalFee", "300"}});
    // Distinct prepay ids let a notice credit one order without the other. The cancelled 300 fen
    // must never reach the balance.
    ASSERT_NE(cancelled[QStringLiteral("data")][QStringLiteral("prepayid")], request[QStringLiteral("prepayid")]);

    EXPECT_EQ(wechatNotice(request[QStringLiteral("prepayid")].toString()), QStringLiteral("SUCCESS"));
    // The repeated notice is still acknowledged, as for Alipay.
    EXPECT_EQ(wechatNotice(request[QStringLiteral("prepayid")].toString()), QStringLiteral("SUCCESS"));
    // A prepay id the server never issued is refused.
    EXPECT_EQ(wechatNotice(QStringLiteral("wx-unknown")), QStringLiteral("FAIL"));
    // Only the first prepay's 105 fen is added: neither the repeat nor the cancelled 300 fen
    // counts.
    EXPECT_EQ(balanceFen(), before + 105);
    const QJsonArray listed = records();
    ASSERT_EQ(listed.size(), 1);
    // 105 fen is listed as "1.05" yuan.
    EXPECT_EQ(listed.first()[QStringLiteral("rechargeprice")].toString(), QStringLiteral("1.05"));
}

TEST_F(RechargeRoutesTest, PrepaysCheckAmountUserAndToken)
{
    // Each row is a fee its route refuses. For Alipay: zero, one fen over the ceiling, a grouped
    // amount and three decimals. For WeChat: zero, a fraction, one over the ceiling and a
    // negative. The two ceilings, 10000.00 yuan and 1000000 fen, are both 10000 yuan; the first is
    // accepted below and the second in NoticesWithoutTheProvidersProofCreditNothing.
    const struct
    {
        const char* path;
        const char* fee;
    } refused[] = {{"/xq-alipay/alipay/prepay", "0.00"},  {"/xq-alipay/alipay/prepay", "10000.01"},
                   {"/xq-alipay/alipay/prepay", "1,000"}, {"/xq-alipay/alipay/prepay", "0.001"},
                   {"/xq-wx/wx/app/prepay", "0"},         {"/xq-wx/wx/app/prepay", "1.05"},
                   {"/xq-wx/wx/app/prepay", "1000001"},   {"/xq-wx/wx/app/prepay", "-5"}};
    for (const auto& row : refused)
        EXPECT_REFUSED(pay(row.path, {{"userCode", kUser}, {"totalFee", QString::fromLatin1(row.fee)}})) << row.fee;
    // The ceiling itself is accepted, so 10000.01 is refused only for its one fen over.
    EXPECT_FALSE(pay("/xq-alipay/alipay/prepay", {{"userCode", kUser}, {"totalFee", "10000.00"}})
                     .contains(QStringLiteral("resultCode")));
    // No token headers, and a userCode other than kUser: the answer must be a token failure.
    const auto foreign = client->Post("/xq-alipay/alipay/prepay",
                                      "{\"userCode\":\"13900000000\",\"totalFee\":\"5.00\"}", "application/json");
    EXPECT_TOKEN_FAILURE(parse(foreign));
}

TEST_F(RechargeRoutesTest, RecordsComePageByPageNewestFirst)
{
    // Three recharges of 1.00, 2.00 and 3.00 yuan, each credited before the next. ASSERT stops the
    // test if a notice is refused, since the paging below counts on all three.
    for (const char* fen : {"100", "200", "300"}) {
        const QJsonObject answer =
            pay("/xq-wx/wx/app/prepay", {{"userCode", kUser}, {"totalFee", QString::fromLatin1(fen)}});
        ASSERT_EQ(wechatNotice(answer[QStringLiteral("data")][QStringLiteral("prepayid")].toString()),
                  QStringLiteral("SUCCESS"));
    }
    // The same query that records(0, 2) makes, asked directly so the total can be read beside the
    // rows.
    const QJsonObject first =
        get("/blc_recharge/pagination",
            {{"usercode", kUser.toStdString()}, {"draw", "0"}, {"start", "0"}, {"length", "2"}}, xToken(kUser, token));
    // iTotalRecords counts all three records, though the page holds only two.
    EXPECT_EQ(first[QStringLiteral("data")][QStringLiteral("iTotalRecords")].toInt(), 3);
    const QJsonArray page0 = records(0, 2);
    // Page index 1 of length 2 holds only the third record.
    const QJsonArray page1 = records(1, 2);
    ASSERT_EQ(page0.size(), 2);
    ASSERT_EQ(page1.size(), 1);
    // Newest first: the last recharge, 3.00, heads page 0, and the first, 1.00, is alone on page
    // 1.
    EXPECT_EQ(page0.at(0)[QStringLiteral("rechargeprice")].toString(), QStringLiteral("3.00"));
    EXPECT_EQ(page1.at(0)[QStringLiteral("rechargeprice")].toString(), QStringLiteral("1.00"));
    // The same query without token headers is refused.
    EXPECT_TOKEN_FAILURE(get("/blc_recharge/pagination",
                             {{"usercode", kUser.toStdString()}, {"draw", "0"}, {"start", "0"}, {"length", "2"}}));
}

TEST_F(RechargeRoutesTest, NoticesWithoutTheProvidersProofCreditNothing)
{
    const qint64 before = balanceFen();
    // The two ceilings, 10000.00 yuan and 1000000 fen, are 1000000 fen each, so both credits
    // together add 2000000 fen.
    const QJsonObject alipay =
        pay("/xq-alipay/alipay/prepay", {{"userCode", kUser}, {"totalFee", "10000.00"}})[QStringLiteral("data")]
            .toObject();
    const QString prepayId =
        pay("/xq-wx/wx/app/prepay",
            {{"userCode", kUser}, {"totalFee", "1000000"}})[QStringLiteral("data")][QStringLiteral("prepayid")]
            .toString();
    // An empty id would let the forged WeChat notices below be refused for the wrong reason.
    ASSERT_FALSE(prepayId.isEmpty());
    // The other key below is also 64 bytes, so no refusal can come from a key of the wrong size.
    ASSERT_EQ(server.providerKey().size(), 64);
    // The very fields the real proof covers, rebuilt here so they can be signed with another key.
    const platform::ProviderProof::Fields alipayFields = {
        {QStringLiteral("out_trade_no"), alipay[QStringLiteral("out_trade_no")].toString()},
        {QStringLiteral("total_fee"), QStringLiteral("10000.00")},
        {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")}};
    const platform::ProviderProof::Fields wechatFields = {{QStringLiteral("prepayid"), prepayId},
                                                          {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}};
    // What an intruder can make: no proof, a guess, the prepay's own sign, a proof with a key of his own, and
    // the provider's proof of another notice.
    const QByteArray ownKey(64, 'a');
    // A real proof made with the provider's key, but over a notice with other fields, so only the
    // fields fail to match.
    const QString otherNotice = platform::ProviderProof::sign({{QStringLiteral("prepayid"), QStringLiteral("wx1")}},
                                                              server.providerKey().toUtf8());
    // The Alipay list also tries the order's own sign, which the app received with the prepay; it
    // must not pass as the provider's proof of payment.
    for (const QString& forged : {QString(), QString(64, u'0'), alipay[QStringLiteral("sign")].toString(),
                                  platform::ProviderProof::sign(alipayFields, ownKey), otherNotice}) {
        EXPECT_EQ(alipayNotice(alipay, {}, forged), "fail") << forged.toStdString();
    }
    // The same forgeries as for Alipay, less the order's sign, which a WeChat notice has no
    // counterpart of here.
    for (const QString& forged :
         {QString(), QString(64, u'0'), platform::ProviderProof::sign(wechatFields, ownKey), otherNotice}) {
        EXPECT_EQ(wechatNotice(prepayId, forged), QStringLiteral("FAIL")) << forged.toStdString();
    }
    // The bare notice of old, as anyone can post it.
    client->Post("/xq-alipay/alipay/notify", httplib::Params{{"out_trade_no", alipayFields[0].second.toStdString()},
                                                             {"total_fee", "10000.00"},
                                                             {"trade_status", "TRADE_SUCCESS"}});
    EXPECT_EQ(balanceFen(), before);
    EXPECT_TRUE(records().isEmpty());
    // The ledger reads the store directly, so a change that no route shows would still be seen.
    const testsupport::DevLedger ledger(server.databasePath());
    // Every recharge row made above still has status 0 after all the refused notices.
    EXPECT_EQ(ledger.number(QStringLiteral("SELECT COUNT(*) FROM recharges WHERE status != 0")), 0);

    // The provider's proof credits each once.
    EXPECT_EQ(alipayNotice(alipay), "success");
    EXPECT_EQ(wechatNotice(prepayId), QStringLiteral("SUCCESS"));
    // The real proofs credit both orders: 1000000 fen each.
    EXPECT_EQ(balanceFen(), before + 2000000);
}

// Every route that takes an amount reads it in one strict form: a trailing line end, a space, a sign or a byte
// order mark around an amount that would otherwise read is refused as a malformed parameter and changes
// nothing; so is a JSON number or true/false where the app sends the amount as text.
TEST_F(RechargeRoutesTest, EveryAmountOfEveryRouteIsReadStrictly)
{
    // Reads the user's balance and recharge rows straight from the store, apart from any route.
    testsupport::DevLedger ledger(server.databasePath());
    // Sent to each route that spends balance.
    const QString payPassword = QStringLiteral("135790");
    // A 1.05-yuan order that the Alipay notice route's checks refer to; the route's good notice
    // later credits it.
    const QJsonObject pendingAlipay =
        pay("/xq-alipay/alipay/prepay", {{"userCode", kUser}, {"totalFee", "1.05"}})[QStringLiteral("data")].toObject();
    // Without this order, every notice would fail and the notice route would show nothing about
    // its reading.
    ASSERT_FALSE(pendingAlipay.isEmpty());
    // Whether the amount got past the reading of the parameters (the route may still refuse it).
    const auto read = [](const QJsonObject& answer) {
        // True unless the answer is kBadParams. A route may refuse for another cause and still
        // have read the amount.
        return answer.value(QStringLiteral("resultCode")).toString() != QLatin1String(Envelope::kBadParams);
    };

    // One route that takes an amount, together with the request it sends around it.
    struct Route
    {
        const char* name;
        QString good; // read; each malformed form is made from it
        // Sends one amount in an otherwise proper request and says whether the amount was read.
        std::function<bool(const QJsonValue&)> takes;
        bool json = true; // a JSON body, where an amount could come as a number or true/false
    };
    const Route routes[] = {
        {"password-free limit in whole yuan", QStringLiteral("100"),
         [&](const QJsonValue& amount) {
             // freeMoney carries the amount; its good form is whole yuan.
             return read(post("/overage/custom_no_pay",
                              {{"userCode", kUser}, {"payPsw", payPassword}, {"freeMoney", amount}},
                              xToken(kUser, token)));
         }},
        {"WeChat prepay in whole fen", QStringLiteral("105"),
         [&](const QJsonValue& amount) {
             // The same fen form that WeChatPrepayInFenCreditsOnceAndUnknownPrepaysNothing pays
             // with.
             return read(pay("/xq-wx/wx/app/prepay", {{"userCode", kUser}, {"totalFee", amount}}));
         }},
        {"Alipay prepay in yuan", QStringLiteral("1.05"),
         [&](const QJsonValue& amount) {
             return read(pay("/xq-alipay/alipay/prepay", {{"userCode", kUser}, {"totalFee", amount}}));
         }},
        {"Alipay notice", QStringLiteral("1.05"),
         [&](const QJsonValue& amount) { return alipayNotice(pendingAlipay, amount.toString()) == "success"; }, false},
        {"pre-buy", QStringLiteral("5.00"),
         [&](const QJsonValue& amount) {
             // The amount goes in both actualprice and applyprice, so the malformed form reaches
             // both.
             return read(post("/prepay/prebuy",
                              {{"plate", "澜A12345"},
                               {"phonenumber", kUser},
                               {"berthcode", "100101"},
                               {"actualprice", amount},
                               {"applyactualduration", "60"},
                               {"applyprice", amount},
                               {"prebuyLeaveTime", "2020-01-01 01:00:00"},
                               {"startCharge", "2020-01-01 00:00:00"},
                               {"payPsw", payPassword},
                               {"paysource", "0"}},
                              xToken(kUser, token)));
         }},
        {"renewal", QStringLiteral("5.00"),
         [&](const QJsonValue& amount) {
             // The route may turn the renewal down for its order; only a kBadParams answer counts
             // as the amount not read.
             return read(post("/prepay/renew",
                              {{"tradeOrderCode", "CL2026121200000999"},
                               {"recordId", "999"},
                               {"phonenumber", kUser},
                               {"actualprice", amount},
                               {"applyactualduration", "60"},
                               {"applyprice", amount},
                               {"renewLeaveTime", "2020-01-01 01:00:00"},
                               {"payPsw", payPassword},
                               {"paysource", "0"}},
                              xToken(kUser, token)));
         }},
        {"arrears in grouped yuan", QStringLiteral("1,000.00"),
         [&](const QJsonValue& amount) {
             // This route's good form is grouped, "1,000.00", so its reading accepts the comma
             // that the prepay routes refuse.
             return read(post("/payment/arrearpayment",
                              {{"userphone", kUser},
                               {"usercode", kUser},
                               {"arresrstype", "1"},
                               {"type", "1"},
                               {"arrearsorderids", "999"},
                               {"price", amount},
                               {"paypassword", payPassword}},
                              xToken(kUser, token)));
         }},
        {"staff credit", QStringLiteral("1.00"),
         [&](const QJsonValue& amount) {
             // Staff credit sits under the staff prefix and is authorised by the staff headers,
             // not the user's token.
             const std::string path = std::string(StaffRoutes::kPrefix) + "/ledger/credit";
             const QJsonObject body{{"userCode", kUser}, {"amount", amount}};
             return read(parse(client->Post(path, server.staffHeaders(), QJsonDocument(body).toJson().toStdString(),
                                            "application/json")));
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const QString good = route.good;
        // Taken per route, after the previous route's good request, which may itself have moved
        // the balance.
        const qint64 balance = ledger.balanceFen(kUser);
        QList<QJsonValue> malformed;
        // Ten texts built around the good one: line ends, a space before or after, a leading plus,
        // a trailing NUL, an ideographic space, and a byte order mark at either end.
        for (const QString& text :
             {good + u'\n', good + QStringLiteral("\r\n"), good + u' ', u' ' + good, u'\n' + good, u'+' + good,
              good + QChar(0), good + QStringLiteral("\u3000"), QChar(0xFEFF) + good, good + QChar(0xFEFF)})
            malformed.append(text);
        // The amount's value as a number (1,000.00 as 1000), a number that reads as the text would, and a
        // flag, which the text of a value makes "1".
        if (route.json) {
            // The comma is removed first, so "1,000.00" gives 1000, "1.00" gives 1 and "105" gives
            // 105.
            malformed.append(QString(good).remove(u',').toDouble());
            malformed.append(QJsonValue(1.05));
            // A JSON true, sent where the app would send text.
            malformed.append(QJsonValue(true));
        }
        for (const QJsonValue& amount : malformed)
            EXPECT_FALSE(route.takes(amount)) << QJsonDocument(QJsonObject{{"amount", amount}}).toJson().constData();
        // None of the malformed forms credited or spent anything, the Alipay notice included.
        EXPECT_EQ(ledger.balanceFen(kUser), balance);
        // The unchanged good text is read, so the refusals above came from the form of the amount
        // alone.
        EXPECT_TRUE(route.takes(good)) << "the same request with the amount as it should be";
    }
    // Malformed prepays left no rows, and the Alipay notice credits pendingAlipay's row rather
    // than adding one.
    EXPECT_EQ(ledger.number(QStringLiteral("SELECT COUNT(*) FROM recharges WHERE usercode = '%1'").arg(kUser)), 3)
        << "the two good prepays and the first";
}
