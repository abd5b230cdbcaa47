// A data folder of the server before payments kept their own minutes, upgraded: every payment gets the minutes
// its order tells, in work that grows with the history as it grows (not with its square), and a start that
// upgrades says so on its console.
#include "store/Schema.h"
#include "store/Store.h"
#include "support/DevServerProcess.h"
#include "support/PreviousStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <limits>

namespace {

qint64 number(Store& store, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    Store::Statement row(store, text.constData());
    return row.next() ? row.integer(0) : -1;
}

// The count of payments of the upgraded store whose minutes differ from what their orders tell: a pre-buy
// never renewed bought its order's minutes, a renewed one and its renewals keep 0, arrears and a deduction
// paid the ten minutes past the bought time.
qint64 wrongMinutes(Store& store)
{
    return number(store, QStringLiteral("SELECT COUNT(*) FROM movements m LEFT JOIN orders o ON o.id = m.order_id"
                                        " WHERE m.minutes != CASE WHEN m.kind = 'prebuy' AND o.id % 4 != 0"
                                        "  THEN 60 + o.id % 120 WHEN m.kind IN ('arrears', 'deduction') THEN 10"
                                        "  ELSE 0 END AND m.usercode = 'u'"));
}

// SQLite's virtual machine steps on every connection opened while it is counting, in thousands; a
// connection stops its statement once the budget is spent.
std::atomic<qint64> g_thousands{0};
std::atomic<qint64> g_budget{0};

int countStep(void*)
{
    return ++g_thousands > g_budget ? 1 : 0;
}

int countOnConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_progress_handler(db, 1000, countStep, nullptr);
    return SQLITE_OK;
}

// Upgrades the store at path within the budget: true when it reached the latest version; the steps it took.
bool upgradeCounting(const QString& path, qint64 budget, qint64* thousands)
{
    const auto entry = reinterpret_cast<void (*)()>(&countOnConnection);
    g_thousands = 0;
    g_budget = budget;
    sqlite3_auto_extension(entry);
    bool upgraded = false;
    {
        Store store;
        QString error;
        upgraded = store.open(path, &error) && Schema::migrate(store, &error);
    }
    sqlite3_cancel_auto_extension(entry);
    *thousands = g_thousands;
    return upgraded;
}

} // namespace

// A history four times as long takes about four times the work: the renewals of each pre-buy's order are
// not sought through every payment.
TEST(DevServerStoreUpgrade, PaymentsGetTheirMinutesInWorkThatGrowsWithTheHistory)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.db"));
    const QString large = dir.filePath(QStringLiteral("large.db"));
    ASSERT_TRUE(testsupport::writeStoreBeforePaymentMinutes(small, 1000));
    ASSERT_TRUE(testsupport::writeStoreBeforePaymentMinutes(large, 4000));

    qint64 smallSteps = 0;
    ASSERT_TRUE(upgradeCounting(small, std::numeric_limits<qint64>::max(), &smallSteps));
    qint64 largeSteps = 0;
    ASSERT_TRUE(upgradeCounting(large, 8 * smallSteps, &largeSteps))
        << "four times the payments took over eight times the work: " << smallSteps << " thousand steps for 1000 "
        << "orders, over " << largeSteps << " thousand for 4000";

    for (const QString& path : {small, large}) {
        Store store;
        QString error;
        ASSERT_TRUE(store.open(path, &error)) << error.toStdString();
        EXPECT_EQ(number(store, QStringLiteral("PRAGMA user_version")), Schema::latestVersion());
        EXPECT_EQ(wrongMinutes(store), 0) << path.toStdString();
        EXPECT_GT(number(store, QStringLiteral("SELECT COUNT(*) FROM movements WHERE minutes > 0")), 0);
    }
}

TEST(DevServerStoreUpgrade, AStartThatUpgradesSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(
        testsupport::writeStoreBeforePaymentMinutes(QDir(dir.path()).filePath(QStringLiteral("devserver.db")), 100));
    testsupport::DevServerProcess server(dir.path());
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    EXPECT_TRUE(
        server.log().contains(QStringLiteral("upgrading the store")) &&
        server.log().contains(QStringLiteral("schema version %1").arg(testsupport::kVersionBeforePaymentMinutes + 1)))
        << server.log().toStdString();
    {
        Store store;
        QString error;
        server.stop();
        ASSERT_TRUE(store.open(server.databasePath(), &error)) << error.toStdString();
        EXPECT_EQ(wrongMinutes(store), 0);
    }

    // A store already at the latest version starts without a word of upgrading.
    const qsizetype before = server.log().size();
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    EXPECT_FALSE(server.log().mid(before).contains(QStringLiteral("upgrading"))) << server.log().toStdString();
}
