#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

// The server's state: one SQLite file in the data folder. Handlers run on several threads; each takes
// lock() for the whole of its work, so a handler's reads and writes form one step.
class Store
{
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool open(const QString& path, QString* error);
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    // Runs one or more statements without parameters (schema, pragmas); logs and returns false on error.
    bool exec(const QString& sql);
    // Runs the seed once for the life of the data folder; the name is recorded when the seed succeeds.
    // The seed runs inside a transaction, so a failed seed leaves nothing behind.
    bool seedOnce(const QString& name, const std::function<bool(Store&)>& seed);
    qint64 lastInsertId() const;
    // Adds a column to a table made by an earlier version, when the table lacks it.
    bool addColumn(const QString& table, const QString& column, const QString& definition);

    // A prepared statement; parameters are numbered from 1, columns from 0.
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
        Store& m_store;
        sqlite3_stmt* m_statement = nullptr;
        bool m_failed = false;
    };

private:
    void logError(const QString& what) const;

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};
