// Money on the operator's side: plates, the three ways of starting a stay, cars leaving, and the ledger's
// invariants under a long run of random payments, credits and leaves.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "platform/Clock.h"
#include "services/Money.h"
#include "support/DevLedger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <map>
#include <memory>

#define ASSERT_SUCCESS(answer) ASSERT_TRUE(isSuccess(answer))

namespace {

const QString kUser = DemoData::kUser;
const QString kPayPassword = QStringLiteral("135790");

QString timeText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, platform::Clock::timeZone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Read-only view of the server's SQLite file.
class Database
{
public:
    explicit Database(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Database() { sqlite3_close_v2(m_db); }

    // Every row of a query as texts.
    std::vector<QStringList> rows(const char* sql, const QString& bind = QString())
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        if (!bind.isNull())
            sqlite3_bind_text(statement, 1, bind.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        std::vector<QStringList> result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }
    qint64 number(const char* sql, const QString& bind = QString())
    {
        const auto found = rows(sql, bind);
        return found.empty() ? -1 : found.front().value(0).toLongLong();
    }

private:
    sqlite3* m_db = nullptr;
};

// The stays start at 10:00 on the server's clock, inside every lot's day window, in the machine's zone
// or another.
class PaymentsTest : public DevServerTest
{
protected:
    explicit PaymentsTest(const QByteArray& zone = QByteArrayLiteral("Asia/Shanghai"))
        : m_zone(zone)
    {}

    void SetUp() override
    {
        platform::Clock::setTimeZone(m_zone);
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), m_zone));
        DevServerTest::SetUp();
        token = login(kUser, DemoData::kPassword);
        ASSERT_FALSE(token.isEmpty());
        db = std::make_unique<Database>(server.databasePath());
    }

    QJsonObject pay(const char* method, const QJsonObject& body) { return post(method, body, xToken(kUser, token)); }

    Berth berth(const QString& code)
    {
        return Berth::initWithData(
            get("/charge_rules/berth_price", {{"berthCode", code.toStdString()}, {"buyStatus", "0"}})
                .value(QStringLiteral("data"))
                .toObject());
    }
    // The paid-until time the app sends for hours bought on the berth: its entry plus the hours, as every
    // hour of these stays is charged.
    QString leaveAfter(const QString& code, int hours)
    {
        const QDateTime entry =
            BerthRulePricing::dateWithText(berth(code).inBerthTime.toString(), platform::Clock::timeZone());
        return entry.isValid() ? BerthRulePricing::textWithDate(entry.addSecs(hours * 3600)) : QString();
    }
    QJsonObject preBuy(const QString& berthCode, const QString& amount, const QString& password, int hours = 2,
                       const QString& leaveTime = QString())
    {
        return pay("/prepay/prebuy",
                   {{"plate", "澜A12345"},
                    {"phonenumber", kUser},
                    {"berthcode", berthCode},
                    {"actualprice", amount},
                    {"applyactualduration", QString::number(hours * 60)},
                    {"applyprice", amount},
                    {"prebuyLeaveTime", leaveTime.isNull() ? leaveAfter(berthCode, hours) : leaveTime},
                    {"startCharge", timeText(server.now().toSecsSinceEpoch())},
                    {"payPsw", password},
                    {"paysource", "0"},
                    {"isFreePsw", "1"}});
    }
    QJsonObject startStay(const char* method, const QString& berth)
    {
        return pay(method, {{"phoneNumber", kUser}, {"plate", "澜B8K618"}, {"berthCode", berth}});
    }
    QJsonObject staff(const char* path, const QJsonObject& body)
    {
        return parse(client->Post(path, server.staffHeaders(),
                                  QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                  "application/json"));
    }
    QJsonObject leave(const QString& berth, qint64 at)
    {
        return staff("/dev/berth/leave", {{"berthCode", berth}, {"leaveTime", timeText(at)}});
    }

    // The balance the app is shown, in fen.
    qint64 shownBalance()
    {
        const QJsonObject answer =
            get("/overage/detail_money", {{"userCode", kUser.toStdString()}}, xToken(kUser, token));
        const QString text =
            answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("overageprice")).toString();
        return qRound64(text.toDouble() * 100);
    }
    qint64 ledgerSum()
    {
        return db->number("SELECT COALESCE(SUM(amount_fen), 0) FROM movements WHERE usercode = ?", kUser);
    }
    qint64 orderCount() { return db->number("SELECT COUNT(*) FROM orders"); }
    QStringList orderOn(const QString& berth)
    {
        const auto found =
            db->rows("SELECT applytype, status, paid_fen, arrears_fen, entered_at, paid_until FROM orders"
                     " WHERE berth_code = ? ORDER BY id DESC LIMIT 1",
                     berth);
        return found.empty() ? QStringList() : found.front();
    }

    QString token;
    std::unique_ptr<Database> db;
    QTimeZone m_zone;
};

