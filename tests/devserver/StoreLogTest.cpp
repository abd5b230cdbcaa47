// A store takes no log that is not its own: one found beside it is set aside alone, under a name SQLite pairs
// with no store, and the start says which and why; the store's own log, left by a kill, is still replayed. A
// new store takes the store's name only when it is whole, and what is set aside together keeps one stamp.
#include "ServerRun.h"
#include "demo/DemoData.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "support/DevLedger.h"
#include "support/DevServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void copyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
}

QString storeIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("devserver.db"));
}

// A recharge of the demo user, written beside the running server as the operator's staff would.
void recharge(const QString& store, qint64 fen)
{
    const testsupport::DevLedger ledger(store);
    ASSERT_TRUE(ledger.exec(QStringLiteral("INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                                           " VALUES ('%1', %2, 'recharge', 0, 0)")
                                .arg(DemoData::kUser)
                                .arg(fen)));
}

// The demo user as the store holds him: his wallet and whether his avatar's record and bytes are there.
struct User
{
    qint64 walletFen = -1;
    bool avatar = false;
};

User userIn(const QString& folder)
{
    const testsupport::DevLedger ledger(storeIn(folder));
    User user;
    user.walletFen =
        ledger.number(QStringLiteral("SELECT balance_fen FROM wallets WHERE usercode = '%1'").arg(DemoData::kUser));
    sqlite3* db = nullptr;
    sqlite3_open_v2(storeIn(folder).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT COALESCE(f.stored_as, f.name) FROM users u JOIN files f"
                                          " ON f.name = u.userpic WHERE u.usercode = '%1'")
                               .arg(DemoData::kUser)
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const QString storedAs = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        user.avatar = QFileInfo(QDir(folder).filePath(QStringLiteral("files/") + storedAs)).size() > 0;
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return user;
}

// A store in use: the demo user with 123.45 in his wallet (88.50 from the demo, and a recharge) and his avatar.
constexpr qint64 kUsedWalletFen = 12345;

void makeUsedStore(const QString& folder)
{
    testsupport::DevServerProcess server(folder);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(recharge(server.databasePath(), kUsedWalletFen - 8850));
}

// The log of a store being made, copied while its maker still has it open (as a kill leaves it): with
// `identity`, as a store of this server begins its log, otherwise as a server before stores kept an identity.
QByteArray logOfANewStore(bool identity)
{
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("made.db"));
    QString error;
    QByteArray log;
    if (identity) {
        Store store;
        EXPECT_TRUE(store.open(path, &error) && Schema::migrate(store, &error)) << error.toStdString();
        log = contents(path + QStringLiteral("-wal"));
    } else {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL; CREATE TABLE seeds(name TEXT PRIMARY KEY);"
                               "CREATE TABLE wallets(usercode TEXT PRIMARY KEY, balance_fen INTEGER NOT NULL);"
                               "INSERT INTO wallets VALUES ('13800138000', 8850); PRAGMA user_version = 5;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        log = contents(path + QStringLiteral("-wal"));
        sqlite3_close(db);
    }
    EXPECT_GT(log.size(), 32 + 4096) << "the log holds no frame";
    return log;
}

