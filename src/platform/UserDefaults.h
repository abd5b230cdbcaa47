#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>

#include <optional>

namespace platform {

// The device's persistent key-value store. Each key holds one value of one kind (text, integer, decimal,
// boolean or dictionary) and keeps that kind across launches. Everything lives in one JSON file under the
// data folder, rewritten whole and atomically on every change (mode 0600), so a failed write leaves the
// previous file as it was. Safe to use from any thread.
class UserDefaults
{
public:
    enum class Kind { Absent, Text, Integer, Decimal, Boolean, Dictionary };

    static UserDefaults& standard();

    Kind kind(const QString& key) const;
    bool contains(const QString& key) const { return kind(key) != Kind::Absent; }

    // Readers convert between the scalar kinds the way the platform store does: a number read as text gives
    // its decimal form, a text read as a number its leading number, true/false read as text "1"/"0".
    QString text(const QString& key) const; // null when absent or a dictionary
    qint64 integer(const QString& key) const;
    double decimal(const QString& key) const;
    bool boolean(const QString& key) const;
    std::optional<QJsonObject> dictionary(const QString& key) const; // only a stored dictionary

    // Writers return whether the change reached the disk; the value is kept for this process either way.
    bool setText(const QString& key, const QString& value);
    bool setInteger(const QString& key, qint64 value);
    bool setDecimal(const QString& key, double value);
    bool setBoolean(const QString& key, bool value);
    bool setDictionary(const QString& key, const QJsonObject& value);
    bool remove(const QString& key);

    // The file of the current data folder.
    static QString filePath();

    // Moves on with every change of what the store holds (a write, a removal, another data folder), so that
    // a reader keeping something derived from it knows when to read again.
    quint64 revision() const;

    // While a batch lives, changes stay in memory (readers see them at once) and the file is written
    // once as the outermost batch ends: one save, and one wait for the disk, for a run of changes. The
    // setters return true meanwhile; a failed save at the end is logged and reported by end().
    class Batch
    {
    public:
        explicit Batch(UserDefaults& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool end(); // writes now when this is the outermost batch; false when that write fails

    private:
        UserDefaults* m_store;
    };

private:
    UserDefaults() = default;

    struct Entry
    {
        Kind kind = Kind::Absent;
        QJsonValue value;
    };

    // Loads the file of the current data folder when it is not the one in memory. Called with the lock held.
    void syncWithDataFolder() const;
    Entry entry(const QString& key) const;
    bool store(const QString& key, Kind kind, const QJsonValue& value);
    bool writeFile() const;
    bool changed(); // after a change in memory: writes the file, or leaves it to the batch. Lock held.

    mutable QMutex m_mutex;
    int m_batches = 0;      // batches alive
    bool m_dirty = false;   // a change waits for the end of the batch
    mutable QString m_home; // the data folder m_path was made from
    mutable QString m_path;
    mutable QJsonObject m_values; // key -> {"kind": ..., "value": ...}
    mutable quint64 m_revision = 0;
};

} // namespace platform
