#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The server's state: one SQLite file in the data folder, in WAL mode. Handlers run on several threads.
// Writes go one at a time through one connection: a handler that changes anything takes lock() for the
// whole of its work, so its reads and writes form one step. Reads run side by side: read() gives the
// thread a connection of its own that sees one committed state for the whole access, and never waits
// for a writer. Accesses nest on a thread: a read inside a write reads the writer's (uncommitted) state;
// a write inside a read takes the writer, and the read sees the write once it is done.
//
// Every statement is prepared once per connection and kept for the next call with the same text.
class Store
{
public:
    struct Connection;

    // One thread's access to the store, held for its scope.
    class Access
    {
    public:
        Access() = default;
        Access(Access&& other) noexcept;
        Access& operator=(Access&&) = delete;
        Access(const Access&) = delete;
        ~Access();

    private:
        friend class Store;
        enum class Kind { Nested, Read, Write };
        Access(Store* store, Kind kind);
        Store* m_store = nullptr;
        Kind m_kind = Kind::Nested;
    };

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // An existing store must be whole before it is opened: an empty file, or one that fails SQLite's quick
    // check, is refused (never changed; set aside for a new store only when it neverFinished()). A missing
    // file is a first start. A journal that is the store's own (OwnLog) is rolled back before the check.
    static bool checkExisting(const QString& path, QString* error);
    // True for a store that holds nothing: a file of 0 bytes, or one whose first creation was cut short. That
    // is a store whose own pages, read as they are (with what its log committed, without the journal), have no
    // schema version and not a table, with a journal beside it that, rolled back (on a copy: the store is not
    // touched), leaves none either. Any other is not one, whatever journal lies beside it.
    static bool neverFinished(const QString& path);
    // The files that belong to the store beside it: its rollback journal, its write-ahead log and its index.
    static QStringList companions(const QString& path);
    // Makes a new store at path: under a name of its own beside it (path.new-<random>), filled by `make`, its log
    // merged into it so that nothing lies beside it, written to disk, and only then renamed to path. A start
    // stopped half-way leaves no file that SQLite would pair with path.
    static bool create(const QString& path, const std::function<bool(Store&, QString*)>& make, QString* error);
    // Removes what a start stopped while it made a new store left (never a store that was renamed into place);
    // returns the names removed.
    static QStringList removeUnfinishedNew(const QString& path);
    // Opens the store (made if missing) and merges the log that its last server left into it. Every log the
    // store begins starts with a commit that carries the store's identity (see OwnLog), so the store takes
    // over checkpoints from SQLite: after one that copied the whole log into the store, the next write may
    // begin a new log, and the store writes its identity first.
    bool open(const QString& path, QString* error);
    // Writes: one writer at a time.
    Access lock();
    // The writer when no other thread holds it, at once; none otherwise (for a write that can wait for a later
    // call, so that a read need not wait for the writer).
    std::optional<Access> tryLock();
    // Reads beside other readers and the writer.
    Access read();

    // Runs one or more statements without parameters (schema, pragmas); logs and returns false on error.
    bool exec(const QString& sql);
    // Runs the seed once for the life of the data folder; the name is recorded when the seed succeeds (in the
    // schema's "seeds" table, so the store is migrated first).
    // The seed runs inside a transaction, so a failed seed leaves nothing behind.
    bool seedOnce(const QString& name, const std::function<bool(Store&)>& seed);
    qint64 lastInsertId() const;
    // Frees what the page cache of this thread's connection holds unused: after a read of a large blob, so
    // that no connection keeps a copy of it (each reader has a cache of its own).
    void releaseCache();

    // A prepared statement on the thread's connection (without an access, it takes the writer for its
    // life); parameters are numbered from 1, columns from 0.
    class Statement
    {
    public:
        Statement(Store& store, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool ok() const { return m_statement != nullptr; }
        Statement& bindText(int index, const QString& value);
        Statement& bindInt(int index, qint64 value);
        Statement& bindBlob(int index, const QByteArray& value);
        Statement& bindNull(int index);

        bool next(); // true while a row is there
        bool run();  // runs to the end; true on success

        bool isNull(int column) const;
        QString text(int column) const;
        qint64 integer(int column) const;
        QByteArray blob(int column) const;

    private:
        std::optional<Access> m_access;
        Store& m_store;
        Connection* m_connection = nullptr;
        sqlite3_stmt* m_statement = nullptr;
        bool m_failed = false;
    };

private:
    Connection* current();
    void release(Access::Kind kind);
    Connection* takeReader();
    void logError(sqlite3* db, const QString& what) const;
    // Writes the identity's next generation as a commit of its own (made on first use); false on error.
    bool stampIdentity();
    // Copies what the log holds into the store, as far as readers let it, when the log has grown.
    void mergeGrownLog();

    QString m_path;
    QByteArray m_identity; // 32 hex digits
    quint64 m_generation = 0;
    int m_logFrames = 0;        // in the log after the writer's last commit
    int m_logFd = -1;           // the log, read for its header
    quint64 m_logSalts = 0;     // its header's salts after the writer's last commit
    quint64 m_stampedSalts = 0; // and after the last identity written
    std::unique_ptr<Connection> m_writer;
    std::mutex m_writeMutex;
    std::mutex m_readersMutex;
    std::vector<std::unique_ptr<Connection>> m_readers; // every reader connection made
    std::vector<Connection*> m_idleReaders;
};
