// Money on the operator's side: plates, the three ways of starting a stay, cars leaving, and the ledger's
// invariants under a long run of random payments, credits and leaves.
#include "DevServerClient.h"
#include "support/DevLedger.h"

#include "DemoData.h"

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
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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

class PaymentsTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = login(kUser, DemoData::kPassword);
        ASSERT_FALSE(token.isEmpty());
        db = std::make_unique<Database>(server.databasePath());
    }

    QJsonObject pay(const char* method, const QJsonObject& body) { return post(method, body, xToken(kUser, token)); }

    QJsonObject preBuy(const QString& berth, const QString& amount, const QString& password, int hours = 2)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return pay("/prepay/prebuy", {{"plate", "澜A12345"},
                                      {"phonenumber", kUser},
                                      {"berthcode", berth},
                                      {"actualprice", amount},
                                      {"applyactualduration", QString::number(hours * 60)},
                                      {"applyprice", amount},
                                      {"prebuyLeaveTime", timeText(now + hours * 3600)},
                                      {"startCharge", timeText(now)},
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
        return parse(
            client->Post(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json"));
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

TEST_F(PaymentsTest, PreBuyTable)
{
    // The demo user: 88.50 yuan, password-free up to 20.00, payment password 135790.
    ASSERT_EQ(shownBalance(), 8850);
    struct Case
    {
        const char* name;
        const char* berth;
        const char* amount;
        QString password;
        const char* refusal; // nullptr: paid
    };
    const Case cases[] = {
        {"under the limit without password", "100101", "5.00", "", nullptr},
        {"exactly the limit without password", "100104", "20.00", "", nullptr},
        {"over the limit without password", "100201", "20.01", "", "请输入支付密码"},
        {"wrong password", "100201", "8.00", "000000", "支付密码错误"},
        {"password not six digits", "100201", "8.00", "13579a", "支付密码错误"},
        {"right password over the limit", "100201", "30.00", kPayPassword, nullptr},
        {"more than the balance", "100205", "33.51", kPayPassword, "余额不足"},
        {"a berth with a running order", "100101", "1.00", kPayPassword, "该泊位已有进行中的订单"},
        {"a paid stay already there", "100102", "1.00", kPayPassword, "该泊位已有进行中的订单"},
        {"no such berth", "999999", "1.00", kPayPassword, "泊位号不存在"},
        {"amount without two decimals", "100205", "5", kPayPassword, "请求参数错误"},
        {"negative amount", "100205", "-5.00", kPayPassword, "请求参数错误"},
    };
    qint64 expected = 8850;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 ordersBefore = orderCount();
        const QJsonObject answer = preBuy(QString::fromLatin1(c.berth), QString::fromLatin1(c.amount), c.password);
        if (!c.refusal) {
            EXPECT_SUCCESS(answer);
            expected -= qRound64(QString::fromLatin1(c.amount).toDouble() * 100);
            EXPECT_EQ(orderCount(), ordersBefore + 1);
            EXPECT_EQ(orderOn(QString::fromLatin1(c.berth)).value(1), QStringLiteral("0")); // running
        } else {
            EXPECT_REFUSED(answer);
            EXPECT_EQ(message(answer), QString::fromUtf8(c.refusal));
            EXPECT_EQ(orderCount(), ordersBefore);
        }
        EXPECT_EQ(shownBalance(), expected);
        EXPECT_EQ(ledgerSum(), expected);
    }
    // 88.50 − 5 − 20 − 30: 33.50 left, so 33.51 was refused above and 33.50 passes.
    EXPECT_SUCCESS(preBuy(QStringLiteral("100205"), QStringLiteral("33.50"), kPayPassword));
    EXPECT_EQ(shownBalance(), 0);
    EXPECT_EQ(message(preBuy(QStringLiteral("100301"), QStringLiteral("0.01"), kPayPassword)),
              QStringLiteral("余额不足"));
}

TEST_F(PaymentsTest, ABerthQueryShowsTheBoughtStayAndTheLotFreesWhenTheCarLeaves)
{
    EXPECT_SUCCESS(preBuy(QStringLiteral("100101"), QStringLiteral("6.00"), kPayPassword, 2));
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
    EXPECT_SUCCESS(leave(QStringLiteral("100107"), QDateTime::currentSecsSinceEpoch()));
    EXPECT_EQ(db->number(freeInLot), freeBefore);
    EXPECT_EQ(message(leave(QStringLiteral("100107"), QDateTime::currentSecsSinceEpoch())),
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
    ASSERT_SUCCESS(leave(QStringLiteral("100401"), QDateTime::currentSecsSinceEpoch()));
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

    // Automatic deduction: debited at the end while the balance covers it...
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

TEST_F(PaymentsTest, RandomPaymentsCreditsAndLeavesKeepTheLedgerWhole)
{
    const QStringList berths = {QStringLiteral("100101"), QStringLiteral("100103"), QStringLiteral("100104"),
                                QStringLiteral("100105"), QStringLiteral("100201"), QStringLiteral("100202"),
                                QStringLiteral("100204"), QStringLiteral("100205"), QStringLiteral("100301"),
                                QStringLiteral("100302"), QStringLiteral("100304"), QStringLiteral("100401")};
    QRandomGenerator random(20261212);
    qint64 expected = shownBalance();
    std::map<QString, bool> running; // berth → a stay this run started and has not ended
    for (int step = 0; step < 300; ++step) {
        const QString berth = berths.at(random.bounded(int(berths.size())));
        switch (random.bounded(5)) {
        case 0: { // pre-buy with a random amount and password
            const qint64 fen = random.bounded(1, 3000);
            const QString amount = QString::asprintf("%lld.%02lld", fen / 100, fen % 100);
            const int kind = random.bounded(3);
            const QString password = kind == 0 ? QString() : (kind == 1 ? kPayPassword : QStringLiteral("111111"));
            const QJsonObject answer = preBuy(berth, amount, password, random.bounded(1, 4));
            const bool mayPay = !running[berth] && (kind == 1 || (kind == 0 && fen <= 2000)) && fen <= expected;
            // Berths the demo data bought beforehand stay refused; all else is predicted exactly.
            if (isSuccess(answer)) {
                EXPECT_TRUE(mayPay) << step;
                expected -= fen;
                running[berth] = true;
            } else {
                EXPECT_FALSE(mayPay && message(answer) != QStringLiteral("该泊位已有进行中的订单")) << step;
            }
            break;
        }
        case 1:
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
            const QJsonObject answer = leave(berth, QDateTime::currentSecsSinceEpoch() + random.bounded(0, 24 * 3600));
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
