#pragma once

#include <QString>

class Store;

// Each user's six-digit payment password, kept salted and hashed. A user may have none yet.
class PayPasswords
{
public:
    static bool isWellFormed(const QString& password); // exactly six ASCII digits
    static bool isSet(Store& store, const QString& usercode);
    static bool matches(Store& store, const QString& usercode, const QString& password);
    // Checks a typed password under the account's count of wrong ones (PasswordTries): empty when it is
    // right, else `wrongText` or the lock's text.
    static QString refusal(Store& store, const QString& usercode, const QString& password,
                           const QString& wrongText = QStringLiteral("支付密码错误"));
    // The password rule of every payment of `fen`: an empty password passes only while password-free
    // payment is on and the amount is within its limit; a typed one must be the user's. Empty when it passes.
    static QString paymentRefusal(Store& store, const QString& usercode, const QString& password, qint64 fen);
    // Sets or replaces the password; refuses one that is not well formed.
    static bool set(Store& store, const QString& usercode, const QString& password);
};
