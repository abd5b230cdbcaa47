/*
 * Keeps typed settings in "settings.json" in the configured data folder. Each entry is stored as
 * an object with a kind name and a value. Readers convert between kinds: text to integer takes the
 * leading digits, and a boolean reads "YES", "true" or any nonzero number. Every public call locks
 * the mutex and first runs syncWithDataFolder, which reloads from disk when the data folder
 * changes and drops malformed entries. Each change bumps the revision and rewrites the whole file,
 * unless a Batch is open; then the write waits until the last batch ends.
 */
#include "platform/UserDefaults.h"

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "chenglan.defaults")

const QString kKind = QStringLiteral("kind");
const QString kValue = QStringLiteral("value");

// These are the kind names written to the file. Absent has none and gives a null string.
QString kindName(UserDefaults::Kind kind)
{
    switch (kind) {
    case UserDefaults::Kind::Text:
        return QStringLiteral("text");
    case UserDefaults::Kind::Integer:
        return QStringLiteral("integer");
    case UserDefaults::Kind::Decimal:
        return QStringLiteral("decimal");
    case UserDefaults::Kind::Boolean:
        return QStringLiteral("boolean");
    case UserDefaults::Kind::Dictionary:
        return QStringLiteral("dictionary");
    case UserDefaults::Kind::Absent:
        break;
    }
    return QString();
}

// The inverse of kindName, found by trying each written kind. An unknown or empty name gives
// Absent, which readers treat as no entry.
UserDefaults::Kind kindOf(const QString& name)
{
    for (auto kind : {UserDefaults::Kind::Text, UserDefaults::Kind::Integer, UserDefaults::Kind::Decimal,
                      UserDefaults::Kind::Boolean, UserDefaults::Kind::Dictionary}) {
        if (kindName(kind) == name)
            return kind;
    }
    return UserDefaults::Kind::Absent;
}

// Whether a stored entry is one this store writes: a known kind with a value of the JSON type it is
// kept as.
bool wellFormed(const QJsonValue& item)
{
    // An item that is not an object becomes an empty object, whose kind reads as Absent, so it is
    // dropped.
    const QJsonObject object = item.toObject();
    const QJsonValue value = object.value(kValue);
    switch (kindOf(object.value(kKind).toString())) {
    case UserDefaults::Kind::Text:
    case UserDefaults::Kind::Integer:
        return value.isString();
    case UserDefaults::Kind::Decimal:
        return value.isDouble();
    case UserDefaults::Kind::Boolean:
        return value.isBool();
    case UserDefaults::Kind::Dictionary:
        return value.isObject();
    case UserDefaults::Kind::Absent:
        break;
    }
    return false;
}

// Integers are written as text: a JSON number would lose the low digits of large 64-bit values.
qint64 readInteger(const QJsonValue& value)
{
    bool ok = false;
    const qint64 result = value.toString().toLongLong(&ok);
    // Text that fails to parse or overflows 64 bits reads as 0.
    return ok ? result : 0;
}

// The leading integer of a text: white space, an optional sign and digits.
qint64 leadingInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    // "  -42abc" gives "-42", so -42. "abc" or a lone "+" gives text that fails to parse, so 0.
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('+') || trimmed.at(end) == QLatin1Char('-')))
        ++end;
    while (end < trimmed.size() && trimmed.at(end) >= QLatin1Char('0') && trimmed.at(end) <= QLatin1Char('9'))
        ++end;
    bool ok = false;
    const qint64 result = trimmed.left(end).toLongLong(&ok);
    return ok ? result : 0;
}

double leadingDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Shorter and shorter prefixes are tried until one parses, starting from the whole text:
    // "3.5kg" gives 3.5. An empty text gives 0.0.
    for (int end = trimmed.size(); end > 0; --end) {
        bool ok = false;
        const double value = trimmed.left(end).toDouble(&ok);
        if (ok)
            return value;
    }
    return 0.0;
}

// Toward zero, held inside the 64-bit range.
qint64 truncated(double value)
{
    constexpr double limit = 9.2233720368547748e18; // the largest double below 2^63
    // NaN gives 0, 1e30 clamps to the limit so the cast stays in range, and 2.9 and -2.9 give 2
    // and -2.
    return std::isnan(value) ? 0 : static_cast<qint64>(std::clamp(value, -limit, limit));
}

