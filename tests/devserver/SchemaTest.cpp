// The store's schema version: a store made before stores carried a version opens with its rows, a new one
// reaches the latest version, and one from a later server is refused untouched.
#include "store/Schema.h"
#include "store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first column of the first row as an integer, or -1 when there is no row.
qint64 number(Store& store, const char* sql)
{
    Store::Statement row(store, sql);
    return row.next() ? row.integer(0) : -1;
}

// Tables as servers without a schema version left them: the first of them lacked the later columns.
QString unversionedTables(bool withLaterColumns)
{
    // Without the later columns, sessions lacks last_used and berths lacks arrived_at, and the
    // inserts leave them out. With them, the session gets last_used 300 and the berth arrived_at
    // 400. The six arguments fill %1 to %6 in that order.
    return QStringLiteral(
               "CREATE TABLE seeds(name TEXT PRIMARY KEY);"
               "CREATE TABLE users(userid INTEGER PRIMARY KEY, usercode TEXT NOT NULL UNIQUE, password TEXT NOT "
               "NULL, nickname TEXT, username TEXT, sex TEXT, userpic TEXT, userstatus TEXT NOT NULL DEFAULT '1',"
               " acctstatus TEXT NOT NULL DEFAULT '1', isspecial TEXT NOT NULL DEFAULT '0', clientid TEXT,"
               " created_at INTEGER NOT NULL);"
               "CREATE TABLE sessions(token TEXT PRIMARY KEY, usercode TEXT NOT NULL REFERENCES users(usercode),"
               " created_at INTEGER NOT NULL%1);"
               "CREATE TABLE sections(code TEXT PRIMARY KEY, name TEXT NOT NULL, address TEXT NOT NULL,"
               " lat REAL NOT NULL, lng REAL NOT NULL, price_text TEXT NOT NULL, free_time TEXT NOT NULL,"
               " ord INTEGER NOT NULL);"
               "CREATE TABLE berths(code TEXT PRIMARY KEY, section_code TEXT NOT NULL REFERENCES sections(code),"
               " entered_minutes_ago INTEGER, paid_minutes INTEGER%2);"
               "INSERT INTO seeds VALUES ('demo-user');"
               "INSERT INTO users(usercode, password, created_at) VALUES ('13800000000', 'x', 100);"
               "INSERT INTO sessions(token, usercode, created_at%3) VALUES ('t', '13800000000', 200%4);"
               "INSERT INTO sections VALUES ('S1', 'n', 'a', 0, 0, 'p', 'f', 1);"
               "INSERT INTO berths(code, section_code%5) VALUES ('000001', 'S1'%6);")
        .arg(withLaterColumns ? QStringLiteral(", last_used INTEGER NOT NULL DEFAULT 0") : QString(),
             withLaterColumns ? QStringLiteral(", arrived_at INTEGER") : QString(),
             withLaterColumns ? QStringLiteral(", last_used") : QString(),
             withLaterColumns ? QStringLiteral(", 300") : QString(),
             withLaterColumns ? QStringLiteral(", arrived_at") : QString(),
             withLaterColumns ? QStringLiteral(", 400") : QString());
}

// A store at path as a server without a schema version left it: these statements run on it.
void writeOldStore(const QString& path, const QString& sql)
{
    Store old;
    QString error;
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE, since an ASSERT in a void helper returns only
    // from the helper.
    ASSERT_TRUE(old.open(path, &error)) << error.toStdString();
    ASSERT_TRUE(old.exec(sql));
    // Opening and running the statements leaves user_version 0, so the store is unversioned as
    // intended.
    ASSERT_EQ(number(old, "PRAGMA user_version"), 0);
}

// A new store, open and not yet migrated.
class NewStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty devserver.db in a fresh directory, still at user_version 0.
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("devserver.db")), &error)) << error.toStdString();
    }

    QTemporaryDir dir;
    Store store;
    QString error;
};

} // namespace

