#include "platform/DeviceIdentity.h"

#include "platform/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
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
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    const QUuid uuid(text);
    if (uuid.isNull() || text.size() != 36)
        return QString();
    return text.toUpper();
}

void writeIdentifier(const QString& path, const QString& identifier)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(identifier.toLatin1() + '\n') < 0 || !file.commit())
        qCWarning(lcIdentity) << "cannot keep the vendor identifier in" << path << file.errorString();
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