QString settingsFileIn(const QString& home)
{
    return home + QStringLiteral("/settings.json");
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

QString UserDefaults::filePath()
{
    // The path is built from the current configuration on each call, not taken from the cached
    // path.
    return settingsFileIn(Config::shared().home());
}

void UserDefaults::syncWithDataFolder() const
{
    // Every read asks, the token header of each request too: the data folder is compared as it is, the file's
    // path made only when it has changed.
    const QString home = Config::shared().home();
    // A null m_path means nothing has been loaded yet, so the first call always reads the file.
    if (!m_path.isNull() && home == m_home)
        return;
    const QString path = settingsFileIn(home);
    m_home = home;
    if (path == m_path)
        return;
    m_path = path;
    // Values are cleared and the revision bumped before reading, so a missing, unreadable or
    // corrupt file leaves an empty store, and revision() shows the switch.
    m_values = QJsonObject();
    ++m_revision;
    QFile file(path);
    // No file yet is the normal state for a fresh data folder, so no warning is logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDefaults) << "cannot read" << path << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (!document.isObject()) {
        // Kept beside it for whoever wants to look, before fresh settings take its place.
        const QString aside =
            path + QStringLiteral(".unreadable-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // If the rename fails, the unreadable file stays at path.
        if (QFile::rename(path, aside))
            qCWarning(lcDefaults).noquote() << "settings file" << path << "cannot be read ("
                                            << (document.isNull() ? error.errorString() : QStringLiteral("no object"))
                                            << "); moved aside to" << aside;
        else
            qCWarning(lcDefaults).noquote() << "settings file" << path << "cannot be read, nor moved aside to" << aside;
        return;
    }
    m_values = document.object();
    // keys() returns a copy, so removing entries inside the loop does not disturb the iteration.
    for (const QString& key : m_values.keys()) {
        if (wellFormed(m_values.value(key)))
            continue;
        qCWarning(lcDefaults).noquote()
            << "dropping settings entry" << key << "of unknown kind or value:"
            << QJsonDocument(QJsonObject{{key, m_values.value(key)}}).toJson(QJsonDocument::Compact);
        m_values.remove(key);
    }
}

UserDefaults::Entry UserDefaults::entry(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    syncWithDataFolder();
    // A missing key reads as an empty object, whose kind is Absent.
    const QJsonObject item = m_values.value(key).toObject();
    Entry result;
    result.kind = kindOf(item.value(kKind).toString());
    // For Absent, the value is left undefined.
    if (result.kind != Kind::Absent)
        result.value = item.value(kValue);
    return result;
}

UserDefaults::Kind UserDefaults::kind(const QString& key) const
{
    return entry(key).kind;
}

QString UserDefaults::text(const QString& key) const
{
    const Entry e = entry(key);
    switch (e.kind) {
    case Kind::Text:
        return e.value.toString();
    case Kind::Integer:
        return QString::number(readInteger(e.value));
    case Kind::Decimal:
        // Uses the shortest text that reads back as the same double: 0.1 gives "0.1".
        return QString::number(e.value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Kind::Boolean:
        // Booleans read as text give "1" or "0".
        return e.value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Dictionary:
    case Kind::Absent:
        break;
    }
    return QString();
}

qint64 UserDefaults::integer(const QString& key) const
{
    const Entry e = entry(key);
    switch (e.kind) {
    case Kind::Text:
        return leadingInteger(e.value.toString());
    case Kind::Integer:
        return readInteger(e.value);
    case Kind::Decimal:
        // A decimal read as an integer is truncated toward zero and clamped: 3.9 gives 3.
        return truncated(e.value.toDouble());
    case Kind::Boolean:
        return e.value.toBool() ? 1 : 0;
    case Kind::Dictionary:
    case Kind::Absent:
        break;
    }
    return 0;
}

double UserDefaults::decimal(const QString& key) const
{
    const Entry e = entry(key);
    switch (e.kind) {
    case Kind::Text:
        return leadingDecimal(e.value.toString());
    case Kind::Integer:
        // Integers beyond 2^53 lose their low digits as a double.
        return static_cast<double>(readInteger(e.value));
    case Kind::Decimal:
        return e.value.toDouble();
    case Kind::Boolean:
        return e.value.toBool() ? 1.0 : 0.0;
    case Kind::Dictionary:
    case Kind::Absent:
        break;
    }
    return 0.0;
}

bool UserDefaults::boolean(const QString& key) const
{
    const Entry e = entry(key);
    switch (e.kind) {
    case Kind::Text: {
        const QString text = e.value.toString().trimmed();
        // "yes" and " TRUE " count as true. Other text goes by its leading integer: "2 apples" is
        // true, "no" is 0 and false.
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return leadingInteger(text) != 0;
    }
    case Kind::Integer:
        return readInteger(e.value) != 0;
    case Kind::Decimal:
        return e.value.toDouble() != 0.0;
    case Kind::Boolean:
        return e.value.toBool();
    case Kind::Dictionary:
    case Kind::Absent:
        break;
    }
    return false;
}

std::optional<QJsonObject> UserDefaults::dictionary(const QString& key) const
{
    const Entry e = entry(key);
    if (e.kind != Kind::Dictionary)
        return std::nullopt;
    return e.value.toObject();
}

bool UserDefaults::setText(const QString& key, const QString& value)
{
    // A null string is stored as an empty string, so the value is still a JSON string and the
    // entry stays well formed.
    return store(key, Kind::Text, QJsonValue(value.isNull() ? QStringLiteral("") : value));
}

bool UserDefaults::setInteger(const QString& key, qint64 value)
{
    // Stored as decimal text, so every 64-bit value reads back exactly.
    return store(key, Kind::Integer, QJsonValue(QString::number(value)));
}

bool UserDefaults::setDecimal(const QString& key, double value)
{
    return store(key, Kind::Decimal, QJsonValue(value));
}

bool UserDefaults::setBoolean(const QString& key, bool value)
{
    return store(key, Kind::Boolean, QJsonValue(value));
}

bool UserDefaults::setDictionary(const QString& key, const QJsonObject& value)
{
    return store(key, Kind::Dictionary, QJsonValue(value));
}

bool UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    syncWithDataFolder();
    // Removing a missing key succeeds with no write and no revision change.
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    ++m_revision;
    return changed();
}

bool UserDefaults::store(const QString& key, Kind kind, const QJsonValue& value)
{
    QMutexLocker lock(&m_mutex);
    syncWithDataFolder();
    // Replaces any earlier entry under the key, of whatever kind.
    m_values.insert(key, QJsonObject{{kKind, kindName(kind)}, {kValue, value}});
    ++m_revision;
    return changed();
}

quint64 UserDefaults::revision() const
{
    QMutexLocker lock(&m_mutex);
    // The data folder is checked first, so a folder switch shows as a new revision.
    syncWithDataFolder();
    return m_revision;
}

bool UserDefaults::changed()
{
    // Inside a batch the write is deferred and success is reported; the real result comes from
    // Batch::end().
    if (m_batches > 0) {
        m_dirty = true;
        return true;
    }
    return writeFile();
}

UserDefaults::Batch::Batch(UserDefaults& store)
    : m_store(&store)
{
    QMutexLocker lock(&store.m_mutex);
    // The count is changed under the store's mutex, like every other use of it.
    ++store.m_batches;
}

UserDefaults::Batch::~Batch()
{
    end();
}

bool UserDefaults::Batch::end()
{
    if (!m_store)
        return true;
    // Clearing m_store makes end() run once; the destructor's call after an explicit end() returns
    // true at once.
    UserDefaults& store = *std::exchange(m_store, nullptr);
    QMutexLocker lock(&store.m_mutex);
    // Only the outermost batch writes, and only if something changed. With two nested batches and
    // one setText, the inner end leaves the count at 1; the outer end writes once.
    if (--store.m_batches > 0 || !store.m_dirty)
        return true;
    store.m_dirty = false;
    return store.writeFile();
}

bool UserDefaults::writeFile() const
{
    // The data folder is created first, so the first write in a new folder has somewhere to go.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The owner alone may read the login.
    const QString error = WholeFile::write(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented),
                                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        qCWarning(lcDefaults).noquote() << error;
    // On failure the in-memory value keeps the change; only the caller learns that the file was
    // not written.
    return error.isEmpty();
}

} // namespace platform
