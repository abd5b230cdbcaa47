#pragma once

#include <QString>

#include <optional>

class Store;
namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// The "X-Token" header: "code=<account>;timestamp=<yyyyMMddHHmmss>;token=<sid>;signature=<sha1 hex>".
// A header passes when all four are there, the timestamp has 14 digits and is a time no further than
// kClockWindowSeconds from the server's clock, the token is a live session of that account and the
// signature is the lower-case hex SHA-1 of account + timestamp + token. The timestamp is the device's
// local time without a zone: it is read in the server's zone (ServerClock), which on loopback is the
// device's own. The window bounds how long a captured header can be replayed.
//
// Where it is checked: calls that read or change one user's own data (the user detail, the login
// password change, the balance, the password-free state) and the avatar upload; the call's account must
// be the header's. Login, registration, the SMS-code requests and the password reset (which serves a
// user who has lost his password, proved by the SMS code) do not need it; nor do the berth query, the
// downloads and the pages, which hold nothing private.
class XToken
{
public:
    struct Parts
    {
        QString code;
        QString timestamp;
        QString token;
        QString signature;
    };

    static constexpr qint64 kClockWindowSeconds = 600;

    // What a header that passes proves.
    struct Proof
    {
        QString account;
        QString token;
    };

    static std::optional<Parts> parse(const QString& header);
    static QString signature(const QString& account, const QString& timestamp, const QString& token);

    // The account and session the request's header proves; none when it proves nothing.
    static std::optional<Proof> verify(Store& store, const httplib::Request& request);
    // The account the request's header proves; empty when it proves none.
    static QString verifiedAccount(Store& store, const httplib::Request& request);
    // True when the header proves exactly this account.
    static bool allows(Store& store, const httplib::Request& request, const QString& account);
    // allows(), and the account a registered user; otherwise writes the answer (the token failure, or
    // "该手机号尚未注册") and returns false.
    static bool admitsUser(Store& store, const httplib::Request& request, httplib::Response& response,
                           const QString& account);
};
