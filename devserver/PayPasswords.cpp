/*
 * Stores one salted, hashed payment password per user in the pay_passwords table, and checks or
 * replaces it. Each query holds the store's lock while its statement runs; hashing and comparison
 * are left to Digest.
 */
#include "PayPasswords.h"

#include "Digest.h"
#include "Store.h"

#include <QRegularExpression>

bool PayPasswords::installSchema(Store& store)
{
    return store.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pay_passwords("
                                     " usercode TEXT PRIMARY KEY REFERENCES users(usercode),"
                                     " record TEXT NOT NULL);"));
}

bool PayPasswords::isWellFormed(const QString& password)
{
    // Compiled once and shared by every call; the anchors require the whole string to be six
    // digits, so five or seven digits fail.
    static const QRegularExpression form(QStringLiteral("^[0-9]{6}$"));
    return form.match(password).hasMatch();
}

bool PayPasswords::isSet(Store& store, const QString& usercode)
{
    auto guard = store.lock();
    Store::Statement query(store, "SELECT 1 FROM pay_passwords WHERE usercode = ?");
    query.bindText(1, usercode);
    return query.next();
}

bool PayPasswords::matches(Store& store, const QString& usercode, const QString& password)
{
    auto guard = store.lock();
    Store::Statement query(store, "SELECT record FROM pay_passwords WHERE usercode = ?");
    query.bindText(1, usercode);
    // A user without a row never matches; otherwise the kept record is checked against the given
    // password.
    return query.next() && Digest::passwordMatches(password, query.text(0));
}

bool PayPasswords::set(Store& store, const QString& usercode, const QString& password)
{
    auto guard = store.lock();
    // INSERT OR REPLACE keys on usercode, so a second set overwrites the first record.
    Store::Statement write(store, "INSERT OR REPLACE INTO pay_passwords(usercode, record) VALUES (?, ?)");
    write.bindText(1, usercode).bindText(2, Digest::passwordRecord(password));
    return write.run();
}
