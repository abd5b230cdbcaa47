// A first start killed before its store was made leaves a store file and the journal of its first write: the
// next start sets them aside, makes the store afresh and says so. A store that holds anything, with a version
// or rows, is never taken for one: with its own journal it is refused and left as it is, and a journal that is
// not its own is set aside alone.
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

namespace {

// The journal a store's own switch to its log leaves when the switch is cut short: its header records the
// store's length as it is, and it holds the store's first page as it was (in the rollback journal's mode).
void writeOwnSwitchJournal(const QString& store)
{
    const QByteArray pages = contents(store);
    const qint64 pageSize = (uchar(pages[16]) << 8) | uchar(pages[17]);
    QByteArray first = pages.left(pageSize);
    first[18] = first[19] = 1;
    quint32 checksum = 0; // from the header's start of 0: every 200th byte from the end
    for (qint64 i = pageSize - 200; i > 0; i -= 200)
        checksum += uchar(first[i]);
    const auto bigEndian = [](quint32 value) {
        return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(8, '0'));
    };
    const QByteArray header = QByteArray::fromHex("d9d505f920a163d7") + bigEndian(1) + bigEndian(0) +
                              bigEndian(quint32(pages.size() / pageSize)) + bigEndian(512) +
                              bigEndian(quint32(pageSize));
    QFile journal(store + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    const QByteArray whole = header.leftJustified(512, '\0') + bigEndian(1) + first + bigEndian(checksum);
    ASSERT_EQ(journal.write(whole), whole.size());
}

} // namespace

// A journal beside a store in use is its own only when it fits the store; one left by a first start says the
// store was 0 pages long, and rolled back it would empty the store (as would any program that opened the two
// later): it is set aside alone, under a name SQLite pairs with no store, and the store starts with its rows.
TEST(DevServerUnfinishedStore, AUsedStoreBesideAFirstStartsJournalStartsWithItsRows)
{
    const struct
    {
        const char* name;
        bool killed;     // its last rows are still in its log, beside it
        bool ownJournal; // the journal is the store's own, and is rolled back
    } stores[] = {
        {"a store stopped cleanly", false, false},
        {"a store killed, its rows in its log", true, false},
        {"a store beside its own journal, of its switch to its log", false, true},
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
        if (c.ownJournal)
            ASSERT_NO_FATAL_FAILURE(writeOwnSwitchJournal(store));
        else
            ASSERT_NO_FATAL_FAILURE(writeFirstStartJournal(store));
        const QByteArray journal = contents(store + QStringLiteral("-journal"));

        const Start start = startOn(dir.path());
        ASSERT_TRUE(start.served) << start.console.toStdString();
        EXPECT_FALSE(start.console.contains(QStringLiteral("damaged")) ||
                     start.console.contains(QStringLiteral("never finished")))
            << start.console.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("devserver.db.*")}).isEmpty())
            << "the store was set aside";
        EXPECT_EQ(testsupport::DevLedger(store).balanceFen(DemoData::kUser), balance);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("devserver.db-journal.*")}, QDir::Files);
        if (c.ownJournal) {
            EXPECT_TRUE(aside.isEmpty()) << start.console.toStdString();
            continue;
        }
        ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
        EXPECT_TRUE(aside.first().startsWith(QLatin1String("devserver.db-journal.foreign-")));
        EXPECT_EQ(contents(QDir(dir.path()).filePath(aside.first())), journal);
        EXPECT_TRUE(start.console.contains(store + QStringLiteral("-journal is not the store's own")) &&
                    start.console.contains(QStringLiteral("0 pages long")) && start.console.contains(aside.first()))
            << start.console.toStdString();
    }
}
