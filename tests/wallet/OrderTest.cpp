// The Alipay order string and the signing of orders on the device.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/Alipay.h"
#include "platform/PaymentSheet.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/Order.h"

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Makes a fresh 1024-bit RSA key on each call, and the wrapper frees it when it leaves scope; the
// result can be null, which is why callers check it before use.
Key generatedKey()
{
    return Key(EVP_RSA_gen(1024), &EVP_PKEY_free);
}

// The one-line Base64 of the key's PKCS#8 DER, as configuration holds it.
QString pkcs8Base64(EVP_PKEY* key)
{
    // Wraps the key as PKCS#8 info, lets i2d allocate the DER buffer through the null pointer,
    // copies it into a QByteArray before OPENSSL_free releases it, and returns Base64 with no line
    // breaks.
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(key),
                                                                                   &PKCS8_PRIV_KEY_INFO_free);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

bool verifies(EVP_PKEY* key, const QString& text, const QString& signedText)
{
    // Undoes the two encodings that rsaSignedText applies: percent-decoding first, then Base64, so
    // the raw signature bytes reach the verifier.
    const QByteArray signature = QByteArray::fromBase64(QUrl::fromPercentEncoding(signedText.toLatin1()).toLatin1());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const QByteArray message = text.toUtf8();
    // True only when both init and verify return 1; the check is SHA-1 over the UTF-8 bytes of
    // text, using the key's public half.
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

// Sets every field the description writes, with a non-ASCII subject and a notify URL holding ? and
// &, so the expected text shows that values are quoted as they are, without escaping.
Order fullOrder()
{
    Order order;
    order.partner = QStringLiteral("2088");
    order.sellerID = QStringLiteral("s@x");
    order.outTradeNO = QStringLiteral("A1");
    order.subject = QStringLiteral("充值");
    order.body = QStringLiteral("充值");
    order.totalFee = QStringLiteral("50.00");
    order.notifyURL = QStringLiteral("http://127.0.0.1/n?a=1&b=2");
    order.service = QStringLiteral("mobile.securitypay.pay");
    order.paymentType = QStringLiteral("1");
    order.inputCharset = QStringLiteral("utf-8");
    order.itBPay = QStringLiteral("30m");
    order.showURL = QStringLiteral("m");
    return order;
}

} // namespace

