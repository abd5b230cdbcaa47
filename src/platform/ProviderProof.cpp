/*
 * Builds the signed text by sorting the fields by name and joining them as name=value pairs with
 * '&', as UTF-8. sign runs OpenSSL's one-shot HMAC with SHA-256 over that text and returns the
 * digest as hex. It uses the configured key or a given one.
 */
#include "platform/ProviderProof.h"

#include <QStringList>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/Config.h"

namespace platform {

QByteArray ProviderProof::signedText(Fields fields)
{
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(name + QLatin1Char('=') + value);
    return pairs.join(QLatin1Char('&')).toUtf8();
}

QString ProviderProof::sign(const Fields& fields)
{
    const QByteArray key = Config::shared().payProviderKey().toUtf8();
    // With no configured key the proof is an empty string, and nothing is signed.
    return key.isEmpty() ? QString() : sign(fields, key);
}

QString ProviderProof::sign(const Fields& fields, const QByteArray& key)
{
    const QByteArray text = signedText(fields);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC returns null on failure, which gives an empty proof.
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(text.constData()),
              size_t(text.size()), out, &length))
        return QString();
    // A SHA-256 digest is 32 bytes, and toHex makes 64 lower-case hex digits of them.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

} // namespace platform
