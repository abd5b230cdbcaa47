/*
 * Stores and checks each user's payment password in pay_passwords: one row per usercode, holding a
 * Digest record instead of the digits. matches compares a typed password with that record, refusal
 * does the same under PasswordTries' count of wrong tries, and paymentRefusal applies the
 * per-payment rule, which lets an empty password through on the wallet's password-free limit.
 */
#include "money/PayPasswords.h"

#include "Digest.h"
#include "accounts/PasswordTries.h"
#include "money/Accounts.h"
#include "store/Store.h"

bool PayPasswords::isWellFormed(const QString& password)
{
    // Every UTF-16 unit must lie in '0' to '9', so full-width digits, signs and spaces fail.
    if (password.size() != 6)
        return false;
    for (const QChar c : password) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool PayPasswords::isSet(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT 1 FROM pay_passwords WHERE usercode = ?");
    row.bindText(1, usercode);
    return row.next();
}

bool PayPasswords::matches(Store& store, const QString& usercode, const QString& password)
{
    // A malformed password fails without reading the store.
    if (!isWellFormed(password))
        return false;
    auto guard = store.read();
    Store::Statement row(store, "SELECT record FROM pay_passwords WHERE usercode = ?");
    row.bindText(1, usercode);
    return row.next() && Digest::passwordMatches(password, row.text(0));
}

QString PayPasswords::refusal(Store& store, const QString& usercode, const QString& password, const QString& wrongText)
{
    return PasswordTries::refusal(
        store, usercode, PasswordTries::Kind::Payment, [&] { return matches(store, usercode, password); }, wrongText);
}

bool PayPasswords::set(Store& store, const QString& usercode, const QString& password)
{
    // An empty usercode never gets a row.
    if (!isWellFormed(password) || usercode.isEmpty())
        return false;
    auto guard = store.lock();
    // OR REPLACE makes this serve both a first setting and a change; the routes decide which one
    // is allowed.
    Store::Statement write(store, "INSERT OR REPLACE INTO pay_passwords(usercode, record) VALUES (?, ?)");
    write.bindText(1, usercode).bindText(2, Digest::passwordRecord(password));
    return write.run();
}

QString PayPasswords::paymentRefusal(Store& store, const QString& usercode, const QString& password, qint64 fen)
{
    if (password.isEmpty()) {
        const Accounts::Wallet wallet = Accounts::wallet(store, usercode);
        // For example, with the flag on and a limit of 2000 fen, a payment of 1500 fen passes with
        // no password and one of 2500 fen is asked for it.
        return wallet.passwordFree && fen <= wallet.passwordFreeLimitFen ? QString() : QStringLiteral("请输入支付密码");
    }
    if (!isSet(store, usercode))
        return QStringLiteral("请先设置支付密码");
    return refusal(store, usercode, password);
}
