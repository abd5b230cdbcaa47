#pragma once

#include <QJsonObject>
#include <QString>

class Store;

// Registered users and their login sessions (the "sid" tokens).
class Users
{
public:
    static bool installSchema(Store& store);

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

    // A new session token for the user; sessions stay valid until the data folder is reset.
    static QString newSession(Store& store, const QString& usercode);
    // The account a token belongs to; empty for an unknown token.
    static QString sessionAccount(Store& store, const QString& token);
};