// The server in a zone other than the machine's (the tests run in Asia/Shanghai).
class PaymentsInAnotherZoneTest : public PaymentsTest
{
protected:
    PaymentsInAnotherZoneTest()
        : PaymentsTest(QByteArrayLiteral("Asia/Tokyo"))
    {}
};

QString message(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("resultMsg")).toString();
}

} // namespace

TEST_F(PaymentsTest, PlateListNeedsTheUsersOwnToken)
{
    const QJsonObject answer = get("/plate/list", {{"userCode", kUser.toStdString()}}, xToken(kUser, token));
    EXPECT_SUCCESS(answer);
    const QJsonArray plates = answer.value(QStringLiteral("data")).toArray();
    ASSERT_EQ(plates.size(), 2);
    EXPECT_EQ(plates.at(0).toObject().value(QStringLiteral("plate")).toString(), QStringLiteral("澜A12345"));
    EXPECT_EQ(plates.at(1).toObject().value(QStringLiteral("plate")).toString(), QStringLiteral("澜B8K618"));
    EXPECT_TOKEN_FAILURE(get("/plate/list", {{"userCode", kUser.toStdString()}}));
    // Nor does a stay start for someone without his token (the demo data holds past orders).
    const qint64 orders = orderCount();
    EXPECT_TOKEN_FAILURE(post("/post/pay", {{"phoneNumber", kUser}, {"plate", "澜A12345"}, {"berthCode", "100104"}}));
    EXPECT_EQ(orderCount(), orders);
}

TEST_F(PaymentsTest, PreBuyTakesTheTariffsPriceAndNoOther)
{
    // The demo user: 88.50 yuan, password-free up to 20.00, payment password 135790. At 10:00 the cars
    // came in at 09:35 (100101), 09:50 (100104), 09:15 (100201), 09:55 (100205), 09:00 (100301) and
    // 09:45 (100401).
    ASSERT_EQ(shownBalance(), 8850);
    struct Case
    {
        const char* name;
        const char* berth;
        int hours;
        const char* amount;
        QString password;
        QString leaveTime;   // null: the entry plus the hours
        const char* refusal; // nullptr: paid
    };
    const QString none;
    const Case cases[] = {
        {"first hour 5, then 3, without password", "100101", 2, "8.00", "", none, nullptr},
        {"ten hours at 2 capped at 20: the free limit exactly", "100201", 10, "20.00", "", none, nullptr},
        {"one fen under the price", "100104", 2, "7.99", kPayPassword, none, "支付金额与应付金额不符"},
        {"one fen over the price", "100104", 2, "8.01", kPayPassword, none, "支付金额与应付金额不符"},
        {"nothing for the hours", "100104", 2, "0.00", kPayPassword, none, "支付金额与应付金额不符"},
        {"a paid-until an hour past the hours", "100104", 2, "8.00", kPayPassword, leaveAfter("100104", 3),
         "预计离开时间有误"},
        {"a paid-until at the end of time", "100104", 2, "8.00", kPayPassword, "9999-12-31 23:59:59",
         "预计离开时间有误"},
        {"hours past the end of the day", "100104", 15, "8.00", kPayPassword, none, "购买时长超出可选范围"},
        {"first hour 6, then 4, over the free limit", "100301", 5, "22.00", "", none, "请输入支付密码"},
        {"wrong password", "100301", 2, "10.00", "000000", none, "支付密码错误"},
        {"password not six digits", "100301", 2, "10.00", "13579a", none, "支付密码错误"},
        {"right password over the free limit", "100301", 5, "22.00", kPayPassword, none, nullptr},
        {"a berth with a running order", "100101", 2, "8.00", kPayPassword, none, "该泊位已有进行中的订单"},
        {"a paid stay already there", "100102", 1, "1.00", kPayPassword, none, "该泊位已有进行中的订单"},
        {"no such berth", "999999", 1, "1.00", kPayPassword, "2026-12-12 11:00:00", "泊位号不存在"},
        {"a berth without a car", "100107", 2, "8.00", kPayPassword, "2026-12-12 12:00:00", "泊位上没有车辆"},
        {"amount without two decimals", "100205", 2, "4", kPayPassword, none, "请求参数错误"},
        {"negative amount", "100205", 2, "-4.00", kPayPassword, none, "请求参数错误"},
        {"an amount with a line end", "100205", 2, "4.00\n", kPayPassword, none, "请求参数错误"},
        {"ten hours capped at 20 with the password", "100205", 10, "20.00", kPayPassword, none, nullptr},
        {"the same price on another berth", "100104", 2, "8.00", kPayPassword, none, nullptr},
        // 09:45 to 21:45 at 1.50 capped at 12, then 22:45 at 1: 13.00, more than the 10.50 left.
        {"more than the balance", "100401", 14, "13.00", kPayPassword, none, "余额不足"},
    };
    qint64 expected = 8850;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ordersBefore = orderCount();
        const QString code = QString::fromLatin1(c.berth);
        const QJsonObject answer = preBuy(code, QString::fromLatin1(c.amount), c.password, c.hours, c.leaveTime);
        if (!c.refusal) {
            EXPECT_SUCCESS(answer);
            expected -= qRound64(QString::fromLatin1(c.amount).toDouble() * 100);
            EXPECT_EQ(orderCount(), ordersBefore + 1);
            const QStringList order = orderOn(code);
            EXPECT_EQ(order.value(1), QStringLiteral("0")); // running
            // Paid until the entry plus the hours, as the server booked it itself.
            EXPECT_EQ(order.value(5).toLongLong() - order.value(4).toLongLong(), c.hours * 3600);
        } else {
            EXPECT_REFUSED(answer);
            EXPECT_EQ(message(answer), QString::fromUtf8(c.refusal));
            EXPECT_EQ(orderCount(), ordersBefore);
        }
        EXPECT_EQ(shownBalance(), expected);
        EXPECT_EQ(ledgerSum(), expected);
    }
    // 13.00 passes once the wallet holds exactly that.
    ASSERT_EQ(expected, 1050);
    ASSERT_SUCCESS(staff("/dev/ledger/credit", {{"userCode", kUser}, {"amount", "2.50"}}));
    EXPECT_SUCCESS(preBuy(QStringLiteral("100401"), QStringLiteral("13.00"), kPayPassword, 14));
    EXPECT_EQ(shownBalance(), 0);
}

