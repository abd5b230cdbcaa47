/*
 * Wraps one SQLite connection: open sets it up and makes the seeds table, and exec runs SQL
 * without parameters. seedOnce and addColumn apply one-time changes, and Statement prepares, binds
 * and steps a single statement. A Statement records any bind or step failure in m_failed; after
 * that, next stops stepping and run reports false. Callers hold lock(), a recursive mutex, so a
 * seed whose calls lock the store again can do so on the same thread.
 */
#include "Store.h"

#include "Console.h"

#include <sqlite3.h>

Store::~Store()
{
    // sqlite3_open_v2 can hand back a handle even when opening fails, so the handle is closed
    // whenever it is set.
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool Store::open(const QString& path, QString* error)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        return false;
    }
    // Tests may read or adjust the file while the server runs: wait for locks rather than fail.
    sqlite3_busy_timeout(m_db, 5000);
    // WAL lets readers in other processes work alongside the writer. foreign_keys must be turned
    // on for each connection, and the seeds table backs seedOnce.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"
                             "CREATE TABLE IF NOT EXISTS seeds(name TEXT PRIMARY KEY);"))) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool Store::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // sqlite3_exec allocates the message, which must be freed with sqlite3_free; freeing null
        // is allowed.
        Console::error(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(message ? message : "?")));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Store::seedOnce(const QString& name, const std::function<bool(Store&)>& seed)
{
    // The lock is held through the check, the seed and the commit, so two threads cannot both run
    // the same seed; being recursive, it also lets the seed's own calls lock again.
    auto guard = lock();
    Statement seen(*this, "SELECT 1 FROM seeds WHERE name = ?");
    seen.bindText(1, name);
    if (seen.next())
        return true;
    // BEGIN IMMEDIATE takes the write lock at once, so the seed's writes and the name's row commit
    // or roll back together.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    Statement mark(*this, "INSERT INTO seeds(name) VALUES (?)");
    mark.bindText(1, name);
    if (seed(*this) && mark.run() && exec(QStringLiteral("COMMIT")))
        return true;
    exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool Store::addColumn(const QString& table, const QString& column, const QString& definition)
{
    auto guard = lock();
    Statement columns(*this, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    columns.bindText(1, table).bindText(2, column);
    if (columns.next())
        return true;
    // Names are put in double quotes, and the definition goes in as given.
    return exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(table, column, definition));
}

qint64 Store::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void Store::logError(const QString& what) const
{
    Console::error(QStringLiteral("sqlite: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

Store::Statement::Statement(Store& store, const char* sql)
    : m_store(store)
{
    // On a failed prepare the statement stays null: every bind is then skipped and next and run
    // return false.
    if (sqlite3_prepare_v2(store.m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        store.logError(QString::fromUtf8(sql));
        m_statement = nullptr;
    }
}

Store::Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Store::Statement& Store::Statement::bindText(int index, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    if (m_statement &&
        sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Store::Statement& Store::Statement::bindInt(int index, qint64 value)
{
    if (m_statement && sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Store::Statement& Store::Statement::bindBlob(int index, const QByteArray& value)
{
    if (m_statement && sqlite3_bind_blob64(m_statement, index, value.constData(), sqlite3_uint64(value.size()),
                                           SQLITE_TRANSIENT) != SQLITE_OK)
        m_failed = true;
    return *this;
}

Store::Statement& Store::Statement::bindNull(int index)
{
    if (m_statement && sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        m_failed = true;
    return *this;
}

bool Store::Statement::next()
{
    // After any failed bind or step, the statement is never stepped again.
    if (!m_statement || m_failed)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without being a failure; any other code is logged once and the
    // failure sticks.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_store.logError(QString::fromUtf8(sqlite3_sql(m_statement)));
    }
    return false;
}

bool Store::Statement::run()
{
    // Steps through and discards any rows, so run suits both writes and queries whose rows are not
    // needed.
    while (next()) {
    }
    return m_statement && !m_failed;
}

bool Store::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString Store::Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The byte count is taken after the text, so embedded NULs are kept; a SQL NULL gives a null
    // QString.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 Store::Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray Store::Statement::blob(int column) const
{
    const void* data = sqlite3_column_blob(m_statement, column);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement, column)) : QByteArray();
}
