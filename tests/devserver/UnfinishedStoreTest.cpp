// A first start killed before its store was made leaves a store file and the journal of its first write: the
// next start makes the store afresh and says so. A store that holds anything, with a version or rows, is
// still refused and left as it is, whatever journal lies beside it.
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

bool run(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Leaves in `folder` the store and journal a process killed half-way through a write leaves: `committed` is
// written whole, then `interrupted` is begun in a transaction (a small page cache makes it write to the store
// before its end), and the files are copied as they are at that moment.
void writeInterrupted(const QString& folder, const QString& committed, const QString& interrupted)
{
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("devserver.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_TRUE(run(db, QStringLiteral("PRAGMA cache_size = 2;") + committed)) << sqlite3_errmsg(db);
    ASSERT_TRUE(run(db, QStringLiteral("BEGIN IMMEDIATE;") + interrupted)) << sqlite3_errmsg(db);
    for (const char* suffix : {"", "-journal"}) {
        const QString from = path + QLatin1String(suffix);
        const QString to = QDir(folder).filePath(QStringLiteral("devserver.db") + QLatin1String(suffix));
        ASSERT_TRUE(QFile::exists(from)) << from.toStdString();
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    run(db, QStringLiteral("ROLLBACK"));
    sqlite3_close(db);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The server's first start on the folder: its address once it serves, or its console when it ends.
struct Start
{
    bool served = false;
    QString console;
};

Start startOn(const QString& folder)
{
    testsupport::DevServerProcess server(folder);
    Start start;
    start.served = server.start();
    start.console = server.log();
    return start;
}

// Writes many rows of a kilobyte: more than the small cache holds, so they reach the store before the end.
const QString kSpill = QStringLiteral("CREATE TABLE pad(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 200) INSERT INTO pad SELECT randomblob(1000) FROM n;");

} // namespace

TEST(DevServerUnfinishedStore, AFirstStartCutShortIsMadeAfresh)
{
    // What the first write of a first start leaves when it is killed: nothing yet in the store, or its first
    // pages, each with the journal that undoes them.
    const struct
    {
        const char* name;
        QString interrupted;
        qint64 storeBytes; // -1: more than nothing
    } cases[] = {
        {"an empty store and its journal", QStringLiteral("CREATE TABLE t(x);"), 0},
        {"a store's first pages and their journal", kSpill, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(writeInterrupted(dir.path(), QString(), c.interrupted));
        const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
        if (c.storeBytes >= 0)
            ASSERT_EQ(QFileInfo(store).size(), c.storeBytes);
        else
            ASSERT_GT(QFileInfo(store).size(), 0);

        const Start start = startOn(dir.path());
        EXPECT_TRUE(start.served) << start.console.toStdString();
        EXPECT_TRUE(start.console.contains(QStringLiteral("never finished")) && start.console.contains(store))
            << start.console.toStdString();
        EXPECT_FALSE(QFile::exists(store + QStringLiteral("-journal")));

        // The store made afresh is whole: the next start takes it as it is.
        const Start again = startOn(dir.path());
        EXPECT_TRUE(again.served) << again.console.toStdString();
        EXPECT_EQ(again.console.count(QStringLiteral("never finished")), 1) << again.console.toStdString();
    }
}

TEST(DevServerUnfinishedStore, AStoreThatHoldsAnythingIsStillRefused)
{
    const struct
    {
        const char* name;
        QString committed;
    } cases[] = {
        // As servers before the schema version left their stores: rows, and no version.
        {"rows without a version", QStringLiteral("CREATE TABLE seeds(name TEXT PRIMARY KEY);"
                                                  "INSERT INTO seeds VALUES ('demo-user');")},
        {"a version without rows", QStringLiteral("CREATE TABLE seeds(name TEXT PRIMARY KEY);"
                                                  "PRAGMA user_version = 1;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(writeInterrupted(dir.path(), c.committed, kSpill));
        const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
        const QByteArray before = contents(store);
        const QByteArray journalBefore = contents(store + QStringLiteral("-journal"));

        const Start start = startOn(dir.path());
        EXPECT_FALSE(start.served);
        EXPECT_TRUE(start.console.contains(store) && start.console.contains(QStringLiteral("--fresh-store")))
            << start.console.toStdString();
        EXPECT_FALSE(start.console.contains(QStringLiteral("never finished"))) << start.console.toStdString();
        EXPECT_EQ(contents(store), before) << "the refused store was changed";
        EXPECT_EQ(contents(store + QStringLiteral("-journal")), journalBefore) << "its journal was changed";
    }
}
