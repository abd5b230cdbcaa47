#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// The stand-in payment provider's proof on a notice to the merchant's payment server, as a real provider
// signs its notices: HMAC-SHA256 with the provider's key (Config::payProviderKey) over the notice's fields
// sorted by name and joined as "name=value&name=value", in 64 lower-case hex digits.
class ProviderProof
{
public:
    using Fields = QList<QPair<QString, QString>>;

    static QByteArray signedText(Fields fields);
    // The proof with the configured key; empty when no key is configured.
    static QString sign(const Fields& fields);
    static QString sign(const Fields& fields, const QByteArray& key);
};

} // namespace platform
