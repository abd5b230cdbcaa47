#pragma once

#include <QJsonObject>
#include <QString>

class Store;

// Registered users and their login sessions (the "sid" tokens). A session ends when it has not been used
// for kIdleSeconds, when its user's password is reset (all of them), and when the password is changed
// (all but the session that changed it).
class Users
{
public:
    static constexpr qint64 kIdleSeconds = 30 * 24 * 3600;

    static bool isPhoneNumber(const QString& text); // 11 digits beginning with 1
    static bool isPasswordLength(const QString& password) { return password.size() >= 6 && password.size() <= 12; }

    static bool exists(Store& store, const QString& usercode);
    // userId 0 takes the next free id. Nickname and avatar name may be empty (sent as null).
    static bool create(Store& store, const QString& usercode, const QString& password, qint64 userId = 0,
                       const QString& nickname = QString(), const QString& userpic = QString());
    static bool passwordMatches(Store& store, const QString& usercode, const QString& password);
    static bool setPassword(Store& store, const QString& usercode, const QString& password);
    static bool setClientId(Store& store, const QString& usercode, const QString& clientId);

    // The user dictionary as the app reads it; empty when there is no such user. Secrets (login, payment
    // and SMS passwords) are never sent: their members are null.
    static QJsonObject dictionary(Store& store, const QString& usercode);

    // A new session token for the user.
    static QString newSession(Store& store, const QString& usercode);
    // The account a live token belongs to, and the token counts as used; empty for an unknown or idle one.
    static QString sessionAccount(Store& store, const QString& token);
    // Ends the user's sessions, all but the one given (none when it is empty).
    static bool endSessions(Store& store, const QString& usercode, const QString& keepToken = QString());
};