QStringList namesIn(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DevServerStoreLog, ALogNotTheStoresOwnIsSetAsideAlone)
{
    enum class Log { FirstStartBefore, NewStore, EarlierOfThisStore, OwnAfterAKill };
    const struct
    {
        const char* name;
        Log log;
        const char* why; // what the console says of it; none for the store's own
    } cases[] = {
        {"the log of a first start of a server before stores kept an identity", Log::FirstStartBefore,
         "carries no store's identity"},
        {"the log of a new store, made by a first start that was killed", Log::NewStore, "another store"},
        {"an earlier log of this store, from before a restart", Log::EarlierOfThisStore, "from another time"},
        {"the store's own log, left by a kill", Log::OwnAfterAKill, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString store = storeIn(dir.path());
        ASSERT_NO_FATAL_FAILURE(makeUsedStore(dir.path()));
        qint64 walletFen = kUsedWalletFen;
        QByteArray log;
        if (c.log == Log::FirstStartBefore || c.log == Log::NewStore) {
            log = logOfANewStore(c.log == Log::NewStore);
        } else {
            // The server killed with a recharge in its log: that log is the store's own.
            testsupport::DevServerProcess server(dir.path());
            ASSERT_TRUE(server.start()) << server.log().toStdString();
            ASSERT_NO_FATAL_FAILURE(recharge(store, 100));
            walletFen += 100;
            server.kill();
            log = contents(store + QStringLiteral("-wal"));
            ASSERT_GT(log.size(), 32 + 4096);
            if (c.log == Log::EarlierOfThisStore) {
                // Taken back by the next start; another recharge; a clean stop: then the old log put back.
                ASSERT_TRUE(server.start()) << server.log().toStdString();
                ASSERT_NO_FATAL_FAILURE(recharge(store, 200));
                walletFen += 200;
                server.stop();
                ASSERT_FALSE(QFile::exists(store + QStringLiteral("-wal")));
            }
        }
        if (c.log != Log::OwnAfterAKill) {
            QFile file(store + QStringLiteral("-wal"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(log), log.size());
        }

        const ServerRun run = ServerRun::on(dir.path());
        ASSERT_TRUE(run.listened) << run.errors.toStdString();
        const User user = userIn(dir.path());
        EXPECT_EQ(user.walletFen, walletFen) << run.errors.toStdString();
        EXPECT_TRUE(user.avatar);
        const QStringList aside = namesIn(dir.path(), QStringLiteral("devserver.db-wal.*"));
        if (!c.why) {
            EXPECT_TRUE(aside.isEmpty()) << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(QStringLiteral("not the store's own"))) << run.errors.toStdString();
            continue;
        }
        // Alone, under a name that pairs with no store, and said: which file, why, and where it went.
        ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
        EXPECT_TRUE(aside.first().startsWith(QLatin1String("devserver.db-wal.foreign-")));
        EXPECT_EQ(contents(QDir(dir.path()).filePath(aside.first())), log);
        EXPECT_TRUE(namesIn(dir.path(), QStringLiteral("devserver.db.*")).isEmpty());
        EXPECT_TRUE(run.errors.contains(store + QStringLiteral("-wal is not the store's own")) &&
                    run.errors.contains(QLatin1String(c.why)) && run.errors.contains(aside.first()))
            << run.errors.toStdString();
    }
}

// The way back the README gives: the kept store put back under its own name, over a store whose server was
// killed and left its log and index beside it.
TEST(DevServerStoreLog, AStorePutBackTakesNotTheLogOfTheStoreItReplaces)
{
    QTemporaryDir dir;
    QDir data(dir.path());
    const QString store = storeIn(dir.path());
    ASSERT_NO_FATAL_FAILURE(makeUsedStore(dir.path()));
    const ServerRun fresh = ServerRun::on(dir.path(), {QStringLiteral("--fresh-store")});
    ASSERT_TRUE(fresh.listened) << fresh.errors.toStdString();
    const QStringList kept = namesIn(dir.path(), QStringLiteral("devserver.db.old-*"));
    ASSERT_EQ(kept.size(), 1) << data.entryList().join(u' ').toStdString();
    const QString stamp = kept.first().mid(QStringLiteral("devserver.db").size());
    {
        testsupport::DevServerProcess other(dir.path());
        ASSERT_TRUE(other.start()) << other.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(recharge(store, 1));
        other.kill();
    }
    const QByteArray otherLog = contents(store + QStringLiteral("-wal"));
    ASSERT_GT(otherLog.size(), 32 + 4096);
    ASSERT_TRUE(QFile::exists(store + QStringLiteral("-shm")));

    ASSERT_TRUE(data.rename(QStringLiteral("files"), QStringLiteral("files.other")));
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(data.rename(kept.first(), QStringLiteral("devserver.db")));
    ASSERT_TRUE(data.rename(QStringLiteral("files") + stamp, QStringLiteral("files")));

    const ServerRun back = ServerRun::on(dir.path());
    ASSERT_TRUE(back.listened) << back.errors.toStdString();
    const User user = userIn(dir.path());
    EXPECT_EQ(user.walletFen, kUsedWalletFen) << back.errors.toStdString();
    EXPECT_TRUE(user.avatar);
    const QStringList aside = namesIn(dir.path(), QStringLiteral("devserver.db-???.foreign-*"));
    ASSERT_EQ(aside.size(), 2) << data.entryList().join(u' ').toStdString(); // the log and its index
    EXPECT_EQ(contents(data.filePath(aside.at(1))), otherLog);
    EXPECT_TRUE(back.errors.contains(QStringLiteral("another store")) && back.errors.contains(aside.at(1)))
        << back.errors.toStdString();
}

// Killed at moments of its first start, the server leaves either no store (and nothing SQLite would pair with
// one) or a store whose own pages are whole; the next start makes or takes it.
TEST(DevServerStoreLog, AKilledFirstStartLeavesNoHalfStore)
{
    const struct
    {
        const char* name;
        qint64 bytes; // of the store's files in the folder, at least, when it is killed
    } moments[] = {
        {"as its first file appears", 1},
        {"with a few pages written", 64 * 1024},
        {"with its tables written", 200 * 1024},
        {"with its demo data being written", 320 * 1024},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        QTemporaryDir dir;
        const QString store = storeIn(dir.path());
        QProcess first;
        first.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.path()});
        ASSERT_TRUE(first.waitForStarted());
        const auto written = [&] {
            qint64 sum = 0;
            for (const QFileInfo& file : QDir(dir.path()).entryInfoList({QStringLiteral("devserver.db*")}, QDir::Files))
                sum += file.size();
            return sum;
        };
        const QDeadlineTimer deadline(30000);
        while (written() < moment.bytes && first.state() == QProcess::Running && !deadline.hasExpired()) {
        }
        first.kill();
        first.waitForFinished();

        const QStringList paired{QStringLiteral("devserver.db-wal"), QStringLiteral("devserver.db-journal"),
                                 QStringLiteral("devserver.db-shm")};
        if (!QFile::exists(store)) {
            for (const QString& name : paired)
                EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(name))) << name.toStdString();
        } else {
            // The store's own pages, read without what lies beside it.
            const QByteArray uri = QUrl::fromLocalFile(store).toEncoded() + "?immutable=1";
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
                      SQLITE_OK);
            sqlite3_stmt* version = nullptr;
            const bool read = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
                              sqlite3_step(version) == SQLITE_ROW;
            EXPECT_TRUE(read && sqlite3_column_int(version, 0) == Schema::latestVersion())
                << "a half-made store took the store's name: " << sqlite3_errmsg(db);
            sqlite3_finalize(version);
            sqlite3_close_v2(db);
        }

        const ServerRun next = ServerRun::on(dir.path());
        ASSERT_TRUE(next.listened) << next.errors.toStdString();
        EXPECT_TRUE(namesIn(dir.path(), QStringLiteral("devserver.db.*")).isEmpty())
            << QDir(dir.path()).entryList().join(u' ').toStdString();
        EXPECT_EQ(userIn(dir.path()).walletFen, 8850);
    }
}

