// Paying arrears and renewing a running stay on the operator's side: each paid once, every refusal with
// the balance and the orders unchanged. The stays are on 文化街 (CL0003), charged at every hour of the day
// (first hour 6, then 4), with the server's clock at 10:00.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "money/ArrearsRoutes.h"
#include "money/Ledger.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kUser = DemoData::kUser;
const QString kPayPassword = QStringLiteral("135790");

QString timeText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, platform::Clock::timeZone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 secsOf(const QString& text)
{
    return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), platform::Clock::timeZone())
        .toSecsSinceEpoch();
}

QString message(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("resultMsg")).toString();
}

QJsonObject data(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("data")).toObject();
}

class ArrearsRoutesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        DevServerTest::SetUp();
        token = login(kUser, DemoData::kPassword);
        ASSERT_FALSE(token.isEmpty());
        now = server.now().toSecsSinceEpoch();
    }

    QJsonObject pay(const char* method, const QJsonObject& body) { return post(method, body, xToken(kUser, token)); }
    QJsonObject staff(const char* path, const QJsonObject& body)
    {
        return parse(client->Post(path, server.staffHeaders(),
                                  QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                  "application/json"));
    }

    // A post-paid stay on the berth that ends leftAfter seconds from now: its order id.
    QString arrearsOn(const QString& berth, qint64 leftAfter)
    {
        const QJsonObject started =
            pay("/post/pay", {{"phoneNumber", kUser}, {"plate", "澜A12345"}, {"berthCode", berth}});
        EXPECT_SUCCESS(started);
        EXPECT_SUCCESS(staff("/dev/berth/leave", {{"berthCode", berth}, {"leaveTime", timeText(now + leftAfter)}}));
        return data(started).value(QStringLiteral("recordid")).toString();
    }
    QJsonObject record(const QString& id) { return data(staff("/dev/order/record", {{"recordId", id}})); }
    QJsonObject payArrears(const QJsonValue& ids, const QString& price, const QString& password,
                           const QString& kind = QStringLiteral("1"))
    {
        return pay("/payment/arrearpayment", {{"userphone", kUser},
                                              {"usercode", kUser},
                                              {"arresrstype", kind},
                                              {"type", "1"},
                                              {"arrearsorderids", ids},
                                              {"price", price},
                                              {"paypassword", password}});
    }
    // Two hours bought on 100301, whose car came in at entry: 6 + 4.
    QJsonObject prebuyTwoHours(qint64 entry)
    {
        return pay("/prepay/prebuy", {{"plate", "澜A12345"},
                                      {"phonenumber", kUser},
                                      {"berthcode", "100301"},
                                      {"actualprice", "10.00"},
                                      {"applyactualduration", "120"},
                                      {"applyprice", "10.00"},
                                      {"prebuyLeaveTime", timeText(entry + 7200)},
                                      {"startCharge", timeText(entry)},
                                      {"payPsw", kPayPassword},
                                      {"paysource", "0"},
                                      {"isFreePsw", "1"}});
    }
    QJsonObject renew(const QJsonObject& order, const QString& leaveTime, const QString& amount,
                      const QString& password = kPayPassword, int hours = 1)
    {
        return pay("/prepay/renew", {{"tradeOrderCode", order.value(QStringLiteral("ocode"))},
                                     {"recordId", order.value(QStringLiteral("recordid"))},
                                     {"phonenumber", kUser},
                                     {"actualprice", amount},
                                     {"applyactualduration", QString::number(hours * 60)},
                                     {"applyprice", amount},
                                     {"renewLeaveTime", leaveTime},
                                     {"payPsw", password},
                                     {"paysource", "0"},
                                     {"isFreePsw", "1"}});
    }
    qint64 balance()
    {
        const QString text =
            data(get("/overage/detail_money", {{"userCode", kUser.toStdString()}}, xToken(kUser, token)))
                .value(QStringLiteral("overageprice"))
                .toString();
        return qRound64(text.toDouble() * 100);
    }
    QString paidUntil(const QString& berth)
    {
        return data(get("/charge_rules/berth_price", {{"berthCode", berth.toStdString()}, {"buyStatus", "1"}}))
            .value(QStringLiteral("preEndTime"))
            .toString();
    }

    QString token;
    qint64 now = 0;
};

} // namespace

