/*
 * Holds the staff and provider keys in two function-local statics that load fills from the data
 * folder and that staff() and provider() later return. readOrMake reads a key file, or writes a
 * new random key with owner-only permissions when there is none. load stops at the first key it
 * cannot get, and equal compares a given secret with a loaded one.
 */
#include "ServerKeys.h"

#include "Digest.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

// The key kept in the file, made (written whole, 0600) when there is none; empty when neither works, with
// the reason in `error`.
QString readOrMake(const QString& path, QString* error)
{
    // Only 64 lower-case hex digits pass; upper case or any other length is refused.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the key file '%1': %2").arg(path, existing.errorString());
            return QString();
        }
        // At most 128 bytes are read, and surrounding whitespace, such as the newline written
        // below, is trimmed.
        const QString key = QString::fromLatin1(existing.read(128)).trimmed();
        if (form.match(key).hasMatch())
            return key;
        *error = QStringLiteral("the key file '%1' does not hold 64 hex digits").arg(path);
        return QString();
    }
    const QString key = Digest::randomHex(32);
    *error = platform::WholeFile::write(path, (key + QLatin1Char('\n')).toLatin1(),
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // WholeFile::write gives an empty string on success, so a failed write leaves the key empty.
    return error->isEmpty() ? key : QString();
}

} // namespace

bool ServerKeys::load(const QString& dataDir, QString* error)
{
    const QDir dir(dataDir);
    for (auto [name, key] : {std::pair{kStaffFile, &staffKey()}, std::pair{kProviderFile, &providerKey()}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        *key = readOrMake(path, error);
        if (key->isEmpty())
            return false;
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
    // An empty expected key never matches, so a key that was never loaded admits nothing. Lengths
    // are compared first, and only equal-length bytes go through CRYPTO_memcmp.
    return !b.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
