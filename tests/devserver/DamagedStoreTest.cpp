// A store that is empty or damaged is refused at start, never taken for a first start; --fresh-store sets it
// aside, kept, and starts with new demo data.
#include "demo/DemoData.h"
#include "support/DevServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

namespace {

struct Outcome
{
    bool listened = false; // it started serving (and was stopped again)
    int exitCode = -1;     // when it ended on its own
    QString errors;
};

// Runs the server on the folder with the extra arguments, until it serves or ends.
Outcome runServer(const QString& dataDir, const QStringList& extra = {})
{
    QProcess process;
    process.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir} +
                      extra);
    Outcome outcome;
    // A loaded machine may take long to make a fresh store, and the line may come in pieces: read until it is
    // whole or the server has ended.
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!out.contains("listening on") && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    if (out.startsWith("listening on")) {
        outcome.listened = true;
        process.terminate();
        process.waitForFinished(5000);
    } else if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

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
    sqlite3_close_v2(db);
    return result;
}

// A store as the server leaves it, with one page in the middle overwritten: the page is chosen so that
// SQLite's own check finds the damage.
bool damageAPage(const QString& path)
{
    constexpr qint64 kPage = 4096;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray whole = file.readAll();
    const qint64 pages = whole.size() / kPage;
    for (qint64 page = pages / 2; page < pages; ++page) {
        file.seek(page * kPage);
        file.write(QByteArray(kPage, '\x5a'));
        file.flush();
        if (quickCheck(path) != QLatin1String("ok"))
            return true;
        file.seek(page * kPage);
        file.write(whole.mid(page * kPage, kPage));
        file.flush();
    }
    return false;
}

} // namespace

TEST(DevServerStore, AnEmptyOrDamagedStoreIsRefusedAndKept)
{
    QTemporaryDir emptyDir;
    const QString empty = QDir(emptyDir.path()).filePath(QStringLiteral("devserver.db"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir damagedDir;
    {
        testsupport::DevServerProcess first(damagedDir.path());
        ASSERT_TRUE(first.start());
    }
    const QString damaged = QDir(damagedDir.path()).filePath(QStringLiteral("devserver.db"));
    ASSERT_FALSE(QFile::exists(damaged + QStringLiteral("-wal"))) << "the server left its log behind";
    ASSERT_TRUE(damageAPage(damaged));

    for (const QString& store : {empty, damaged}) {
        const QByteArray before = contents(store);
        const Outcome outcome = runServer(QFileInfo(store).path());
        EXPECT_FALSE(outcome.listened) << store.toStdString();
        EXPECT_NE(outcome.exitCode, 0) << store.toStdString();
        EXPECT_TRUE(outcome.errors.contains(store) && outcome.errors.contains(QStringLiteral("--fresh-store")))
            << outcome.errors.toStdString();
        EXPECT_EQ(contents(store), before) << "the refused store was changed";
    }
}

TEST(DevServerStore, AFreshStoreKeepsTheOldOneAside)
{
    QTemporaryDir dir;
    const QString store = QDir(dir.path()).filePath(QStringLiteral("devserver.db"));
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a store at all");
    }
    EXPECT_NE(runServer(dir.path()).exitCode, 0);

    const Outcome fresh = runServer(dir.path(), {QStringLiteral("--fresh-store")});
    ASSERT_TRUE(fresh.listened) << fresh.errors.toStdString();
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("devserver.db.old-*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
    EXPECT_EQ(contents(QDir(dir.path()).filePath(aside.first())), "not a store at all");
    EXPECT_TRUE(fresh.errors.contains(aside.first())) << fresh.errors.toStdString();

    // The new store holds the demo data and starts again without the flag.
    testsupport::DevServerProcess again(dir.path());
    ASSERT_TRUE(again.start()) << again.log().toStdString();
    httplib::Client client("127.0.0.1", again.port());
    const auto login = client.Post("/xq-app-inf/user/login",
                                   QStringLiteral(R"({"usercode":"%1","password":"%2","type":"1"})")
                                       .arg(DemoData::kUser, DemoData::kPassword)
                                       .toStdString(),
                                   "application/json");
    ASSERT_TRUE(login);
    EXPECT_NE(login->body.find("\"000000\""), std::string::npos) << login->body;
}