TEST(DevServerSchema, AnUnversionedStoreOpensWithItsRows)
{
    // Both kinds of unversioned store must migrate with their rows kept.
    for (const bool withLaterColumns : {false, true}) {
        SCOPED_TRACE(withLaterColumns ? "with the later columns" : "without the later columns");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("devserver.db"));
        ASSERT_NO_FATAL_FAILURE(writeOldStore(path, unversionedTables(withLaterColumns)));
        Store store;
        QString error;
        ASSERT_TRUE(store.open(path, &error)) << error.toStdString();
        // Only migrate raises the version; open alone left 0 in writeOldStore.
        ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
        EXPECT_EQ(number(store, "PRAGMA user_version"), Schema::latestVersion());
        EXPECT_EQ(number(store, "SELECT COUNT(*) FROM seeds WHERE name = 'demo-user'"), 1);
        EXPECT_EQ(number(store, "SELECT created_at FROM users WHERE usercode = '13800000000'"), 100);
        // A session without a last use counts as used when it was made.
        EXPECT_EQ(number(store, "SELECT last_used FROM sessions WHERE token = 't'"), withLaterColumns ? 300 : 200);
        // COALESCE maps NULL to -2, so the arrived_at column added by migration shows as NULL
        // where no value existed.
        EXPECT_EQ(number(store, "SELECT COALESCE(arrived_at, -2) FROM berths WHERE code = '000001'"),
                  withLaterColumns ? 400 : -2);
        // movements did not exist in the old tables; an empty count proves it now does.
        EXPECT_EQ(number(store, "SELECT COUNT(*) FROM movements"), 0) << "the tables it lacked are made";

        // Opening it again changes nothing.
        ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
        // The second run keeps the one session and does not fail.
        EXPECT_EQ(number(store, "SELECT COUNT(*) FROM sessions"), 1);
    }
}

TEST(DevServerSchema, AnEarlierDemoGetsTheBerthsItLacked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devserver.db"));
    {
        // The demo lots as an earlier server made them: two berths of today's demo were not there yet, and one
        // was empty that has a car today.
        Store old;
        QString error;
        ASSERT_TRUE(old.open(path, &error)) << error.toStdString();
        // A demo-lots seed plus sections CL0001 and CL0003, with three berths between them.
        ASSERT_TRUE(old.exec(unversionedTables(true) +
                             QStringLiteral("INSERT INTO seeds VALUES ('demo-lots');"
                                            "INSERT INTO sections VALUES ('CL0001', 'n', 'a', 0, 0, 'p', 'f', 2);"
                                            "INSERT INTO sections VALUES ('CL0003', 'n', 'a', 0, 0, 'p', 'f', 3);"
                                            "INSERT INTO berths(code, section_code, entered_minutes_ago) VALUES"
                                            " ('100101', 'CL0001', 25), ('100103', 'CL0001', NULL),"
                                            " ('100301', 'CL0003', 60);")));
    }
    Store store;
    QString error;
    ASSERT_TRUE(store.open(path, &error)) << error.toStdString();
    ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
    struct Case
    {
        const char* sql;
        qint64 expected;
    };
    // After migration, CL0001 has 8 berths and CL0003 has 6. 100107 and 100108 are added empty,
    // while 100305 and 100306 get cars of 5 and 240 minutes.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM berths WHERE code IN ('100107', '100108') AND section_code = 'CL0001'"
         " AND entered_minutes_ago IS NULL",
         2},
        {"SELECT entered_minutes_ago FROM berths WHERE code = '100305' AND section_code = 'CL0003'", 5},
        {"SELECT entered_minutes_ago FROM berths WHERE code = '100306' AND section_code = 'CL0003'", 240},
        // What the folder has stays as it is; a lot it does not have gets no berths.
        {"SELECT COALESCE(entered_minutes_ago, -1) FROM berths WHERE code = '100103'", -1},
        {"SELECT entered_minutes_ago FROM berths WHERE code = '100101'", 25},
        {"SELECT COUNT(*) FROM berths WHERE section_code IN ('CL0002', 'CL0004')", 0},
        {"SELECT COUNT(*) FROM berths WHERE section_code IN ('CL0001', 'CL0003')", 8 + 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number(store, c.sql), c.expected) << c.sql;
}

TEST_F(NewStore, FindsASectionsBerthsAndRulesByIndex)
{
    ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
    for (const char* table : {"berths", "charge_rules"}) {
        // An EXPLAIN QUERY PLAN row carries the step text in column 3; a search by index names
        // "USING INDEX" there.
        const QByteArray plan =
            QByteArray("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM ") + table + " WHERE section_code = ?";
        Store::Statement row(store, plan.constData());
        QString steps;
        while (row.next())
            steps += row.text(3) + QLatin1Char(';');
        // A plain table scan would name no index and fail this check.
        EXPECT_TRUE(steps.contains(QStringLiteral("USING")) && steps.contains(QStringLiteral("INDEX")))
            << table << ": " << steps.toStdString();
    }
}

TEST_F(NewStore, ReachesTheLatestVersion)
{
    ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
    EXPECT_GE(Schema::latestVersion(), 1);
    EXPECT_EQ(number(store, "PRAGMA user_version"), Schema::latestVersion());
    // A new store gets the later columns too.
    EXPECT_EQ(number(store, "SELECT COUNT(*) FROM pragma_table_info('berths') WHERE name = 'arrived_at'"), 1);
}