TEST_F(PaymentsTest, ABerthQueryShowsTheBoughtStayAndTheLotFreesWhenTheCarLeaves)
{
    EXPECT_SUCCESS(preBuy(QStringLiteral("100101"), QStringLiteral("8.00"), kPayPassword, 2));
    const QJsonObject berth = get("/charge_rules/berth_price", {{"berthCode", "100101"}, {"buyStatus", "1"}})
                                  .value(QStringLiteral("data"))
                                  .toObject();
    EXPECT_EQ(berth.value(QStringLiteral("buyStatus")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(berth.value(QStringLiteral("preEndTime")).toString().isEmpty());

    // A stay on an empty berth starts the car's stay there: the lot has one free berth less.
    const char* freeInLot =
        "SELECT COUNT(*) FROM berths b WHERE section_code = 'CL0001' AND entered_minutes_ago IS NULL"
        " AND NOT EXISTS (SELECT 1 FROM orders o WHERE o.berth_code = b.code AND o.status = 0)";
    const qint64 freeBefore = db->number(freeInLot);
    EXPECT_SUCCESS(startStay("/post/pay", QStringLiteral("100107")));
    EXPECT_EQ(db->number(freeInLot), freeBefore - 1);
    EXPECT_SUCCESS(leave(QStringLiteral("100107"), server.now().toSecsSinceEpoch()));
    EXPECT_EQ(db->number(freeInLot), freeBefore);
    EXPECT_EQ(message(leave(QStringLiteral("100107"), server.now().toSecsSinceEpoch())),
              QStringLiteral("泊位上没有车辆"));
}

TEST_F(PaymentsTest, LeavingEndsEachKindOfStay)
{
    const qint64 start = shownBalance();
    // Pre-bought two hours, left one hour later than that: the overtime is owed, nothing more is taken.
    ASSERT_SUCCESS(preBuy(QStringLiteral("100301"), QStringLiteral("10.00"), kPayPassword, 2));
    const QStringList bought = orderOn(QStringLiteral("100301"));
    ASSERT_SUCCESS(leave(QStringLiteral("100301"), bought.value(5).toLongLong() + 3600));
    QStringList ended = orderOn(QStringLiteral("100301"));
    EXPECT_EQ(ended.value(1), QStringLiteral("4"));   // arrears
    EXPECT_EQ(ended.value(3), QStringLiteral("400")); // one hour at 4 yuan, all day on CL0003
    EXPECT_EQ(shownBalance(), start - 1000);

    // Left within the bought time: finished, nothing owed.
    ASSERT_SUCCESS(preBuy(QStringLiteral("100401"), QStringLiteral("3.00"), "", 2));
    ASSERT_SUCCESS(leave(QStringLiteral("100401"), server.now().toSecsSinceEpoch()));
    EXPECT_EQ(orderOn(QStringLiteral("100401")).value(1), QStringLiteral("5"));
    EXPECT_EQ(orderOn(QStringLiteral("100401")).value(3), QStringLiteral("0"));

    // Post-pay: the whole stay is owed.
    ASSERT_SUCCESS(startStay("/post/pay", QStringLiteral("100302")));
    const qint64 entered = orderOn(QStringLiteral("100302")).value(4).toLongLong();
    ASSERT_SUCCESS(leave(QStringLiteral("100302"), entered + 90 * 60));
    ended = orderOn(QStringLiteral("100302"));
    EXPECT_EQ(ended.value(0), QStringLiteral("2"));
    EXPECT_EQ(ended.value(1), QStringLiteral("4"));
    EXPECT_EQ(ended.value(3), QStringLiteral("1000")); // first hour 6, second 4
    EXPECT_EQ(shownBalance(), start - 1300);

    // Automatic deduction, switched on: debited at the end while the balance covers it...
    ASSERT_SUCCESS(get("/overage/set_auto_charging", {{"userCode", kUser.toStdString()}}, xToken(kUser, token)));
    ASSERT_SUCCESS(startStay("/auto/deduction", QStringLiteral("100304")));
    ASSERT_SUCCESS(leave(QStringLiteral("100304"), orderOn(QStringLiteral("100304")).value(4).toLongLong() + 60));
    ended = orderOn(QStringLiteral("100304"));
    EXPECT_EQ(ended.value(1), QStringLiteral("5"));
    EXPECT_EQ(ended.value(2), QStringLiteral("600"));
    EXPECT_EQ(shownBalance(), start - 1900);

    // ...and owed whole when it does not.
    ASSERT_SUCCESS(startStay("/auto/deduction", QStringLiteral("100302")));
    const qint64 balance = shownBalance();
    ASSERT_SUCCESS(
        leave(QStringLiteral("100302"), orderOn(QStringLiteral("100302")).value(4).toLongLong() + 20 * 3600));
    ended = orderOn(QStringLiteral("100302"));
    EXPECT_EQ(ended.value(1), QStringLiteral("4"));
    EXPECT_EQ(ended.value(2), QStringLiteral("0"));
    EXPECT_EQ(ended.value(3), QStringLiteral("8200")); // 6 + 19 × 4, no cap
    EXPECT_GT(8200, balance);
    EXPECT_EQ(shownBalance(), balance);
}

TEST_F(PaymentsTest, ADeparturesFeeHonoursTheFreeTimeAndEachDaysCap)
{
    // Post-paid stays from the cars' entries: on 中心广场 (free 15 minutes; by day first hour 5, then 3, cap 30
    // a day; evening 1, cap 5; night free) and 滨江路 (2 an hour 07:30-21:59, cap 20 a day; free otherwise).
    struct Case
    {
        const char* name;
        const char* berth; // the car came in at
        qint64 staySecs;
        const char* status;
        const char* arrears;
    };
    const Case cases[] = {
        {"10 minutes within the free 15", "100103", 10 * 60, "5", "0"}, // 09:55
        {"15 minutes, still free", "100104", 15 * 60, "5", "0"},        // 09:50
        {"16 minutes: the first hour", "100105", 16 * 60, "4", "500"},  // 09:40
        // 09:35: 5 + 10 × 3 capped at 30, the evening's 4, the free night, 08:35 of the next day at 3.
        {"a day: the day window capped on each day", "100101", 24 * 3600, "4", "3700"},
        // 09:15: 13 hours (20), 14 hours on each of the next two days (20 each), 08:15 of the fourth (2).
        {"72 hours: 20 a day", "100201", 72 * 3600, "4", "6200"},
    };
    const qint64 start = shownBalance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString berth = QString::fromLatin1(c.berth);
        ASSERT_SUCCESS(startStay("/post/pay", berth));
        ASSERT_SUCCESS(leave(berth, orderOn(berth).value(4).toLongLong() + c.staySecs));
        const QStringList ended = orderOn(berth);
        EXPECT_EQ(ended.value(1), QLatin1String(c.status));
        EXPECT_EQ(ended.value(3), QLatin1String(c.arrears));
    }
    EXPECT_EQ(shownBalance(), start);
}

TEST_F(PaymentsTest, AutomaticDeductionTakesNothingWhileSwitchedOff)
{
    // The demo user's switch starts on; switched off it takes nothing, and on again it takes the fee.
    const qint64 start = shownBalance();
    for (const char* route : {"", "/overage/close_auto_charging", "/overage/set_auto_charging"}) {
        SCOPED_TRACE(route);
        if (*route) {
            ASSERT_SUCCESS(get(route, {{"userCode", kUser.toStdString()}}, xToken(kUser, token)));
        }
        const bool on = QByteArray(route) != "/overage/close_auto_charging";
        ASSERT_SUCCESS(startStay("/auto/deduction", QStringLiteral("100304")));
        ASSERT_SUCCESS(leave(QStringLiteral("100304"), orderOn(QStringLiteral("100304")).value(4).toLongLong() + 60));
        const QStringList ended = orderOn(QStringLiteral("100304"));
        EXPECT_EQ(ended.value(1), on ? QStringLiteral("5") : QStringLiteral("4"));
        EXPECT_EQ(ended.value(2), on ? QStringLiteral("600") : QStringLiteral("0"));
        EXPECT_EQ(ended.value(3), on ? QStringLiteral("0") : QStringLiteral("600"));
    }
    EXPECT_EQ(shownBalance(), start - 1200);
    EXPECT_EQ(ledgerSum(), start - 1200);
}

TEST_F(PaymentsTest, AStayIsNotStartedOnAnotherUsersPlate)
{
    const QString other = QStringLiteral("13900139000");
    const QString otherToken = registerUser(other, QStringLiteral("abc123"));
    ASSERT_SUCCESS(post("/plate/add", {{"usercode", other}, {"plate", "澜D00001"}, {"platecolor", ""}},
                        xToken(other, otherToken)));
    const qint64 orders = orderCount();
    for (const char* method : {"/post/pay", "/auto/deduction"}) {
        SCOPED_TRACE(method);
        const QJsonObject answer =
            pay(method, {{"phoneNumber", kUser}, {"plate", "澜D00001"}, {"berthCode", "100103"}});
        EXPECT_REFUSED(answer);
        EXPECT_EQ(message(answer), QStringLiteral("该车牌已被其他用户绑定"));
    }
    EXPECT_EQ(orderCount(), orders);
    // His own plate, and one no one has bound, start a stay.
    EXPECT_SUCCESS(pay("/post/pay", {{"phoneNumber", kUser}, {"plate", "澜A12345"}, {"berthCode", "100103"}}));
    EXPECT_SUCCESS(pay("/post/pay", {{"phoneNumber", kUser}, {"plate", "澜E00001"}, {"berthCode", "100105"}}));
}

TEST_F(PaymentsInAnotherZoneTest, EveryDeviceTimeIsReadInTheServersZone)
{
    // 10:00 in Tokyo; the car on 100301 came in at 09:00 there. Two hours, then one more, then an hour
    // past the paid time: 6 + 4, 4, and 4 owed.
    ASSERT_EQ(berth(QStringLiteral("100301")).inBerthTime.toString(), QStringLiteral("2026-12-12 09:00:00"));
    const QJsonObject bought = preBuy(QStringLiteral("100301"), QStringLiteral("10.00"), kPayPassword, 2);
    ASSERT_SUCCESS(bought);
    EXPECT_EQ(berth(QStringLiteral("100301")).preEndTime.toString(), QStringLiteral("2026-12-12 11:00:00"));
    const QJsonObject order = bought.value(QStringLiteral("data")).toObject();
    const QJsonObject renewed = pay("/prepay/renew", {{"tradeOrderCode", order.value(QStringLiteral("ocode"))},
                                                      {"recordId", order.value(QStringLiteral("recordid"))},
                                                      {"phonenumber", kUser},
                                                      {"actualprice", "4.00"},
                                                      {"applyactualduration", "60"},
                                                      {"applyprice", "4.00"},
                                                      {"renewLeaveTime", "2026-12-12 12:00:00"},
                                                      {"payPsw", kPayPassword},
                                                      {"paysource", "0"},
                                                      {"isFreePsw", "1"}});
    ASSERT_SUCCESS(renewed);
    EXPECT_EQ(renewed.value(QStringLiteral("data")).toObject().value(QStringLiteral("preEndTime")).toString(),
              QStringLiteral("2026-12-12 12:00:00"));
    ASSERT_SUCCESS(staff("/dev/berth/leave", {{"berthCode", "100301"}, {"leaveTime", "2026-12-12 13:00:00"}}));
    const QStringList ended = orderOn(QStringLiteral("100301"));
    EXPECT_EQ(ended.value(1), QStringLiteral("4"));
    EXPECT_EQ(ended.value(3), QStringLiteral("400"));
}

TEST_F(PaymentsTest, RandomPaymentsCreditsAndLeavesKeepTheLedgerWhole)
{
    const QStringList berths = {QStringLiteral("100101"), QStringLiteral("100103"), QStringLiteral("100104"),
                                QStringLiteral("100105"), QStringLiteral("100201"), QStringLiteral("100202"),
                                QStringLiteral("100204"), QStringLiteral("100205"), QStringLiteral("100301"),
                                QStringLiteral("100302"), QStringLiteral("100304"), QStringLiteral("100401")};
    QRandomGenerator random(20261212);
    const testsupport::DevLedger staffHand(server.databasePath());
    qint64 expected = shownBalance();
    int preBought = 0;
    std::map<QString, bool> running; // berth → a stay this run started and has not ended
    for (int step = 0; step < 300; ++step) {
        const QString berth = berths.at(random.bounded(int(berths.size())));
        switch (random.bounded(6)) {
        case 0:
        case 1: { // pre-buy at the price the app shows, one fen off it or for nothing, with a random password
            // A car comes to an empty berth, up to five hours before now.
            staffHand.exec(QStringLiteral("UPDATE berths SET entered_minutes_ago = %1 WHERE code = '%2'"
                                          " AND entered_minutes_ago IS NULL")
                               .arg(random.bounded(300))
                               .arg(berth));
            // Mostly from the first hour that ends after now, now and then hours that end before it.
            const Berth shown = this->berth(berth);
            const int first =
                random.bounded(4) == 0
                    ? 1
                    : BerthRulePricing::firstBuyableHour(
                          shown, BerthRulePricing::hourLimit(shown.inBerthTime.toString(), 1, platform::Clock::now()),
                          platform::Clock::now())
                          .value_or(1);
            const int hours = first - 1 + random.bounded(1, 4);
            const BerthRulePricing::Result priced = BerthRulePricing::price(shown, hours, platform::Clock::now());
            const int tamper = random.bounded(3);
            qint64 fen = priced.amountFen;
            if (tamper == 1)
                fen += fen > 0 && random.bounded(2) ? -1 : 1;
            else if (tamper == 2)
                fen = 0;
            const QString amount = QString::asprintf("%lld.%02lld", fen / 100, fen % 100);
            const int kind = random.bounded(3);
            const QString password = kind == 0 ? QString() : (kind == 1 ? kPayPassword : QStringLiteral("111111"));
            const QJsonObject answer = preBuy(berth, amount, password, hours, priced.endBillingTime);
            // Hours that end by now are not sold.
            const bool ahead =
                BerthRulePricing::dateWithText(priced.endBillingTime, platform::Clock::timeZone()) > server.now();
            const bool mayPay = priced.valid && ahead && fen == priced.amountFen && !running[berth] &&
                                (kind == 1 || (kind == 0 && fen <= 2000)) && fen <= expected;
            // Berths the demo data bought beforehand stay refused; all else is predicted exactly.
            if (isSuccess(answer)) {
                EXPECT_TRUE(mayPay) << step;
                expected -= fen;
                running[berth] = true;
                ++preBought;
            } else {
                EXPECT_FALSE(mayPay && message(answer) != QStringLiteral("该泊位已有进行中的订单")) << step;
            }
            break;
        }
        case 2: { // a stay paid later or deducted
            const QJsonObject answer = startStay(random.bounded(2) ? "/post/pay" : "/auto/deduction", berth);
            if (isSuccess(answer))
                running[berth] = true;
            break;
        }
        case 3: { // a credit
            const qint64 fen = random.bounded(1, 5000);
            const QJsonObject answer =
                staff("/dev/ledger/credit",
                      {{"userCode", kUser}, {"amount", QString::asprintf("%lld.%02lld", fen / 100, fen % 100)}});
            EXPECT_SUCCESS(answer);
            expected += fen;
            break;
        }
        default: { // the car leaves, up to a day later
            const qint64 before = ledgerSum();
            const QJsonObject answer = leave(berth, server.now().toSecsSinceEpoch() + random.bounded(0, 24 * 3600));
            if (isSuccess(answer))
                running[berth] = false;
            expected += ledgerSum() - before; // an automatic deduction taken at the end
            break;
        }
        }
        ASSERT_GE(shownBalance(), 0);
    }
    EXPECT_EQ(shownBalance(), expected);
    EXPECT_EQ(ledgerSum(), expected);
    // No running balance ever went below zero.
    qint64 sum = 0;
    for (const QStringList& row : db->rows("SELECT amount_fen FROM movements WHERE usercode = ? ORDER BY id", kUser)) {
        sum += row.value(0).toLongLong();
        ASSERT_GE(sum, 0);
    }
    // No order paid twice, and what each order says it paid is what the ledger took for it.
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM (SELECT order_id, kind FROM movements WHERE order_id != 0"
                         " GROUP BY order_id, kind HAVING COUNT(*) > 1)"),
              0);
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM orders o WHERE o.paid_fen !="
                         " -(SELECT COALESCE(SUM(amount_fen), 0) FROM movements m WHERE m.order_id = o.id)"),
              0);
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM (SELECT berth_code FROM orders WHERE status = 0"
                         " GROUP BY berth_code HAVING COUNT(*) > 1)"),
              0);
    EXPECT_GT(db->number("SELECT COUNT(*) FROM orders"), 20);
    EXPECT_GE(preBought, 10);
    // The balance the store keeps beside the ledger is its sum, for every user.
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM wallets w WHERE balance_fen !="
                         " (SELECT SUM(amount_fen) FROM movements m WHERE m.usercode = w.usercode)"),
              0);
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM movements m WHERE NOT EXISTS"
                         " (SELECT 1 FROM wallets w WHERE w.usercode = m.usercode)"),
              0);
}

