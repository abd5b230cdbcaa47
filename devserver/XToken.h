#pragma once

#include <QString>

#include <optional>

class Store;
namespace httplib {
struct Request;
}

// The "X-Token" header: "code=<account>;timestamp=<yyyyMMddHHmmss>;token=<sid>;signature=<sha1 hex>".
// A header passes when all four are there, the timestamp has 14 digits, the token is a live session of
// that account and the signature is the lower-case hex SHA-1 of account + timestamp + token. The
// timestamp is the device's local time in the device's own zone, so it is not compared with the
// server's clock.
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

    static std::optional<Parts> parse(const QString& header);
    static QString signature(const QString& account, const QString& timestamp, const QString& token);

    // The account the request's header proves; empty when it proves none.
    static QString verifiedAccount(Store& store, const httplib::Request& request);
    // True when the header proves exactly this account.
    static bool allows(Store& store, const httplib::Request& request, const QString& account);
};