// Set fields are written as key="value" in a fixed order and unset ones vanish. Every field after
// partner carries its leading &, even when nothing comes before it, as the sparse and no-partner
// rows show.
TEST(Order, DescriptionWritesSetFieldsInTheirFixedOrder)
{
    Order noPartner = fullOrder();
    noPartner.partner.reset();
    Order sparse;
    sparse.totalFee = QStringLiteral("0.01");
    sparse.goodsType = QStringLiteral("1"); // never written
    // rnCheck and appenv leave no trace in the expected text either.
    sparse.rnCheck = QStringLiteral("1");
    sparse.appenv = QStringLiteral("x");
    Order extras = sparse;
    extras.appID = QStringLiteral("app");
    // The extra context pairs follow app_id in the order given, z before a, so they are not
    // sorted.
    extras.outContext = {{QStringLiteral("z"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("2")}};
    const QString full = QStringLiteral(
        "partner=\"2088\"&seller_id=\"s@x\"&out_trade_no=\"A1\"&subject=\"充值\"&body=\"充值\"&total_fee=\"50.00\""
        "&notify_url=\"http://127.0.0.1/n?a=1&b=2\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\""
        "&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m\"");
    // The no-partner row expects the full string from &seller_id= onward, and an empty order gives
    // an empty string.
    const struct
    {
        Order order;
        QString expected;
    } cases[] = {
        {fullOrder(), full},
        {noPartner, full.mid(full.indexOf(QStringLiteral("&seller_id=")))},
        {Order{}, QString()},
        {sparse, QStringLiteral("&total_fee=\"0.01\"")},
        {extras, QStringLiteral("&total_fee=\"0.01\"&app_id=\"app\"&z=\"1\"&a=\"2\"")},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.order.description(), row.expected);
}

TEST(Order, RsaSignatureOfTheOrderVerifiesWithTheKeysPublicHalf)
{
    Key key = generatedKey();
    ASSERT_TRUE(key);
    const QString keyText = pkcs8Base64(key.get());
    const QString text = fullOrder().description();
    const QString signature = Order::rsaSignedText(text, keyText);
    ASSERT_FALSE(signature.isEmpty());
    // Base64 can hold + / =, so none of them appearing raw shows that the signature was
    // percent-encoded after encoding.
    EXPECT_FALSE(signature.contains(QRegularExpression(QStringLiteral("[+/=]")))) << "percent-encoded";
    EXPECT_TRUE(verifies(key.get(), text, signature));
    // One extra character must break verification, so the signature really covers the whole
    // message.
    EXPECT_FALSE(verifies(key.get(), text + QStringLiteral("x"), signature));
    EXPECT_EQ(Order::rsaSignedText(text, keyText), signature) << "PKCS#1 v1.5 signatures are deterministic";

    // No key, a broken key, or a key of another kind: no signature.
    EXPECT_TRUE(Order::rsaSignedText(text, QString()).isEmpty());
    // A Base64 text that decodes to something that is not a key gives an empty result, as does a
    // real key cut to its first 200 characters.
    EXPECT_TRUE(Order::rsaSignedText(text, QStringLiteral("bm90IGEga2V5")).isEmpty());
    EXPECT_TRUE(Order::rsaSignedText(text, keyText.left(200)).isEmpty());
    // A valid PKCS#8 key of the EC kind is refused too, so only an RSA key yields a signature.
    Key ec(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    EXPECT_TRUE(Order::rsaSignedText(text, pkcs8Base64(ec.get())).isEmpty());
}

TEST(Order, Md5SignatureSortsKeysNumericAwareAndEndsWithTheKey)
{
    // The expected digests below are fixed; the a10/a2 pair pins down how keys that hold numbers
    // are ordered, and an empty object still gives a digest.
    const QJsonObject pay{{"timestamp", 1700000000}, {"prepayid", "wx2"}, {"partnerid", "1900"},
                          {"package", "Sign=WXPay"}, {"noncestr", "abc"}, {"appid", "wx1"}};
    EXPECT_EQ(LMAccountRechargeViewController::SignedStringWithDic(pay, QStringLiteral("k192")),
              QStringLiteral("aff217e7549fe0995189da6fadaa8179"));
    EXPECT_EQ(LMAccountRechargeViewController::wChatSignedStringWithDic(QJsonObject{{"a10", "y"}, {"a2", "x"}}),
              QStringLiteral("8a331f9660e02300ddc9fcb8e9c76c16"));
    EXPECT_EQ(LMAccountRechargeViewController::wChatSignedStringWithDic({}),
              QStringLiteral("08e27903afd3b3888f0974f33b255a0f"));
}

TEST(Order, TradeNumbersAreFifteenDigitsOrCapitals)
{
    const QRegularExpression form(QStringLiteral("^[0-9A-Z]{15}$"));
    const QString first = LMAccountRechargeViewController::generateTradeNO();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    // Two calls in a row must not repeat a number.
    EXPECT_NE(LMAccountRechargeViewController::generateTradeNO(), first);
}

TEST(Order, DeviceSignedOrderIsPaidOnlyWithAConfiguredKey)
{
    QWidget host;
    host.resize(320, 568);
    // The payment sheet takes its parent from this provider, so the 320x568 host stands in for the
    // phone screen.
    platform::PaymentSheet::setHostProvider([&host] { return &host; });
    const QJsonObject answer{{"data", QJsonObject{{"partner", "P1"}, {"seller_id", "S1"}}}};
    LMAccountRechargeViewController screen;

    // With the variable unset, alMyPay must not show a sheet at all.
    qunsetenv("CHENGLAN_ALIPAY_KEY");
    screen.alMyPay(answer);
    EXPECT_EQ(platform::PaymentSheet::current(), nullptr) << "no key: nothing happens";

    Key key = generatedKey();
    // The key goes in through the environment, in the same one-line PKCS#8 Base64 that pkcs8Base64
    // produces.
    qputenv("CHENGLAN_ALIPAY_KEY", pkcs8Base64(key.get()).toLatin1());
    screen.alMyPay(answer);
    ASSERT_NE(platform::PaymentSheet::current(), nullptr);
    // The sheet says what is paid and how much, not the order string.
    EXPECT_EQ(platform::PaymentSheet::current()->subject(), QStringLiteral("充值"));
    // The amount is shown with the yuan sign and two decimals.
    EXPECT_EQ(platform::PaymentSheet::current()->amount(), QStringLiteral("¥0.00"));
    for (QLabel* label : platform::PaymentSheet::current()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("partner="))) << label->text().toStdString();

    // Each global the test touched is undone: the variable, the open sheet, the shared Alipay
    // service and the host provider, so later tests start without them.
    qunsetenv("CHENGLAN_ALIPAY_KEY");
    delete platform::PaymentSheet::current();
    platform::Alipay::defaultService().reset();
    platform::PaymentSheet::setHostProvider(nullptr);
}
