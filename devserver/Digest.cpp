/*
 * Computes hex digests and HMACs through OpenSSL's EVP and HMAC calls, draws random bytes from
 * Qt's system generator, and builds salted password records from both. A record has the form
 * "SALT$HASH": SALT is random hex, and HASH is the SHA-256 of "SALT$password" in UTF-8.
 * passwordMatches splits a record at its first '$' and recomputes that hash.
 */
#include "Digest.h"

#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// The output length that EVP_Digest reports decides how many bytes become hex: 20 for SHA-1 and 32
// for SHA-256. A libcrypto failure gives an empty string, never a partial digest.
QString digestHex(const EVP_MD* md, const QByteArray& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, md, nullptr) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

} // namespace

QString Digest::sha1Hex(const QByteArray& bytes)
{
    return digestHex(EVP_sha1(), bytes);
}

QString Digest::sha256Hex(const QByteArray& bytes)
{
    return digestHex(EVP_sha256(), bytes);
}

QString Digest::hmacSha256Hex(const QByteArray& key, const QByteArray& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
              size_t(bytes.size()), out, &length))
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

QString Digest::randomHex(int bytes)
{
    // Each byte is drawn separately from the system generator, so randomHex(16) yields 32 hex
    // digits.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (auto& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

int Digest::randomBelow(int bound)
{
    return int(QRandomGenerator::system()->bounded(bound));
}

QString Digest::passwordRecord(const QString& password)
{
    // The salt is hex text, so it never holds a '$', and the record's first '$' always ends the
    // salt.
    const QString salt = randomHex(16);
    return salt + QLatin1Char('$') + sha256Hex((salt + QLatin1Char('$') + password).toUtf8());
}

bool Digest::passwordMatches(const QString& password, const QString& record)
{
    const qsizetype split = record.indexOf(QLatin1Char('$'));
    // split <= 0 rejects both a record with no '$' (-1) and one whose salt is empty (0).
    if (split <= 0)
        return false;
    const QString salt = record.left(split);
    return record.mid(split + 1) == sha256Hex((salt + QLatin1Char('$') + password).toUtf8());
}