TEST_F(PaymentsTest, AWalletThatDiffersFromTheLedgerIsSetToItsSumAtStart)
{
    ASSERT_SUCCESS(staff("/dev/ledger/credit", {{"userCode", kUser}, {"amount", "1.50"}}));
    const qint64 sum = ledgerSum();
    ASSERT_EQ(shownBalance(), sum);
    server.stop();
    {
        testsupport::DevLedger writer(server.databasePath());
        ASSERT_TRUE(writer.exec(QStringLiteral("UPDATE wallets SET balance_fen = balance_fen + 10000, spent_fen = 7,"
                                               " payments = 3 WHERE usercode = '%1';"
                                               "INSERT INTO wallets VALUES ('13900000000', 500, 0, 0)")
                                    .arg(kUser)));
    }
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    EXPECT_EQ(shownBalance(), sum);
    EXPECT_EQ(db->number("SELECT COUNT(*) FROM wallets WHERE usercode = '13900000000'"), 0);
    EXPECT_EQ(db->number("SELECT spent_fen + payments FROM wallets WHERE usercode = ?", kUser), 0);
    EXPECT_TRUE(server.log().contains(QStringLiteral("the wallet of %1 differs from its movements").arg(kUser)))
        << server.log().toStdString();
}

TEST_F(PaymentsTest, AKeptBalanceAnUpgradeMakesIsSaidPlainly)
{
    const qint64 sum = ledgerSum();
    server.stop();
    {
        // A folder from before the store kept balances beside the movements.
        testsupport::DevLedger writer(server.databasePath());
        ASSERT_TRUE(writer.exec(QStringLiteral("DELETE FROM wallets")));
    }
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    EXPECT_EQ(shownBalance(), sum);
    EXPECT_FALSE(server.log().contains(QStringLiteral("differs"))) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("ledger: a new kept balance for %1 from its movements: %2.%3")
                                          .arg(kUser)
                                          .arg(sum / 100)
                                          .arg(sum % 100, 2, 10, QLatin1Char('0'))))
        << server.log().toStdString();
}

