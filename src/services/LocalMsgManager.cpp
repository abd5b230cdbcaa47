/*
 * Keeps per-account push messages in an SQLite file, opening a fresh connection for each call
 * through openDatabase. That function reads the file once as a probe, and when the file proves
 * damaged it moves it aside and opens a new one. ensureTable then makes the message table if it is
 * absent. Connections and statements are owned by unique_ptr deleters. Each method declares its
 * Statement after its Database, so the statement is finalized before the connection closes,
 * because sqlite3_close refuses a connection with live statements.
 */
#include "services/LocalMsgManager.h"

#include "platform/Clock.h"
#include "platform/Config.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <sqlite3.h>

#include <memory>

namespace {

const QLatin1String kCreatedFlag("isCreatedTable");
const char* const kCreate = "CREATE TABLE message_Table(messageid INTEGER PRIMARY KEY AUTOINCREMENT,accout varchar "
                            ",isread  varchar,message varchar,time varchar)";
const char* const kTableExists = "select 1 from sqlite_master where type = 'table' and name = 'message_Table'";
const char* const kInsert = "insert into message_Table (accout,isread,message,time) values (?,?,?,?)";
// Rows of the same second come newest first too: the time texts alone do not order them.
const char* const kList = "select * from message_Table where accout = ? order by time desc, messageid desc";
const char* const kDelete = "DELETE FROM message_Table where messageid = ?";

struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Database openFile(const QString& path)
{
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is wrapped before
    // rc is checked and is closed either way.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database handle(db);
    if (rc != SQLITE_OK)
        return nullptr;
    return handle;
}

// What reading the file as a store gives: a file of garbage, cut short or not a file at all opens without
// a word and fails only when first read.
int probe(sqlite3* db)
{
    // If the prepare fails, rc keeps its code; finalizing a null statement does nothing.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(statement);
    return rc;
}

bool damaged(int rc)
{
    // The low byte is SQLite's primary result code, so extended codes such as SQLITE_CORRUPT_VTAB
    // count as SQLITE_CORRUPT too.
    const int primary = rc & 0xff;
    // Only these codes move the file aside; a busy or I/O error leaves it where it is, and the
    // caller gets null.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN;
}

// The store, opened. One that cannot be opened as a store is kept beside it, named with the time, and a
// fresh one takes its place, so that new messages are not lost to an old fault.
Database openDatabase(const QString& path)
{
    Database db = openFile(path);
    const int rc = db ? probe(db.get()) : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK)
        return db;
    // The message is read before reset, since it needs the open handle.
    const QString reason = db ? errorText(db.get()) : QStringLiteral("cannot open");
    // The connection is closed before the rename, so the file is not held open while it moves.
    db.reset();
    const QString aside =
        path + QStringLiteral(".unreadable-") + platform::Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename does not overwrite, so a second damaged file within the same second of the
    // clock stays in place and null is returned.
    if (!damaged(rc) || !QFileInfo::exists(path) || !QFile::rename(path, aside)) {
        qCWarning(lcSystemLog).noquote() << QStringLiteral("message store %1 cannot be opened (%2)").arg(path, reason);
        return nullptr;
    }
    qCWarning(lcSystemLog).noquote()
        << QStringLiteral("message store %1 cannot be opened (%2); moved aside to %3").arg(path, reason, aside);
    db = openFile(path);
    // The file is retried once only; a fresh file that still fails its probe gives null and is not
    // moved again.
    return db && probe(db.get()) == SQLITE_OK ? std::move(db) : nullptr;
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

void bindText(sqlite3_stmt* statement, int index, const QString& value)
{
    if (value.isNull()) {
        // A null QString is stored as SQL NULL, unlike an empty one, which is stored as "".
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is destroyed on return.
    sqlite3_bind_text(statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool tableExists(sqlite3* db)
{
    const Statement statement = prepare(db, kTableExists);
    // A failed prepare also reads as "no table", so ensureTable then tries to create it and
    // reports that failure.
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW;
}

// Makes the table unless it is there; the flag in the settings store records that it was made. False when
// the table is not there and cannot be made.
bool ensureTable(sqlite3* db)
{
    if (!tableExists(db)) {
        char* message = nullptr;
        if (sqlite3_exec(db, kCreate, nullptr, nullptr, &message) != SQLITE_OK) {
            qCWarning(lcSystemLog).noquote()
                << QStringLiteral("Exec database failed,Msg:%1").arg(QString::fromUtf8(message ? message : ""));
            sqlite3_free(message);
            return false;
        }
    }
    // The flag is written only when it is not already "YES", so a settings write is not repeated
    // on each call.
    if (LMLocalDataGet::shared().stringValueWithKey(kCreatedFlag) != QLatin1String("YES"))
        LMLocalDataSet::shared().stringValueWithKey(kCreatedFlag, QStringLiteral("YES"));
    return true;
}

} // namespace

LocalMsgManager& LocalMsgManager::getLocalMsgManager()
{
    // Made on first use; its constructor creates the table then.
    static LocalMsgManager instance;
    return instance;
}

LocalMsgManager::LocalMsgManager()
{
    initDB();
}

void LocalMsgManager::initDB()
{
    createMessageDatabase();
}

QString LocalMsgManager::getDBUrl() const
{
    return platform::Config::shared().documentsPath() + QStringLiteral("/message.db");
}

void LocalMsgManager::createMessageDatabase()
{
    const Database db = openDatabase(getDBUrl());
    if (db)
        ensureTable(db.get());
}

bool LocalMsgManager::insertMessage(const QString& text)
{
    const Database db = openDatabase(getDBUrl());
    if (!db || !ensureTable(db.get()))
        return false;
    const Statement statement = prepare(db.get(), kInsert);
    bool done = false;
    if (statement) {
        bindText(statement.get(), 1, LMLocalDataGet::shared().account());
        bindText(statement.get(), 2, QStringLiteral("0"));
        // A null text is turned into "" so the message column is never NULL.
        bindText(statement.get(), 3, text.isNull() ? QStringLiteral("") : text);
        // The zero-padded, largest-unit-first text sorts like the time itself, which the list's
        // "order by time desc" relies on.
        bindText(statement.get(), 4, LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        done = sqlite3_step(statement.get()) == SQLITE_DONE;
    }
    // When prepare failed, errorText gives the prepare's error.
    if (!done)
        qCWarning(lcSystemLog).noquote()
            << QStringLiteral("exec 'insert data into remarkData' failed,errMsg:%1").arg(errorText(db.get()));
    return done;
}

QJsonValue LocalMsgManager::getMessages()
{
    const Database db = openDatabase(getDBUrl());
    if (!db) {
        qCWarning(lcSystemLog).noquote() << QStringLiteral("insert Action open db error\n");
        return QJsonValue(QJsonValue::Undefined);
    }
    ensureTable(db.get());
    QJsonArray rows;
    const Statement statement = prepare(db.get(), kList);
    if (!statement)
        return rows;
    // accout is matched with "=", so rows stored with a NULL account are never listed, not even
    // for a null account.
    bindText(statement.get(), 1, LMLocalDataGet::shared().account());
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        QJsonObject row;
        const int columns = sqlite3_column_count(statement.get());
        for (int i = 0; i < columns; ++i) {
            // Every column is read as text: messageid comes back as its decimal digits, and NULL
            // comes back as "".
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
            row.insert(QString::fromUtf8(sqlite3_column_name(statement.get(), i)), QString::fromUtf8(text ? text : ""));
        }
        rows.append(row);
    }
    return rows;
}

bool LocalMsgManager::deleteMessage(const QString& messageid)
{
    const Database db = openDatabase(getDBUrl());
    if (!db) {
        qCWarning(lcSystemLog).noquote() << QStringLiteral(
            "open DataBase failed when try to insert with announcements'data.\n");
        return false;
    }
    ensureTable(db.get());
    const Statement statement = prepare(db.get(), kDelete);
    bool done = false;
    if (statement) {
        bindText(statement.get(), 1, messageid);
        // The text id meets the integer key's affinity and is read as a number, so "5" deletes row
        // 5. A text that matches no row still steps to SQLITE_DONE.
        done = sqlite3_step(statement.get()) == SQLITE_DONE;
    }
    if (!done)
        qCWarning(lcSystemLog).noquote()
            << QStringLiteral("exec 'insert data into remarkData' failed,errMsg:%1").arg(errorText(db.get()));
    return done;
}
