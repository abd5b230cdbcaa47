/*
 * Hashes the text's UTF-8 bytes with MD5 and returns the digest as lower-case hex.
 */
#include "services/LMMd5Digest.h"

#include <QCryptographicHash>

QString LMMd5Digest::LMMd5String(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
