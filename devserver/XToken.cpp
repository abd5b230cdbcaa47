/*
 * Parses and checks the "X-Token" header. parse splits it into its four named parts and signature
 * rebuilds the expected hash. verifiedAccount chains parse, the timestamp's shape, the signature
 * and the store's session lookup, and answers the account only when every step passes. allows
 * compares that account with the one a call names.
 */
#include "XToken.h"

#include "Digest.h"
#include "Store.h"
#include "Users.h"

#include <QRegularExpression>

#include <httplib.h>

std::optional<XToken::Parts> XToken::parse(const QString& header)
{
    Parts parts;
    // seen marks each key once it is found, so a repeated key or any of the four left out fails
    // the whole header.
    bool seen[4] = {false, false, false, false};
    const QStringList pairs = header.split(QLatin1Char(';'));
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair with no '=' (indexOf gives -1) or with an empty key fails; a trailing ';' leaves
        // an empty pair and so fails too.
        if (equals <= 0)
            return std::nullopt;
        const QString key = pair.left(equals).trimmed();
        const QString value = pair.mid(equals + 1).trimmed();
        static const QLatin1String keys[4] = {QLatin1String("code"), QLatin1String("timestamp"), QLatin1String("token"),
                                              QLatin1String("signature")};
        QString* targets[4] = {&parts.code, &parts.timestamp, &parts.token, &parts.signature};
        int index = 0;
        while (index < 4 && key != keys[index])
            ++index;
        if (index == 4 || seen[index])
            return std::nullopt;
        seen[index] = true;
        *targets[index] = value;
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3]))
        return std::nullopt;
    return parts;
}

QString XToken::signature(const QString& account, const QString& timestamp, const QString& token)
{
    return Digest::sha1Hex((account + timestamp + token).toUtf8());
}

QString XToken::verifiedAccount(Store& store, const httplib::Request& request)
{
    if (!request.has_header("X-Token"))
        return QString();
    const auto parts = parse(QString::fromStdString(request.get_header_value("X-Token")));
    if (!parts)
        return QString();
    static const QRegularExpression fourteenDigits(QStringLiteral("^[0-9]{14}$"));
    if (parts->code.isEmpty() || !fourteenDigits.match(parts->timestamp).hasMatch() || parts->token.isEmpty())
        return QString();
    // The comparison is exact, so the header's signature must be spelled as sha1Hex spells it.
    if (parts->signature != signature(parts->code, parts->timestamp, parts->token))
        return QString();
    // The token must be a session of the account named in code; a live session of another account
    // fails here.
    if (Users::sessionAccount(store, parts->token) != parts->code)
        return QString();
    return parts->code;
}

bool XToken::allows(Store& store, const httplib::Request& request, const QString& account)
{
    const QString proven = verifiedAccount(store, request);
    return !proven.isEmpty() && proven == account;
}
