#include "store/Store.h"

#include "Console.h"
#include "store/OwnLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

// One SQLite connection and the statements prepared on it, kept by their text for the next call. A
// statement in use is taken out of the cache, so a nested use of the same text prepares another.
struct Store::Connection
{
    static constexpr size_t kMaxCachedTexts = 512;

    sqlite3* db = nullptr;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;

    ~Connection()
    {
        for (auto& [sql, statements] : idle) {
            for (sqlite3_stmt* statement : statements)
                sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
    }

    sqlite3_stmt* take(const char* sql)
    {
        const auto found = idle.find(sql);
        if (found != idle.end() && !found->second.empty()) {
            sqlite3_stmt* statement = found->second.back();
            found->second.pop_back();
            return statement;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        return statement;
    }

    void give(sqlite3_stmt* statement)
    {
        if (!statement)
            return;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        const char* sql = sqlite3_sql(statement);
        const auto found = idle.find(sql);
        if (found == idle.end() && idle.size() >= kMaxCachedTexts) {
            sqlite3_finalize(statement);
            return;
        }
        (found != idle.end() ? found->second : idle[sql]).push_back(statement);
    }

    // One cached statement without parameters or rows (BEGIN, COMMIT).
    bool step(const char* sql)
    {
        sqlite3_stmt* statement = take(sql);
        const bool done = statement && sqlite3_step(statement) == SQLITE_DONE;
        give(statement);
        return done;
    }
};

namespace {

// The accesses this thread holds, innermost last.
struct Held
{
    const Store* store;
    Store::Connection* connection;
    bool writer;
};
thread_local std::vector<Held> t_held;

Held* innermost(const Store* store)
{
    for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
        if (it->store == store)
            return &*it;
    }
    return nullptr;
}

void dropInnermost(const Store* store)
{
    for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
        if (it->store == store) {
            t_held.erase(std::next(it).base());
            return;
        }
    }
}

} // namespace

Store::Access::Access(Store* store, Kind kind)
    : m_store(store)
    , m_kind(kind)
{}

Store::Access::Access(Access&& other) noexcept
    : m_store(other.m_store)
    , m_kind(other.m_kind)
{
    other.m_store = nullptr;
}

Store::Access::~Access()
{
    if (m_store && m_kind != Kind::Nested)
        m_store->release(m_kind);
}

Store::Store() = default;

Store::~Store()
{
    m_readers.clear();
    m_writer.reset();
    if (m_logFd >= 0)
        ::close(m_logFd);
}

namespace {

sqlite3* openConnection(const QString& path, int flags, QString* error)
{
    // SQLite's count of its memory takes one mutex of the whole process on every allocation, which
    // readers on several threads would queue for; it must be switched off before the library starts.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // Each connection is used by one thread at a time (the writer under its mutex, a reader by the
    // thread that took it), so SQLite's own per-connection mutex is not needed.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Tests may read or adjust the file while the server runs: wait for locks rather than fail.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

} // namespace

bool Store::checkExisting(const QString& path, QString* error)
{
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    if (file.size() == 0) {
        *error = QStringLiteral("the store %1 is empty (0 bytes)").arg(path);
        return false;
    }
    // Read-only: a refused store is left exactly as it is. Only the store's own journal, of a switch to its log
    // cut short, is rolled back first: that is the store as it was.
    QString problem;
    sqlite3* db =
        openConnection(path, OwnLog::ownJournalBeside(path) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, &problem);
    if (db) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            problem = text && std::strcmp(text, "ok") == 0 ? QString() : QString::fromUtf8(text ? text : "");
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(check);
        sqlite3_close_v2(db);
    }
    if (problem.isEmpty())
        return true;
    *error = QStringLiteral("the store %1 is damaged: %2").arg(path, problem.left(300));
    return false;
}