TEST_F(PaymentsTest, AKilledServerKeepsEveryAnsweredPayment)
{
    qint64 expected = shownBalance();
    for (int i = 1; i <= 10; ++i) {
        ASSERT_SUCCESS(
            staff("/dev/ledger/credit", {{"userCode", kUser}, {"amount", QString::asprintf("%d.%02d", i, i)}}));
        expected += i * 101;
    }
    ASSERT_SUCCESS(startStay("/post/pay", QStringLiteral("100103")));
    server.kill(); // SIGKILL: nothing is flushed, closed or checkpointed
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    EXPECT_EQ(shownBalance(), expected);
    EXPECT_EQ(ledgerSum(), expected);
    EXPECT_EQ(orderOn(QStringLiteral("100103")).value(1), QStringLiteral("0")); // the stay runs
}

TEST_F(PaymentsTest, APreBuyIsPricedFromTheCarsEntryAsFirstShown)
{
    advanceClock(-(3600 + 55 * 60)); // 08:05: 100103's car came in at 08:00, the first hour costs 5.00
    const QString entry = berth(QStringLiteral("100103")).inBerthTime.toString();
    EXPECT_EQ(entry.toStdString(), "2026-12-12 08:00:00");
    const qint64 before = shownBalance();
    // Hours from a minute earlier, in the free night: the server keeps to the car's entry.
    const QJsonObject earlier = pay("/prepay/prebuy", {{"plate", "澜A12345"},
                                                       {"phonenumber", kUser},
                                                       {"berthcode", "100103"},
                                                       {"actualprice", "0.00"},
                                                       {"applyactualduration", "60"},
                                                       {"applyprice", "0.00"},
                                                       {"prebuyLeaveTime", "2026-12-12 08:59:00"},
                                                       {"startCharge", "2026-12-12 07:59:00"},
                                                       {"payPsw", kPayPassword},
                                                       {"paysource", "0"},
                                                       {"isFreePsw", "1"}});
    EXPECT_REFUSED(earlier);
    EXPECT_EQ(shownBalance(), before);

    // Minutes later, the berth still shows the same entry, and that is what the hours are priced from.
    advanceClock(3 * 60);
    EXPECT_EQ(berth(QStringLiteral("100103")).inBerthTime.toString().toStdString(), entry.toStdString());
    ASSERT_SUCCESS(preBuy(QStringLiteral("100103"), QStringLiteral("5.00"), kPayPassword, 1));
    EXPECT_EQ(shownBalance(), before - 500);
    EXPECT_EQ(timeText(orderOn(QStringLiteral("100103")).value(5).toLongLong()), QStringLiteral("2026-12-12 09:00:00"));
}

