/*
 * Checks a request's X-Token header. parse splits it into four named fields, isTimely bounds the
 * timestamp by the server's clock, and signature recomputes the SHA-1. verify chains these with a
 * session lookup in the store. verifiedAccount, allows and admitsUser each build on the one
 * before, the last also writing the failure answer.
 */
#include "http/XToken.h"

#include "Digest.h"
#include "ServerClock.h"
#include "accounts/Users.h"
#include "http/Envelope.h"
#include "store/Store.h"

#include <QDateTime>

#include <httplib.h>

std::optional<XToken::Parts> XToken::parse(const QString& header)
{
    Parts parts;
    bool seen[4] = {false, false, false, false};
    const QStringList pairs = header.split(QLatin1Char(';'));
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair without '=' or with nothing before it fails the whole header, including the empty
        // pair left by a trailing ';'.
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
        // Keys match exactly and case-sensitively after trimming, so an unknown key fails and
        // "code=a;code=b" is refused.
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
    // The three texts are joined with no separator before hashing.
    return Digest::sha1Hex((account + timestamp + token).toUtf8());
}

namespace {

// A "yyyyMMddHHmmss" device time within the window of the server's clock. The digits are read by hand:
// a general date parser costs more than the rest of the check.
bool isTimely(const QString& timestamp)
{
    if (timestamp.size() != 14)
        return false;
    int fields[6] = {};
    constexpr int widths[6] = {4, 2, 2, 2, 2, 2};
    qsizetype at = 0;
    for (int field = 0; field < 6; ++field) {
        for (int digit = 0; digit < widths[field]; ++digit, ++at) {
            const char16_t unit = timestamp.at(at).unicode();
            if (unit < u'0' || unit > u'9')
                return false;
            fields[field] = fields[field] * 10 + (unit - u'0');
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    // Impossible values such as month 13 or hour 24 are refused here.
    if (!date.isValid() || !QTime::isValid(fields[3], fields[4], fields[5]))
        return false;
    const QDateTime local(date, QTime(fields[3], fields[4], fields[5]), ServerClock::zone());
    if (!local.isValid())
        return false;
    // With the 600-second window, a stamp exactly 600 seconds off passes and one 601 seconds off
    // fails.
    return qAbs(local.toSecsSinceEpoch() - ServerClock::nowSecs()) <= XToken::kClockWindowSeconds;
}

} // namespace

std::optional<XToken::Proof> XToken::verify(Store& store, const httplib::Request& request)
{
    if (!request.has_header("X-Token"))
        return std::nullopt;
    const auto parts = parse(QString::fromStdString(request.get_header_value("X-Token")));
    if (!parts || parts->code.isEmpty() || parts->token.isEmpty() || !isTimely(parts->timestamp))
        return std::nullopt;
    if (parts->signature != signature(parts->code, parts->timestamp, parts->token))
        return std::nullopt;
    // The store is consulted only after the signature matches, and the token must be a session of
    // the header's own account.
    if (Users::sessionAccount(store, parts->token) != parts->code)
        return std::nullopt;
    return Proof{parts->code, parts->token};
}

QString XToken::verifiedAccount(Store& store, const httplib::Request& request)
{
    const auto proof = verify(store, request);
    return proof ? proof->account : QString();
}

bool XToken::allows(Store& store, const httplib::Request& request, const QString& account)
{
    const QString proven = verifiedAccount(store, request);
    // The emptiness test keeps an empty account argument from matching an unproven request, whose
    // verifiedAccount is also empty.
    return !proven.isEmpty() && proven == account;
}

bool XToken::admitsUser(Store& store, const httplib::Request& request, httplib::Response& response,
                        const QString& account)
{
    if (!allows(store, request, account)) {
        Envelope::tokenFailure(response);
        return false;
    }
    // Because this comes after the token check, a caller without a passing header gets the token
    // failure whatever the account.
    if (!Users::exists(store, account)) {
        Envelope::failure(response, Envelope::kNotFound, QStringLiteral("该手机号尚未注册"));
        return false;
    }
    return true;
}
