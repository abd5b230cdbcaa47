#include "ServerKeys.h"

#include "Digest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/crypto.h>

namespace {

QString& staffKey()
{
    static QString key;
    return key;
}

QString& providerKey()
{
    static QString key;
    return key;
}

// The key kept in the file, made (written whole, 0600) when there is none; empty when neither works.
QString readOrMake(const QString& path)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return QString();
        const QString key = QString::fromLatin1(existing.read(128)).trimmed();
        return form.match(key).hasMatch() ? key : QString();
    }
    const QString key = Digest::randomHex(32);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write((key + QLatin1Char('\n')).toLatin1()) != key.size() + 1 || !file.commit())
        return QString();
    return key;
}

} // namespace

bool ServerKeys::load(const QString& dataDir, QString* error)
{
    const QDir dir(dataDir);
    for (auto [name, key] : {std::pair{kStaffFile, &staffKey()}, std::pair{kProviderFile, &providerKey()}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        *key = readOrMake(path);
        if (key->isEmpty()) {
            *error = QStringLiteral("cannot make or read the key file '%1' (64 hex digits)").arg(path);
            return false;
        }
    }
    return true;
}

QString ServerKeys::staff()
{
    return staffKey();
}

QString ServerKeys::provider()
{
    return providerKey();
}

bool ServerKeys::equal(const QString& given, const QString& expected)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    return !b.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