namespace {

// The first row of the statement's answer, as a number; nullopt when it fails or has no row.
std::optional<qint64> firstNumber(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<qint64> value;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// True when the store holds no schema version and not a table: what the first start leaves before its
// first write is done. Unreadable counts as holding something: nothing shows that it is empty.
bool holdsNoTable(sqlite3* db)
{
    return firstNumber(db, "PRAGMA user_version") == 0 && firstNumber(db, "SELECT COUNT(*) FROM sqlite_master") == 0;
}

// A copy of the store as `name` in the folder, with those of the files beside it (by suffix) that exist; empty
// when one of them is too large to be copied to be looked at, or the copy fails.
QString copied(const QString& path, const QString& folder, const QString& name, const QStringList& suffixes,
               qint64 maxBytes)
{
    const QString copy = QDir(folder).filePath(name);
    for (const QString& suffix : suffixes) {
        const QFileInfo beside(path + suffix);
        if (beside.exists() && (beside.size() > maxBytes || !QFile::copy(beside.filePath(), copy + suffix)))
            return QString();
    }
    return QFile::copy(path, copy) ? copy : QString();
}

// Opened for writing (a copy: what it changes is thrown away), the store rolls back what a journal beside it
// undoes, or takes what its log committed.
bool copyHoldsNoTable(const QString& copy)
{
    sqlite3* db = copy.isEmpty() ? nullptr : openConnection(copy, SQLITE_OPEN_READWRITE, nullptr);
    const bool empty = db && holdsNoTable(db);
    sqlite3_close_v2(db);
    return empty;
}

} // namespace

bool Store::neverFinished(const QString& path)
{
    // The first start writes nothing but the store's first page before its schema version in one
    // transaction; a larger store was made further than that, and is not copied to be looked at.
    constexpr qint64 kMaxBytes = 1024 * 1024;
    const QFileInfo file(path);
    if (!file.exists() || file.size() > kMaxBytes)
        return false;
    if (file.size() == 0)
        return true;
    const QStringList journals{QStringLiteral("-journal"), QStringLiteral("-wal")};
    if (std::none_of(journals.begin(), journals.end(),
                     [&](const QString& suffix) { return QFileInfo::exists(path + suffix); }))
        return false;
    QTemporaryDir copy;
    // A journal beside a store may be anyone's: one left by a first start says the store was 0 pages long,
    // and rolled back onto a used store it would empty it. So the store's own pages, with what its log
    // committed, must hold nothing, before the journal is rolled back onto them too.
    return copy.isValid() &&
           copyHoldsNoTable(copied(path, copy.path(), QStringLiteral("own.db"), {QStringLiteral("-wal")}, kMaxBytes)) &&
           copyHoldsNoTable(copied(path, copy.path(), file.fileName(), journals, kMaxBytes));
}

QStringList Store::companions(const QString& path)
{
    return {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
}

namespace {

// The log's size, in frames, beyond which the writer copies it into the store after a write (SQLite's own
// bound is 1000: another program's connection, which still checkpoints by it, then seldom has to).
constexpr int kMergeFrames = 800;

bool fsyncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

QString newStorePrefix(const QString& path)
{
    return QFileInfo(path).fileName() + QStringLiteral(".new-");
}

} // namespace

bool Store::create(const QString& path, const std::function<bool(Store&, QString*)>& make, QString* error)
{
    const QString made = path + QStringLiteral(".new-") + QString::number(QRandomGenerator::system()->generate64(), 16);
    {
        Store store;
        if (!store.open(made, error) || !make(store, error))
            return false;
        if (sqlite3_wal_checkpoint_v2(store.m_writer->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
            SQLITE_OK) {
            *error = QStringLiteral("cannot merge the log of the new store %1").arg(made);
            return false;
        }
    } // closed: the last connection removes the empty log and its index
    for (const QString& beside : companions(made)) {
        if (QFileInfo::exists(beside)) {
            *error = QStringLiteral("the new store %1 left %2 beside it").arg(made, beside);
            return false;
        }
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!fsyncPath(made, O_RDONLY) ||
        ::renameat2(AT_FDCWD, QFile::encodeName(made).constData(), AT_FDCWD, QFile::encodeName(path).constData(),
                    RENAME_NOREPLACE) != 0 ||
        !fsyncPath(folder, O_RDONLY | O_DIRECTORY)) {
        *error = QStringLiteral("cannot put the new store %1 in place as %2: %3")
                     .arg(made, path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

QStringList Store::removeUnfinishedNew(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    QStringList removed;
    for (const QString& name : folder.entryList({newStorePrefix(path) + QLatin1Char('*')}, QDir::Files)) {
        if (QFile::remove(folder.filePath(name)))
            removed.append(name);
    }
    return removed;
}

bool Store::open(const QString& path, QString* error)
{
    m_path = path;
    m_writer = std::make_unique<Connection>();
    m_writer->db = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!m_writer->db)
        return false;
    // A page cache that holds the indexes a payment touches, even for a long history.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;"))) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_writer->db));
        return false;
    }
    // The hook takes the place of SQLite's own checkpoints after a commit. It also reads the salts in the log's
    // header, which change when a commit begins a new log.
    sqlite3_wal_hook(
        m_writer->db,
        [](void* opaque, sqlite3*, const char*, int frames) {
            auto* store = static_cast<Store*>(opaque);
            store->m_logFrames = frames;
            if (store->m_logFd < 0 || ::pread(store->m_logFd, &store->m_logSalts, sizeof(store->m_logSalts), 16) !=
                                          ssize_t(sizeof(store->m_logSalts)))
                store->m_logSalts = 0;
            return SQLITE_OK;
        },
        this);
    // What the last server wrote goes into the store's own pages, so the log this server begins starts with
    // the identity (another program holding the store open may keep part of it in the log: it is the same log).
    sqlite3_wal_checkpoint_v2(m_writer->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // SQLite keeps the log file from the first read on, until the last connection closes.
    m_logFd = ::open(QFile::encodeName(path + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (!stampIdentity()) {
        if (error)
            *error = QStringLiteral("cannot write the store's identity: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(m_writer->db)));
        return false;
    }
    return true;
}

bool Store::stampIdentity()
{
    sqlite3* db = m_writer->db;
    const auto run = [db](const char* sql, const QByteArray& text = QByteArray()) {
        sqlite3_stmt* statement = nullptr;
        bool done = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
        if (done && !text.isNull())
            done = sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        done = done && sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return done;
    };
    if (!m_identity.isEmpty()) {
        const bool stamped =
            run("UPDATE store_identity SET mark = ? WHERE id = 1", OwnLog::mark(m_identity, ++m_generation));
        m_stampedSalts = m_logSalts;
        return stamped;
    }
    if (!run("BEGIN IMMEDIATE"))
        return false;
    std::optional<OwnLog::Identity> kept;
    if (run("CREATE TABLE IF NOT EXISTS store_identity(id INTEGER PRIMARY KEY CHECK(id = 1), mark TEXT NOT NULL)")) {
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT mark FROM store_identity WHERE id = 1", -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_step(read) == SQLITE_ROW)
            kept = OwnLog::find(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(read, 0)), sqlite3_column_bytes(read, 0)));
        sqlite3_finalize(read);
    }
    if (kept) {
        m_identity = kept->id;
    } else {
        quint64 random[2];
        QRandomGenerator::system()->fillRange(random);
        m_identity = QByteArray(reinterpret_cast<const char*>(random), sizeof(random)).toHex();
    }
    m_generation = kept ? kept->generation + 1 : 1;
    const char* write =
        kept ? "UPDATE store_identity SET mark = ? WHERE id = 1" : "INSERT INTO store_identity(id, mark) VALUES (1, ?)";
    if (run(write, OwnLog::mark(m_identity, m_generation)) && run("COMMIT")) {
        m_stampedSalts = m_logSalts;
        return true;
    }
    run("ROLLBACK");
    m_identity.clear();
    return false;
}

void Store::mergeGrownLog()
{
    if (!sqlite3_get_autocommit(m_writer->db))
        return;
    // Another program's checkpoint took the whole log and this write began a new one: the identity follows at
    // once (a kill before it could lose only this write, which is not answered yet).
    if (m_logSalts != m_stampedSalts && !stampIdentity())
        logError(m_writer->db, QStringLiteral("the store's identity"));
    if (m_logFrames < kMergeFrames)
        return;
    int logged = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(m_writer->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK)
        return;
    // All of it is in the store: the next write may begin a new log, and this is it.
    if (copied == logged && !stampIdentity())
        logError(m_writer->db, QStringLiteral("the store's identity"));
}

Store::Access Store::lock()
{
    const Held* held = innermost(this);
    if (held && held->writer)
        return Access(this, Access::Kind::Nested);
    m_writeMutex.lock();
    t_held.push_back({this, m_writer.get(), true});
    return Access(this, Access::Kind::Write);
}

std::optional<Store::Access> Store::tryLock()
{
    const Held* held = innermost(this);
    if (held && held->writer)
        return Access(this, Access::Kind::Nested);
    if (!m_writeMutex.try_lock())
        return std::nullopt;
    t_held.push_back({this, m_writer.get(), true});
    return Access(this, Access::Kind::Write);
}

Store::Access Store::read()
{
    if (innermost(this))
        return Access(this, Access::Kind::Nested);
    Connection* reader = takeReader();
    if (!reader)
        return lock(); // no connection of its own: read under the writer
    // One snapshot for the whole access.
    reader->step("BEGIN");
    t_held.push_back({this, reader, false});
    return Access(this, Access::Kind::Read);
}

Store::Connection* Store::takeReader()
{
    {
        std::lock_guard guard(m_readersMutex);
        if (!m_idleReaders.empty()) {
            Connection* reader = m_idleReaders.back();
            m_idleReaders.pop_back();
            return reader;
        }
    }
    QString error;
    auto reader = std::make_unique<Connection>();
    reader->db = openConnection(m_path, SQLITE_OPEN_READWRITE, &error);
    if (!reader->db || !reader->step("PRAGMA query_only=1")) {
        Console::error(QStringLiteral("sqlite: cannot open a reader: %1").arg(error));
        return nullptr;
    }
    std::lock_guard guard(m_readersMutex);
    m_readers.push_back(std::move(reader));
    return m_readers.back().get();
}

void Store::release(Access::Kind kind)
{
    Held* held = innermost(this);
    if (!held)
        return;
    Connection* connection = held->connection;
    dropInnermost(this);
    if (kind == Access::Kind::Write) {
        mergeGrownLog();
        m_writeMutex.unlock();
        // A read that this write ran inside sees what was written from here on.
        if (const Held* reader = innermost(this); reader && !reader->writer) {
            reader->connection->step("COMMIT");
            reader->connection->step("BEGIN");
        }
        return;
    }
    connection->step("COMMIT");
    std::lock_guard guard(m_readersMutex);
    m_idleReaders.push_back(connection);
}

Store::Connection* Store::current()
{
    const Held* held = innermost(this);
    return held ? held->connection : nullptr;
}

bool Store::exec(const QString& sql)
{
    std::optional<Access> access;
    if (!current())
        access.emplace(lock());
    char* message = nullptr;
    if (sqlite3_exec(current()->db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        Console::error(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(message ? message : "?")));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Store::seedOnce(const QString& name, const std::function<bool(Store&)>& seed)
{
    auto guard = lock();
    Statement seen(*this, "SELECT 1 FROM seeds WHERE name = ?");
    seen.bindText(1, name);
    if (seen.next())
        return true;
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    Statement mark(*this, "INSERT INTO seeds(name) VALUES (?)");
    mark.bindText(1, name);
    if (seed(*this) && mark.run() && exec(QStringLiteral("COMMIT")))
        return true;
    exec(QStringLiteral("ROLLBACK"));
    return false;
}

qint64 Store::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_writer->db);
}

void Store::releaseCache()
{
    if (Connection* connection = current())
        sqlite3_db_release_memory(connection->db);
}

void Store::logError(sqlite3* db, const QString& what) const
{
    Console::error(QStringLiteral("sqlite: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

Store::Statement::Statement(Store& store, const char* sql)
    : m_store(store)
{
    if (!store.current())
        m_access.emplace(store.lock());
    m_connection = store.current();
    m_statement = m_connection->take(sql);
    if (!m_statement)
        store.logError(m_connection->db, QString::fromUtf8(sql));
}

Store::Statement::~Statement()
{
    m_connection->give(m_statement);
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
    if (!m_statement || m_failed)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_store.logError(m_connection->db, QString::fromUtf8(sqlite3_sql(m_statement)));
    }
    return false;
}

bool Store::Statement::run()
{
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
