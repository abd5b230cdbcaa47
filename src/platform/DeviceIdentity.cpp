/*
 * Gives a per-install identifier: an upper-case UUID read from a file under the data folder, or
 * made and written there when the file is missing or holds no usable UUID. The result is cached
 * together with the path it came from, under a mutex. When Config's home changes, the next call
 * reads or creates the identifier at the new place.
 */
#include "platform/DeviceIdentity.h"

#include "platform/Config.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcIdentity, "chenglan.identity")

struct IdentityState
{
    QMutex mutex;
    QString path;
    QString identifier;
};

IdentityState& state()
{
    static IdentityState instance;
    return instance;
}

QString readIdentifier(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 64 bytes are read. Only the 36-character hyphenated form is accepted, so braced or
    // other forms count as absent and are replaced.
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    const QUuid uuid(text);
    if (uuid.isNull() || text.size() != 36)
        return QString();
    return text.toUpper();
}

void writeIdentifier(const QString& path, const QString& identifier)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString error =
        WholeFile::write(path, identifier.toLatin1() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        qCWarning(lcIdentity).noquote() << "cannot keep the vendor identifier:" << error;
}

} // namespace

QString DeviceIdentity::filePath()
{
    return Config::shared().home() + QStringLiteral("/vendor-identifier");
}

QString DeviceIdentity::vendorIdentifier()
{
    IdentityState& s = state();
    QMutexLocker lock(&s.mutex);
    const QString path = filePath();
    if (path == s.path && !s.identifier.isEmpty())
        return s.identifier;
    QString identifier = readIdentifier(path);
    if (identifier.isEmpty()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        writeIdentifier(path, identifier);
    }
    s.path = path;
    s.identifier = identifier;
    return identifier;
}

} // namespace platform