TEST_F(ArrearsRoutesTest, ArrearsArePaidOnceInOneTransaction)
{
    const QString first = arrearsOn(QStringLiteral("100302"), 2 * 3600 - 60);  // 2 hours: 10.00
    const QString second = arrearsOn(QStringLiteral("100304"), 3 * 3600 - 60); // 3 hours: 14.00
    ASSERT_EQ(record(first).value(QStringLiteral("arrearprice")).toString(), QStringLiteral("10.00"));
    ASSERT_EQ(record(second).value(QStringLiteral("arrearprice")).toString(), QStringLiteral("14.00"));
    const QString both = first + QLatin1Char(',') + second;
    const qint64 before = balance();

    struct Refusal
    {
        const char* name;
        QJsonValue ids;
        QString price;
        QString password;
        const char* message;
        QString kind = QStringLiteral("1");
    };
    const Refusal refusals[] = {
        {"a price below the sum", both, "23.99", kPayPassword, "支付金额与欠费金额不符"},
        {"a price above the sum", both, "24.01", kPayPassword, "支付金额与欠费金额不符"},
        {"one order's price for two", both, "10.00", kPayPassword, "支付金额与欠费金额不符"},
        {"a price not in the grouped form", both, "24", kPayPassword, "请求参数错误"},
        {"an unknown id", first + QStringLiteral(",99999"), "24.00", kPayPassword, "欠费订单不存在"},
        {"an id twice", first + QLatin1Char(',') + first, "20.00", kPayPassword, "请求参数错误"},
        {"ids not numbers", QStringLiteral("1;2"), "24.00", kPayPassword, "请求参数错误"},
        {"no password over the free limit", both, "24.00", "", "请输入支付密码"},
        {"a wrong password", both, "24.00", "000000", "支付密码错误"},
        {"an unknown payment form", both, "24.00", kPayPassword, "请求参数错误", "2"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const QJsonObject answer = payArrears(r.ids, r.price, r.password, r.kind);
        EXPECT_REFUSED(answer);
        EXPECT_EQ(message(answer), QString::fromUtf8(r.message));
        EXPECT_EQ(balance(), before);
        EXPECT_EQ(record(first).value(QStringLiteral("orderstatus")).toInt(), 4);
    }

    // The id as a number, as the lists deliver it: one order under the free limit, no password.
    EXPECT_SUCCESS(payArrears(first.toLongLong(), QStringLiteral("10.00"), QString()));
    EXPECT_EQ(balance(), before - 1000);
    EXPECT_EQ(record(first).value(QStringLiteral("orderstatus")).toInt(), 5);
    EXPECT_EQ(record(first).value(QStringLiteral("arrearprice")).toString(), QStringLiteral("0.00"));

    // Paid ones stay paid: alone or with an unpaid one, nothing more is taken.
    for (const QJsonValue& ids : {QJsonValue(first), QJsonValue(both)}) {
        const QJsonObject again =
            payArrears(ids, ids == QJsonValue(first) ? QStringLiteral("10.00") : QStringLiteral("24.00"), kPayPassword);
        EXPECT_EQ(message(again), QStringLiteral("该欠费订单已支付"));
        EXPECT_EQ(balance(), before - 1000);
        EXPECT_EQ(record(second).value(QStringLiteral("orderstatus")).toInt(), 4);
    }
    EXPECT_SUCCESS(payArrears(second, QStringLiteral("14.00"), kPayPassword));
    EXPECT_EQ(balance(), before - 2400);
}

TEST_F(ArrearsRoutesTest, ArrearsBeyondTheBalanceAreRefusedWhole)
{
    const QString first = arrearsOn(QStringLiteral("100302"), 13 * 3600 - 60);  // 6 + 12 × 4 = 54.00
    const QString second = arrearsOn(QStringLiteral("100304"), 10 * 3600 - 60); // 6 + 9 × 4 = 42.00
    const qint64 before = balance();
    ASSERT_EQ(before, 8850);
    const QJsonObject answer = payArrears(first + QLatin1Char(',') + second, QStringLiteral("96.00"), kPayPassword);
    EXPECT_EQ(message(answer), QStringLiteral("余额不足"));
    // The first order's debit went back with the second's refusal.
    EXPECT_EQ(balance(), before);
    EXPECT_EQ(record(first).value(QStringLiteral("orderstatus")).toInt(), 4);
}

// A proxy payment tells a wrong number ("欠费订单不存在") from the owner's ("支付金额与欠费金额不符") before any
// password, so it is a search as well and counts against the same turns as the searches.
TEST_F(ArrearsRoutesTest, ProxyPaymentsCountAsArrearsSearches)
{
    const QString order = arrearsOn(QStringLiteral("100302"), 2 * 3600 - 60);
    const QString stranger = QStringLiteral("13900005555");
    const httplib::Headers strangerToken = xToken(stranger, registerUser(stranger, QStringLiteral("abc123")));
    const auto probe = [&](const QString& owner) {
        return post("/payment/arrearpayment",
                    {{"userphone", stranger},
                     {"usercode", owner},
                     {"arresrstype", "0"},
                     {"type", "1"},
                     {"arrearsorderids", order},
                     {"price", "0.01"},
                     {"paypassword", ""}},
                    strangerToken);
    };
    const auto search = [&](const httplib::Headers& headers) {
        return get("/traarrears/recordlist",
                   {{"usercode", kUser.toStdString()}, {"draw", "0"}, {"start", "0"}, {"length", "10"}}, headers);
    };
    const qint64 before = balance();

    QJsonObject refused;
    int answered = 0;
    for (; answered < 300; ++answered) {
        const QJsonObject answer = probe(answered % 2 ? kUser : QStringLiteral("13900009999"));
        if (message(answer) == QStringLiteral("查询过于频繁，请稍后再试")) {
            refused = answer;
            break;
        }
        EXPECT_EQ(message(answer),
                  answered % 2 ? QStringLiteral("支付金额与欠费金额不符") : QStringLiteral("欠费订单不存在"));
    }
    EXPECT_LT(answered, 300) << "a probe every few milliseconds was never refused";
    EXPECT_GE(answered, 20) << "a person's payments were refused";
    EXPECT_REFUSED(refused);
    // One allowance for both: the prober cannot go on searching instead (one turn may have come back since).
    int searched = 0;
    while (searched < 5 && isSuccess(search(strangerToken)))
        ++searched;
    EXPECT_LE(searched, 1);
    // The owner is not held back, neither in his searches nor in paying his own.
    EXPECT_SUCCESS(search(xToken(kUser, token)));
    EXPECT_SUCCESS(payArrears(order, QStringLiteral("10.00"), kPayPassword));
    EXPECT_EQ(balance(), before - 1000);
}

TEST_F(ArrearsRoutesTest, RenewalPaysTheTariffOfTheHoursGainedOnceAndOnlyForARunningPreBuy)
{
    // The car on 100301 came in at 09:00; two hours bought cost 6 + 4.
    const QString entered = data(get("/charge_rules/berth_price", {{"berthCode", "100301"}, {"buyStatus", "0"}}))
                                .value(QStringLiteral("inBerthTime"))
                                .toString();
    const qint64 entry = now - now % 60 - 3600;
    ASSERT_EQ(entered, timeText(entry));
    const QJsonObject bought = prebuyTwoHours(entry);
    ASSERT_TRUE(isSuccess(bought));
    const QJsonObject order = data(bought);
    ASSERT_EQ(paidUntil(QStringLiteral("100301")), timeText(entry + 7200));
    const qint64 before = balance();

    struct Refusal
    {
        const char* name;
        QJsonObject order;
        QString leaveTime;
        QString amount;
        QString password;
        int hours;
        const char* message;
    };
    QJsonObject otherCode = order;
    otherCode.insert(QStringLiteral("ocode"), QStringLiteral("CL000"));
    // Three hours cost 6 + 4 + 4: one more costs 4.00.
    const QString nextHour = timeText(entry + 3 * 3600);
    const Refusal refusals[] = {
        {"a leave time not after the paid one", order, timeText(entry + 7200), "4.00", kPayPassword, 1,
         "续费离开时间有误"},
        {"a leave time two hours on for one hour", order, timeText(entry + 4 * 3600), "4.00", kPayPassword, 1,
         "续费离开时间有误"},
        {"one fen under the price", order, nextHour, "3.99", kPayPassword, 1, "支付金额与应付金额不符"},
        {"one fen over the price", order, nextHour, "4.01", kPayPassword, 1, "支付金额与应付金额不符"},
        {"nothing for the hour", order, nextHour, "0.00", kPayPassword, 1, "支付金额与应付金额不符"},
        // Paid until 11:00: twelve more hours end at 23:00, thirteen past the end of the day.
        {"hours past the end of the day", order, timeText(entry + 15 * 3600), "52.00", kPayPassword, 13,
         "续费时长超出可选范围"},
        {"another order code", otherCode, nextHour, "4.00", kPayPassword, 1, "订单不存在"},
        {"a wrong password", order, nextHour, "4.00", "111111", 1, "支付密码错误"},
        {"an amount without two decimals", order, nextHour, "4", kPayPassword, 1, "请求参数错误"},
        {"an amount with a line end", order, nextHour, "4.00\n", kPayPassword, 1, "请求参数错误"},
        {"no leave time", order, "", "4.00", kPayPassword, 1, "请求参数错误"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const QJsonObject answer = renew(r.order, r.leaveTime, r.amount, r.password, r.hours);
        EXPECT_REFUSED(answer);
        EXPECT_EQ(message(answer), QString::fromUtf8(r.message));
        EXPECT_EQ(balance(), before);
        EXPECT_EQ(paidUntil(QStringLiteral("100301")), timeText(entry + 7200));
    }

    const QJsonObject renewed = renew(order, nextHour, QStringLiteral("4.00"));
    EXPECT_SUCCESS(renewed);
    EXPECT_EQ(data(renewed).value(QStringLiteral("preEndTime")).toString(), nextHour);
    // The answer is the order as it now stands.
    EXPECT_EQ(data(renewed).value(QStringLiteral("applyactualduration")).toInt(), 180);
    EXPECT_EQ(data(renewed).value(QStringLiteral("payableprice")).toString(), QStringLiteral("14.00"));
    EXPECT_EQ(balance(), before - 400);
    EXPECT_EQ(paidUntil(QStringLiteral("100301")), nextHour);
    const QJsonObject shown = record(order.value(QStringLiteral("recordid")).toString());
    EXPECT_EQ(shown.value(QStringLiteral("applyactualduration")).toInt(), 180);
    EXPECT_EQ(shown.value(QStringLiteral("payableprice")).toString(), QStringLiteral("14.00"));

    // The same renewal sent twice pays once; so does one priced from the order as it was before it (two
    // hours paid and two more: 18 − 10), which would buy the third hour again.
    EXPECT_EQ(message(renew(order, nextHour, QStringLiteral("4.00"))), QStringLiteral("续费离开时间有误"));
    EXPECT_EQ(message(renew(order, timeText(entry + 4 * 3600), QStringLiteral("8.00"), kPayPassword, 2)),
              QStringLiteral("续费离开时间有误"));
    EXPECT_EQ(balance(), before - 400);
    // Priced from what the server holds (three hours, 14.00 paid), the fourth hour costs 4.00.
    EXPECT_SUCCESS(renew(order, timeText(entry + 4 * 3600), QStringLiteral("4.00")));
    EXPECT_EQ(balance(), before - 800);

    // An ended stay, and a post-paid one, cannot be renewed.
    ASSERT_TRUE(isSuccess(staff("/dev/berth/leave", {{"berthCode", "100301"}, {"leaveTime", timeText(now + 600)}})));
    EXPECT_EQ(message(renew(order, timeText(entry + 5 * 3600), QStringLiteral("4.00"))),
              QStringLiteral("该订单已结束，不能续费"));
    const QJsonObject postPaid =
        data(pay("/post/pay", {{"phoneNumber", kUser}, {"plate", "澜A12345"}, {"berthCode", "100304"}}));
    EXPECT_EQ(message(renew(postPaid, timeText(now + 5 * 3600), QStringLiteral("4.00"))),
              QStringLiteral("该订单不能续费"));
    EXPECT_EQ(balance(), before - 800);
}

// On 中心广场 (CL0001) the free night runs on to 08:00: a car in at 05:00 with one hour bought is paid until
// 08:00, and one or two hours more add nothing. Those buy nothing and are refused; the third is taken.
TEST_F(ArrearsRoutesTest, RenewalHoursThatMoveThePaidUntilTimeNoLaterAreRefused)
{
    advanceClock(-4 * 3600);                        // 06:00, before the hours bought end
    const QString berth = QStringLiteral("100107"); // empty at start
    const qint64 entry = QDateTime(server.now().date(), QTime(5, 0), server.now().timeZone()).toSecsSinceEpoch();
    ASSERT_EQ(server.staff("/dev/berth/arrive", {{"berthCode", berth}, {"arriveTime", timeText(entry)}})
                  .value(QStringLiteral("inBerthTime"))
                  .toString(),
              timeText(entry));
    const QString eight = timeText(entry + 3 * 3600);
    const QJsonObject bought = pay("/prepay/prebuy", {{"plate", "澜A12345"},
                                                      {"phonenumber", kUser},
                                                      {"berthcode", berth},
                                                      {"actualprice", "0.00"},
                                                      {"applyactualduration", "60"},
                                                      {"applyprice", "0.00"},
                                                      {"prebuyLeaveTime", eight},
                                                      {"startCharge", timeText(entry)},
                                                      {"payPsw", ""},
                                                      {"paysource", "0"},
                                                      {"isFreePsw", "1"}});
    ASSERT_TRUE(isSuccess(bought));
    ASSERT_EQ(paidUntil(berth), eight);
    const qint64 before = balance();

    for (const int hours : {1, 2}) {
        const QJsonObject answer = renew(data(bought), eight, QStringLiteral("0.00"), QString(), hours);
        EXPECT_REFUSED(answer) << hours;
        EXPECT_EQ(message(answer), QStringLiteral("续费未延长离开时间，请增加续费时长")) << hours;
    }
    EXPECT_EQ(paidUntil(berth), eight);
    EXPECT_EQ(balance(), before);

    // The third is the first charged hour: 5.00, paid until 09:00.
    EXPECT_SUCCESS(renew(data(bought), timeText(entry + 4 * 3600), QStringLiteral("5.00"), QString(), 3));
    EXPECT_EQ(paidUntil(berth), timeText(entry + 4 * 3600));
    EXPECT_EQ(balance(), before - 500);
}

// A renewal of an overdue stay buys hours that reach past now: hours that end by the server's now are refused
// whole, the paid-until time and the balance as they were.
TEST_F(ArrearsRoutesTest, RenewalHoursThatEndByNowAreRefused)
{
    // 100301's car came in at 09:00; two hours bought are paid until 11:00. At 12:00 one more hour ends as
    // the clock reads it; two reach 13:00.
    const qint64 entry = now - now % 60 - 3600;
    const QJsonObject bought = prebuyTwoHours(entry);
    ASSERT_TRUE(isSuccess(bought));
    advanceClock(2 * 3600);
    const qint64 before = balance();
    const QJsonObject answer = renew(data(bought), timeText(entry + 3 * 3600), QStringLiteral("4.00"));
    EXPECT_REFUSED(answer);
    EXPECT_EQ(message(answer), QStringLiteral("续费后离开时间已过，请增加续费时长"));
    EXPECT_EQ(paidUntil(QStringLiteral("100301")), timeText(entry + 7200));
    EXPECT_EQ(balance(), before);

    EXPECT_SUCCESS(renew(data(bought), timeText(entry + 4 * 3600), QStringLiteral("8.00"), kPayPassword, 2));
    EXPECT_EQ(paidUntil(QStringLiteral("100301")), timeText(entry + 4 * 3600));
    EXPECT_EQ(balance(), before - 800);
}

// Each payment of the history is one row with the minutes that payment paid for and the kind of what it
// paid: the pre-buy its own two hours after two renewals, each renewal its hour, overtime what ran past
// the paid time; a post-paid or an automatic-deduction stay's fee, paid afterwards or deducted, its stay.
TEST_F(ArrearsRoutesTest, HistoryRowsCarryEachPaymentsOwnMinutesAndKind)
{
    const qint64 entry = now - now % 60 - 3600; // the car on 100301 came in at 09:00
    const QJsonObject bought = data(prebuyTwoHours(entry));
    ASSERT_FALSE(bought.isEmpty());
    ASSERT_TRUE(isSuccess(renew(bought, timeText(entry + 3 * 3600), QStringLiteral("4.00"))));
    ASSERT_TRUE(isSuccess(renew(bought, timeText(entry + 4 * 3600), QStringLiteral("4.00"))));
    // Half an hour past the four paid: the fifth hour is owed.
    ASSERT_TRUE(isSuccess(
        staff("/dev/berth/leave", {{"berthCode", "100301"}, {"leaveTime", timeText(entry + 4 * 3600 + 1800)}})));
    ASSERT_TRUE(isSuccess(payArrears(bought.value(QStringLiteral("recordid")), QStringLiteral("4.00"), QString())));

    // A post-paid stay and an automatic-deduction one with the deduction off owe their fee; with it on
    // the fee is deducted when the car leaves. Each stay lasts its minutes from its own entry, which the
    // server's clock gives a moment after the test read it.
    const auto stay = [&](const char* method, const char* berth, qint64 minutes) {
        const QJsonObject started =
            data(pay(method, {{"phoneNumber", kUser}, {"plate", "澜A12345"}, {"berthCode", berth}}));
        const qint64 entered = secsOf(
            record(started.value(QStringLiteral("recordid")).toString())[QStringLiteral("berthstarttime")].toString());
        EXPECT_TRUE(isSuccess(
            staff("/dev/berth/leave", {{"berthCode", berth}, {"leaveTime", timeText(entered + minutes * 60)}})));
        return started;
    };
    EXPECT_SUCCESS(get("/overage/close_auto_charging", {{"userCode", kUser.toStdString()}}, xToken(kUser, token)));
    const QJsonObject postPaid = stay("/post/pay", "100302", 119);
    const QJsonObject autoOff = stay("/auto/deduction", "100304", 59);
    ASSERT_TRUE(isSuccess(payArrears(postPaid.value(QStringLiteral("recordid")), QStringLiteral("10.00"), QString())));
    ASSERT_TRUE(isSuccess(payArrears(autoOff.value(QStringLiteral("recordid")), QStringLiteral("6.00"), QString())));
    EXPECT_SUCCESS(get("/overage/set_auto_charging", {{"userCode", kUser.toStdString()}}, xToken(kUser, token)));
    const QJsonObject autoOn = stay("/auto/deduction", "100107", 90);

    struct Row
    {
        QString ocode;
        int status;
        int minutes;
        QString paid;
    };
    const QString prebuy = bought.value(QStringLiteral("ocode")).toString();
    const QList<Row> expected = {
        {autoOn.value(QStringLiteral("ocode")).toString(), 5, 90, "8.00"},
        {autoOff.value(QStringLiteral("ocode")).toString(), 1, 59, "6.00"},
        {postPaid.value(QStringLiteral("ocode")).toString(), 1, 119, "10.00"},
        {prebuy, 4, 30, "4.00"},
        {prebuy, 3, 60, "4.00"},
        {prebuy, 3, 60, "4.00"},
        {prebuy, 0, 120, "10.00"},
    };
    const QJsonArray rows =
        data(get("/traacom/orderlist",
                 {{"usercode", kUser.toStdString()}, {"draw", "0"}, {"start", "0"}, {"length", "100"}},
                 xToken(kUser, token)))
            .value(QStringLiteral("aaData"))
            .toArray();
    QList<Row> ours;
    for (const QJsonValue& row : rows) {
        for (const Row& want : expected) {
            if (row[QStringLiteral("ocode")].toString() == want.ocode) {
                ours.append({want.ocode, row[QStringLiteral("status")].toInt(),
                             row[QStringLiteral("prepaytimelength")].toInt(),
                             row[QStringLiteral("actualprice")].toString()});
                break;
            }
        }
    }
    ASSERT_EQ(ours.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ours.at(i).ocode, expected.at(i).ocode) << i;
        EXPECT_EQ(ours.at(i).status, expected.at(i).status) << i;
        EXPECT_EQ(ours.at(i).minutes, expected.at(i).minutes) << i;
        EXPECT_EQ(ours.at(i).paid, expected.at(i).paid) << i;
    }
}

TEST(ArrearsPriceText, GroupedYuanReadsOnlyTheGroupedForm)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"0.00", 0},
        {"8.40", 840},
        {"1,234.50", 123450},
        {"1,234,567.89", 123456789},
        {"1234.50", 123450},
        {"999.99", 99999},
        {"1,23.00", std::nullopt},
        {",123.00", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1234", std::nullopt},
        {"-1.00", std::nullopt},
        {"01.00", std::nullopt},
        {"1.234,50", std::nullopt},
        {"", std::nullopt},
        {" 1.00", std::nullopt},
        {"1.00\n", std::nullopt},
        {"1,234.50\n", std::nullopt},
    };
    for (const auto& [text, fen] : cases)
        EXPECT_EQ(Ledger::parseAmount(QString::fromLatin1(text), Ledger::AmountForm::GroupedYuan), fen) << text;
}