// Hours that end by now would leave the stay overdue the moment it is bought: a pre-buy whose paid-until
// time is not after the server's now is refused whole, with no order and nothing debited.
TEST_F(PaymentsTest, APreBuyWhoseHoursEndByNowIsRefused)
{
    // 100306's car came in at 06:00: three hours end at 09:00, four as the clock reads 10:00, five at 11:00.
    const QString code = QStringLiteral("100306");
    const Berth shown = berth(code);
    ASSERT_EQ(shown.inBerthTime.toString().toStdString(), "2026-12-12 06:00:00");
    const qint64 before = shownBalance();
    const qint64 orders = orderCount();
    for (const int hours : {3, 4}) {
        const BerthRulePricing::Result priced = BerthRulePricing::price(shown, hours, platform::Clock::now());
        const QJsonObject answer =
            preBuy(code, Money::text(priced.amountFen), kPayPassword, hours, priced.endBillingTime);
        EXPECT_REFUSED(answer) << hours;
        EXPECT_EQ(message(answer), QStringLiteral("预计离开时间已过，请增加购买时长")) << hours;
        EXPECT_EQ(orderCount(), orders);
        EXPECT_EQ(shownBalance(), before);
        EXPECT_EQ(ledgerSum(), before);
    }
    const BerthRulePricing::Result five = BerthRulePricing::price(shown, 5, platform::Clock::now());
    ASSERT_EQ(five.endBillingTime.toStdString(), "2026-12-12 11:00:00");
    EXPECT_SUCCESS(preBuy(code, Money::text(five.amountFen), kPayPassword, 5, five.endBillingTime));
    EXPECT_EQ(shownBalance(), before - five.amountFen);
    EXPECT_EQ(ledgerSum(), before - five.amountFen);
}

