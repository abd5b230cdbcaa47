// A damaged store is refused at start, never taken for a first start; --fresh-store sets it aside, kept, with
// all that goes with it, and starts with new demo data. A store of 0 bytes holds nothing: it is set aside too.
#include "ServerRun.h"
#include "demo/DemoData.h"
#include "support/DevServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A file that can't be opened reads as the marker text "(missing)", so comparing its contents with
// real bytes fails visibly.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Gives SQLite's quick_check first row ("ok" when intact), the error message if the check can't
// run, or "(cannot open)".
QString quickCheck(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("(cannot open)");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    // Called outside the if: SQLite asks for the handle to be released even when opening fails,
    // and closing null does nothing.
    sqlite3_close_v2(db);
    return result;
}

// A store as the server leaves it, with one page in the middle overwritten: the page is chosen so that
// SQLite's own check finds the damage.
bool damageAPage(const QString& path)
{
    // Assumes 4096-byte pages. A file of 40960 bytes gives 10 pages, and the loop tries pages 5 to
    // 9.
    constexpr qint64 kPage = 4096;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The whole file is read first, so that a page whose damage goes unnoticed can be written back
    // as it was.
    const QByteArray whole = file.readAll();
    const qint64 pages = whole.size() / kPage;
    for (qint64 page = pages / 2; page < pages; ++page) {
        file.seek(page * kPage);
        file.write(QByteArray(kPage, '\x5a'));
        // Flushed so the separate SQLite connection in quickCheck reads the overwritten bytes.
        file.flush();
        if (quickCheck(path) != QLatin1String("ok"))
            return true;
        // quick_check still said "ok", so the page is restored and the next one is tried. Only one
        // page stays damaged at the end.
        file.seek(page * kPage);
        file.write(whole.mid(page * kPage, kPage));
        file.flush();
    }
    // No page in the second half made quick_check fail, or the file could not be opened.
    return false;
}

} // namespace

TEST(DevServerStore, ADamagedStoreIsRefusedAndKept)
{
    QTemporaryDir damagedDir;
    {
        // Scoped so the first server stops before its store is damaged.
        testsupport::DevServerProcess first(damagedDir.path());
        ASSERT_TRUE(first.start());
    }
    const QString damaged = QDir(damagedDir.path()).filePath(QStringLiteral("devserver.db"));
    // No write-ahead log is left, so the main file alone holds the store that gets damaged.
    ASSERT_FALSE(QFile::exists(damaged + QStringLiteral("-wal"))) << "the server left its log behind";
    ASSERT_TRUE(damageAPage(damaged));

    const QByteArray before = contents(damaged);
    // ServerRun::on runs the server on the folder and reports whether it listened, its exit code
    // and its error output.
    const ServerRun outcome = ServerRun::on(damagedDir.path());
    EXPECT_FALSE(outcome.listened);
    EXPECT_NE(outcome.exitCode, 0);
    // The error must name the damaged file and point to --fresh-store.
    EXPECT_TRUE(outcome.errors.contains(damaged) && outcome.errors.contains(QStringLiteral("--fresh-store")))
        << outcome.errors.toStdString();
    // A refused store must not be touched, byte for byte.
    EXPECT_EQ(contents(damaged), before) << "the refused store was changed";
}

TEST(DevServerStore, WhatHoldsNothingIsSetAsideForANewStore)
{
    const struct
    {
        const char* name;
        const char* file; // what the folder holds
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"a store of 0 bytes", "devserver.db", QByteArray(), "is empty (0 bytes)"},
        {"a journal without its store", "devserver.db-journal", QByteArray("a journal's bytes"), "without it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        {
            QFile file(QDir(dir.path()).filePath(QLatin1String(c.file)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Unlike a damaged store, these cases are handled without the flag: the server must start.
        const ServerRun run = ServerRun::on(dir.path());
        ASSERT_TRUE(run.listened) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.said))) << run.errors.toStdString();
        // Sorted by name; exactly one file set aside, holding the original bytes, must be found.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("devserver.db.old-*")}, QDir::Files, QDir::Name);
        ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
        EXPECT_EQ(contents(QDir(dir.path()).filePath(aside.first())), c.bytes);
        // The console names the file it set aside.
        EXPECT_TRUE(run.errors.contains(aside.first())) << run.errors.toStdString();

        // The new store is whole: the next start takes it as it is.
        const ServerRun again = ServerRun::on(dir.path());
        EXPECT_TRUE(again.listened) << again.errors.toStdString();
        // Still exactly one: the second start set nothing aside, so the store made on the first
        // start was whole.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("devserver.db.old-*")}, QDir::Files).size(), 1);
    }
}

TEST(DevServerStore, AFreshStoreKeepsTheOldOneAside)
{
    QTemporaryDir dir;
    const QDir data(dir.path());
    // The store, the journal beside it and its pictures: what is set aside goes together.
    const QList<std::pair<QString, QByteArray>> old = {
        {QStringLiteral("devserver.db"), "not a store at all"},
        {QStringLiteral("devserver.db-journal"), "its journal"},
        {QStringLiteral("files/13800138000_mine.png"), "its picture"},
    };
    ASSERT_TRUE(data.mkpath(QStringLiteral("files")));
    for (const auto& [name, bytes] : old) {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // "not a store at all" is damaged, so without --fresh-store the start fails.
    EXPECT_NE(ServerRun::on(dir.path()).exitCode, 0);

    const ServerRun fresh = ServerRun::on(dir.path(), {QStringLiteral("--fresh-store")});
    ASSERT_TRUE(fresh.listened) << fresh.errors.toStdString();
    const QStringList aside = data.entryList({QStringLiteral("devserver.db.old-*")}, QDir::Files, QDir::Name);
    // The store and its journal become 2 files. The renamed "files" folder is a directory, so
    // QDir::Files leaves it out.
    ASSERT_EQ(aside.size(), 2) << data.entryList().join(u' ').toStdString();
    EXPECT_TRUE(fresh.errors.contains(aside.first())) << fresh.errors.toStdString();
    // By name, the store's aside copy sorts before its journal's, which only adds a suffix. The
    // stamp is what follows "devserver.db", starting ".old-".
    const QString stamp = aside.first().mid(QStringLiteral("devserver.db").size());
    for (const auto& [name, bytes] : old) {
        // With stamp S, the journal is kept as devserver.db S-journal and the picture as files
        // S/13800138000_mine.png, written with no spaces.
        const QString kept =
            name.startsWith(QLatin1String("files/"))
                ? QStringLiteral("files") + stamp + name.mid(QStringLiteral("files").size())
                : QStringLiteral("devserver.db") + stamp + name.mid(QStringLiteral("devserver.db").size());
        EXPECT_EQ(contents(data.filePath(kept)), bytes) << kept.toStdString();
        // The old bytes must be gone from every original path, not copied into the new store.
        EXPECT_NE(contents(data.filePath(name)), bytes) << name.toStdString() << " stayed in the new world";
    }

    // The new store holds the demo data and starts again without the flag.
    testsupport::DevServerProcess again(dir.path());
    ASSERT_TRUE(again.start()) << again.log().toStdString();
    // A successful demo login ("000000") shows the new store holds the demo data.
    const std::string login = demoLoginAnswer(again.port());
    EXPECT_NE(login.find("\"000000\""), std::string::npos) << login;
}