TEST_F(NewStore, OfALaterServerIsRefusedUntouched)
{
    // One past what this build knows, as a later server would write.
    const int later = Schema::latestVersion() + 1;
    ASSERT_TRUE(store.exec(QStringLiteral("PRAGMA user_version = %1").arg(later)));
    // Counted beforehand, to show that migrate adds no table.
    const qint64 tablesBefore = number(store, "SELECT COUNT(*) FROM sqlite_master");

    // Refused, with an error that calls the version newer and names it.
    EXPECT_FALSE(Schema::migrate(store, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer")) && error.contains(QString::number(later)))
        << error.toStdString();
    // The version is left as the later server set it.
    EXPECT_EQ(number(store, "PRAGMA user_version"), later);
    EXPECT_EQ(number(store, "SELECT COUNT(*) FROM sqlite_master"), tablesBefore);
}

// Payments made before each kept its own minutes get them from their orders where the order tells them: a
// pre-buy never renewed its order's minutes, arrears the overtime of a pre-buy or the whole post-paid stay;
// a renewed pre-buy and its renewals cannot be told apart and keep 0.
TEST(DevServerSchema, EarlierPaymentsTakeTheirMinutesFromTheirOrders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devserver.db"));
    ASSERT_NO_FATAL_FAILURE(writeOldStore(
        path,
        unversionedTables(true) +
            QStringLiteral(
                "CREATE TABLE movements(id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, amount_fen INTEGER NOT NULL,"
                " kind TEXT NOT NULL, order_id INTEGER NOT NULL DEFAULT 0, at INTEGER NOT NULL);"
                "CREATE TABLE orders(id INTEGER PRIMARY KEY, ocode TEXT NOT NULL UNIQUE, usercode TEXT NOT NULL,"
                " berth_code TEXT NOT NULL, section_code TEXT NOT NULL, plate TEXT NOT NULL, applytype INTEGER NOT "
                "NULL,"
                " status INTEGER NOT NULL, entered_at INTEGER NOT NULL, left_at INTEGER NOT NULL DEFAULT 0,"
                " paid_until INTEGER NOT NULL DEFAULT 0, prepaid_minutes INTEGER NOT NULL DEFAULT 0,"
                " paid_fen INTEGER NOT NULL DEFAULT 0, arrears_fen INTEGER NOT NULL DEFAULT 0,"
                " start_charge TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL);"
                // 1: two hours bought, left half an hour late; 2: bought and renewed; 3: post-paid for 119 minutes.
                "INSERT INTO orders(id, ocode, usercode, berth_code, section_code, plate, applytype, status, "
                "entered_at,"
                " left_at, paid_until, prepaid_minutes, created_at) VALUES"
                " (1, 'A', 'u', 'b1', 'S1', 'p', 0, 5, 0, 9000, 7200, 120, 0),"
                " (2, 'B', 'u', 'b2', 'S1', 'p', 0, 5, 0, 10800, 10800, 180, 0),"
                " (3, 'C', 'u', 'b3', 'S1', 'p', 2, 5, 0, 7140, 0, 0, 0);"
                "INSERT INTO movements(id, usercode, amount_fen, kind, order_id, at) VALUES"
                " (1, 'u', 10000, 'recharge', 0, 0), (2, 'u', -1000, 'prebuy', 1, 1), (3, 'u', -400, 'arrears', 1, 2),"
                " (4, 'u', -1000, 'prebuy', 2, 3), (5, 'u', -400, 'renewal', 2, 4), (6, 'u', -1000, 'arrears', 3, "
                "5);")));
    Store store;
    QString error;
    ASSERT_TRUE(store.open(path, &error)) << error.toStdString();
    ASSERT_TRUE(Schema::migrate(store, &error)) << error.toStdString();
    QList<qint64> minutes;
    Store::Statement rows(store, "SELECT minutes FROM movements ORDER BY id");
    while (rows.next())
        minutes.append(rows.integer(0));
    // Seconds become minutes here. Order 1's pre-buy gets its 120 prepaid minutes; it left at 9000
    // s against paid_until 7200 s, 1800 s late, so its arrears get 30. Order 3, post-paid, stayed
    // 7140 s, which is 119 minutes. Order 2 has a renewal, so both its payments keep 0, as does
    // the recharge.
    EXPECT_EQ(minutes, (QList<qint64>{0, 120, 30, 0, 0, 119}));
}