TEST(DevServerStoreLog, WhatIsSetAsideTogetherKeepsOneStampWhenAStartIsStoppedBetweenRenames)
{
    QTemporaryDir dir;
    const QDir data(dir.path());
    const QString store = storeIn(dir.path());
    ASSERT_NO_FATAL_FAILURE(makeUsedStore(dir.path()));
    {
        // Killed with its last recharge in its log: the kept store needs it.
        testsupport::DevServerProcess server(dir.path());
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(recharge(store, 100));
        server.kill();
    }
    ASSERT_TRUE(QFile::exists(store + QStringLiteral("-wal")));

    QProcessEnvironment stopping = QProcessEnvironment::systemEnvironment();
    stopping.insert(QStringLiteral("CHENGLAN_DEVSERVER_STOP_AFTER_RENAMES"), QStringLiteral("1"));
    const ServerRun stopped = ServerRun::on(dir.path(), {QStringLiteral("--fresh-store")}, stopping);
    ASSERT_FALSE(stopped.listened) << "the start was not stopped between its renames";
    ASSERT_FALSE(QFile::exists(store));
    ASSERT_TRUE(QFile::exists(store + QStringLiteral("-wal")));

    const ServerRun next = ServerRun::on(dir.path());
    ASSERT_TRUE(next.listened) << next.errors.toStdString();
    EXPECT_TRUE(next.errors.contains(QStringLiteral("stopped while it set files aside"))) << next.errors.toStdString();
    const QStringList kept = namesIn(dir.path(), QStringLiteral("devserver.db.old-*"));
    ASSERT_FALSE(kept.isEmpty());
    const QString stamp = kept.first().mid(QStringLiteral("devserver.db").size());
    EXPECT_EQ(kept,
              (QStringList{QStringLiteral("devserver.db") + stamp, QStringLiteral("devserver.db") + stamp + "-shm",
                           QStringLiteral("devserver.db") + stamp + "-wal"}));
    EXPECT_EQ(namesIn(dir.path(), QStringLiteral("files.old-*")), QStringList{QStringLiteral("files") + stamp});

    // The kept store with its log beside it holds the last recharge.
    QTemporaryDir back;
    for (const char* suffix : {"", "-wal"})
        ASSERT_NO_FATAL_FAILURE(copyOver(data.filePath(kept.first()) + QLatin1String(suffix),
                                         storeIn(back.path()) + QLatin1String(suffix)));
    EXPECT_EQ(testsupport::DevLedger(storeIn(back.path())).balanceFen(DemoData::kUser), kUsedWalletFen + 100);
}

// Another program's checkpoint (the operator's SQLite shell, say) can take the whole log while the server runs,
// so that the server's next write begins a new log without the identity first: the server writes it right
// after, and a kill then loses nothing it answered.
TEST(DevServerStoreLog, AWriteAfterAnotherProgramsCheckpointOutlivesAKill)
{
    QTemporaryDir dir;
    const QString store = storeIn(dir.path());
    testsupport::DevServerProcess server(dir.path());
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    {
        const testsupport::DevLedger ledger(store);
        ASSERT_TRUE(ledger.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        ASSERT_EQ(QFileInfo(store + QStringLiteral("-wal")).size(), 0) << "the checkpoint did not take the log";
    }
    const std::string login = demoLoginAnswer(server.port());
    ASSERT_NE(login.find("\"000000\""), std::string::npos) << login;
    server.kill();
    ASSERT_GT(QFileInfo(store + QStringLiteral("-wal")).size(), 0);

    const ServerRun next = ServerRun::on(dir.path());
    ASSERT_TRUE(next.listened) << next.errors.toStdString();
    EXPECT_FALSE(next.errors.contains(QStringLiteral("not the store's own"))) << next.errors.toStdString();
    EXPECT_EQ(testsupport::DevLedger(store).number(
                  QStringLiteral("SELECT COUNT(*) FROM sessions WHERE usercode = '%1'").arg(DemoData::kUser)),
              1);
}
