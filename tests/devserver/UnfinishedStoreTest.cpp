// A first start killed before its store was made leaves a store file and the journal of its first write: the
// next start sets them aside, makes the store afresh and says so. A store that holds anything, with a version
// or rows, is still refused and left as it is, whatever journal lies beside it.
#include "demo/DemoData.h"
#include "support/DevLedger.h"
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

// The journal a first start killed early leaves beside its store: its header says the store was 0 pages long,
// so rolled back onto any store it would empty it.
void writeFirstStartJournal(const QString& store)
{
    QFile journal(store + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    const QByteArray header = QByteArray::fromHex("d9d505f920a163d7" // magic
                                                  "00000000"         // records
                                                  "5a5a5a5a"         // checksum's start
                                                  "00000000"         // pages the store had
                                                  "00000200"         // sector
                                                  "00001000");       // page
    ASSERT_EQ(journal.write(header.leftJustified(512, '\0')), 512);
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
        QString committed;
        QString interrupted;
        qint64 storeBytes; // -1: more than nothing
    } cases[] = {
        {"an empty store and its journal", QString(), QStringLiteral("CREATE TABLE t(x);"), 0},
        // None interrupted here: the first start's journal lies beside pages that hold nothing yet.
        {"a store's first pages, holding nothing yet, and the first start's journal",
         QStringLiteral("CREATE TABLE t(x); DROP TABLE t;"), QString(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
        if (c.interrupted.isEmpty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(store.toUtf8().constData(), &db), SQLITE_OK);
            EXPECT_TRUE(run(db, c.committed)) << sqlite3_errmsg(db);
            sqlite3_close(db);
            ASSERT_NO_FATAL_FAILURE(writeFirstStartJournal(store));
        } else {
            ASSERT_NO_FATAL_FAILURE(writeInterrupted(dir.path(), c.committed, c.interrupted));
        }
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
        // Its own pages, read without the journal, hold a table: whatever the journal would undo.
        {"a table in the first pages written", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(writeInterrupted(dir.path(), c.committed, kSpill));
        const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
        const QByteArray before = contents(store);
        const QByteArray journalBefore = contents(store + QStringLiteral("-journal"));
        ASSERT_FALSE(before.isEmpty());

        const Start start = startOn(dir.path());
        EXPECT_FALSE(start.served);
        EXPECT_TRUE(start.console.contains(store) && start.console.contains(QStringLiteral("--fresh-store")))
            << start.console.toStdString();
        EXPECT_FALSE(start.console.contains(QStringLiteral("never finished"))) << start.console.toStdString();
        EXPECT_EQ(contents(store), before) << "the refused store was changed";
        EXPECT_EQ(contents(store + QStringLiteral("-journal")), journalBefore) << "its journal was changed";
    }
}

TEST(DevServerUnfinishedStore, AUsedStoreBesideAFirstStartsJournalIsKept)
{
    const struct
    {
        const char* name;
        bool killed; // its last rows are still in its log, beside it
    } stores[] = {
        {"a store stopped cleanly", false},
        {"a store killed, its rows in its log", true},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
        qint64 balance = 0;
        {
            testsupport::DevServerProcess used(dir.path());
            ASSERT_TRUE(used.start()) << used.log().toStdString();
            {
                const testsupport::DevLedger ledger(store);
                ASSERT_TRUE(ledger.exec(QStringLiteral("INSERT INTO movements(usercode, amount_fen, kind, order_id,"
                                                       " at) VALUES ('%1', 3495, 'recharge', 0, 0)")
                                            .arg(DemoData::kUser)));
                balance = ledger.balanceFen(DemoData::kUser);
            }
            if (c.killed)
                used.kill();
        }
        ASSERT_EQ(QFile::exists(store + QStringLiteral("-wal")), c.killed);
        // Beside it, the journal of a first start killed early (a saved store copied back into its folder).
        ASSERT_NO_FATAL_FAILURE(writeFirstStartJournal(store));
        const QByteArray before = contents(store);
        const QByteArray logBefore = contents(store + QStringLiteral("-wal"));

        const Start start = startOn(dir.path());
        // Whatever the start decides, the store's pages, and its log, are still in the folder, and it says where.
        QString keptAs;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            const QString kept = QDir(dir.path()).filePath(name);
            if (contents(kept) == before && contents(kept + QStringLiteral("-wal")) == logBefore)
                keptAs = name;
        }
        ASSERT_FALSE(keptAs.isEmpty()) << "the store is lost: " << start.console.toStdString();
        EXPECT_TRUE(start.console.contains(keptAs)) << start.console.toStdString();
        EXPECT_FALSE(start.console.contains(QStringLiteral("never finished"))) << start.console.toStdString();

        // Put back without the journal, it holds the wallet as it was.
        QTemporaryDir back;
        const QString restored = QDir(back.path()).filePath(QStringLiteral("devserver.db"));
        for (const char* suffix : {"", "-wal"}) {
            const QString kept = QDir(dir.path()).filePath(keptAs) + QLatin1String(suffix);
            ASSERT_TRUE(!QFile::exists(kept) || QFile::copy(kept, restored + QLatin1String(suffix)));
        }
        EXPECT_EQ(testsupport::DevLedger(restored).balanceFen(DemoData::kUser), balance);
    }
}
