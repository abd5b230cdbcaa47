/*
 * Builds and signs payment orders. description() turns the set fields, in a fixed key order, plus
 * the outContext pairs into one order string. rsaSignedText signs text with an RSA key through
 * OpenSSL. md5SignedText hashes JSON pairs sorted by numericLess together with a key.
 * generateTradeNO makes random trade numbers.
 */
#include "wallet/Order.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

#include "services/LMMd5Digest.h"
#include "services/ValueText.h"

QString Order::description() const
{
    // This list alone fixes the output order; fields absent from it are never written.
    const QList<QPair<const char*, const std::optional<QString>*>> fields = {
        {"partner", &partner},
        {"seller_id", &sellerID},
        {"out_trade_no", &outTradeNO},
        {"subject", &subject},
        {"body", &body},
        {"total_fee", &totalFee},
        {"notify_url", &notifyURL},
        {"service", &service},
        {"payment_type", &paymentType},
        {"_input_charset", &inputCharset},
        {"it_b_pay", &itBPay},
        {"show_url", &showURL},
        {"app_id", &appID},
    };
    QString text;
    for (const auto& [key, value] : fields) {
        if (!value->has_value())
            continue;
        // Every pair but partner is preceded by "&": partner "1" and seller_id "2" give
        // partner="1"&seller_id="2".
        if (qstrcmp(key, "partner") != 0)
            text += u'&';
        text += QStringLiteral("%1=\"%2\"").arg(QLatin1String(key), **value);
    }
    for (const auto& [key, value] : outContext)
        text += QStringLiteral("&%1=\"%2\"").arg(key, value);
    return text;
}

QString Order::rsaSignedText(const QString& text, const QString& privateKeyBase64)
{
    // With AbortOnBase64DecodingErrors, malformed Base64 gives an empty array, so the check below
    // returns empty text.
    const QByteArray der = QByteArray::fromBase64(privateKeyBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (der.isEmpty())
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PrivateKey_ex(EVP_PKEY_RSA, nullptr, &bytes, der.size(), nullptr, nullptr), &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return {};
    const QByteArray message = text.toUtf8();
    const auto* data = reinterpret_cast<const unsigned char*>(message.constData());
    size_t length = 0;
    // The first call only reports the largest signature size; the second writes the signature and
    // sets length to its real size.
    if (EVP_DigestSign(context.get(), nullptr, &length, data, size_t(message.size())) != 1)
        return {};
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                       size_t(message.size())) != 1)
        return {};
    signature.resize(qsizetype(length));
    // Base64 can hold '+', '/' and '=', which percent-encoding escapes so the signature survives
    // in a URL query.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(signature.toBase64())));
}

bool Order::numericLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Compare the runs by value: without leading zeros, the longer is larger, then digit by digit.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            // Leading zeros go, but one digit stays, so "000" becomes "0" and "007" equals "7";
            // equal runs fall through to the next characters.
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int order = x.compare(y); order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // One string has run out; the one with less left sorts first, so a prefix precedes its
    // extension.
    return a.size() - i < b.size() - j;
}

QString Order::md5SignedText(const QJsonObject& pairs, const QString& key)
{
    QStringList keys = pairs.keys();
    // stable_sort keeps keys that compare equal, such as "a01" and "a1", in the key order
    // QJsonObject gives.
    std::stable_sort(keys.begin(), keys.end(), &Order::numericLess);
    QString text;
    for (const QString& name : keys)
        text += QStringLiteral("%1=%2&").arg(name, ValueText::text(pairs.value(name)));
    // The key closes the text without a trailing "&": pairs a and b with key k hash
    // a=<a>&b=<b>&key=k.
    text += QStringLiteral("key=%1").arg(key);
    return LMMd5Digest::LMMd5String(text);
}

QString Order::generateTradeNO()
{
    static const char kSource[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString number;
    for (int i = 0; i < 15; ++i)
        number += QLatin1Char(kSource[QRandomGenerator::global()->bounded(36)]);
    return number;
}