TEST_F(PaymentsTest, APriceShownJustBeforeMidnightIsHonouredJustAfterIt)
{
    // 23:59:20: 100103's car came in at 23:54. Two hours: the evening's last minutes, then the free night;
    // ending tomorrow, they run on no further.
    advanceClock(13 * 3600 + 59 * 60 + 20);
    const BerthRulePricing::Result shown = BerthRulePricing::price(berth(QStringLiteral("100103")), 2, server.now());
    ASSERT_TRUE(shown.valid);
    EXPECT_EQ(shown.amountFen, 100);
    EXPECT_EQ(shown.endBillingTime.toStdString(), "2026-12-13 01:54:00");
    const qint64 before = shownBalance();

    advanceClock(43); // 00:00:03: priced today, the same hours would run on to 08:00
    ASSERT_EQ(server.now().date(), QDate(2026, 12, 13));
    ASSERT_SUCCESS(preBuy(QStringLiteral("100103"), QStringLiteral("1.00"), kPayPassword, 2, shown.endBillingTime));
    EXPECT_EQ(shownBalance(), before - 100);
    EXPECT_EQ(timeText(orderOn(QStringLiteral("100103")).value(5).toLongLong()), shown.endBillingTime);

    // Yesterday's price is not honoured more than a few minutes into today.
    advanceClock(6 * 60);
    const BerthRulePricing::Result stale = BerthRulePricing::price(
        berth(QStringLiteral("100104")), 2, QDateTime(QDate(2026, 12, 12), QTime(23, 50), server.now().timeZone()));
    ASSERT_TRUE(stale.valid);
    EXPECT_REFUSED(
        preBuy(QStringLiteral("100104"), Money::text(stale.amountFen), kPayPassword, 2, stale.endBillingTime));
}
