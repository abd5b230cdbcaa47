#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One Alipay order: its fields, its order string, and the signing of orders on the device.
class Order
{
public:
    std::optional<QString> partner;
    std::optional<QString> sellerID;
    std::optional<QString> outTradeNO;
    std::optional<QString> totalFee;
    std::optional<QString> subject;
    std::optional<QString> body;
    std::optional<QString> service;
    std::optional<QString> inputCharset;
    std::optional<QString> notifyURL;
    std::optional<QString> paymentType;
    std::optional<QString> goodsType;
    std::optional<QString> rnCheck;
    std::optional<QString> appID;
    std::optional<QString> appenv;
    std::optional<QString> itBPay;
    std::optional<QString> showURL;
    // Extra pairs, written last in their own order.
    QList<QPair<QString, QString>> outContext;

    // The order string: key="value" for every set field in the fixed order, joined by "&", values as they
    // are. An unset partner leaves the string starting with "&".
    QString description() const;

    // The order string signed with RSA and SHA-1 by the private key (one-line Base64 of PKCS#8 DER),
    // Base64 and then percent-encoded; empty when the key cannot be read or signing fails.
    static QString rsaSignedText(const QString& text, const QString& privateKeyBase64);
    // The lower-case hex MD5 of the pairs in ascending numeric-aware key order, each "key=value&",
    // followed by "key=<key>".
    static QString md5SignedText(const QJsonObject& pairs, const QString& key);
    // Fifteen characters of 0-9 and A-Z.
    static QString generateTradeNO();
    // Keys compared with runs of digits read as numbers ("a2" before "a10").
    static bool numericLess(const QString& a, const QString& b);
};
