/*
 * Keeps one row per phone and purpose in sms_codes, holding the current four-digit code, its
 * expiry, a used flag and a count of wrong tries. issue overwrites that row with a fresh code and
 * prints it. consume checks a given code against the row, counts wrong tries, and marks the row
 * used on success or after too many misses. message turns a refused check into the user's text.
 * Both issue and consume hold the store's lock for their statements.
 */
#include "SmsCodes.h"

#include "Console.h"
#include "Digest.h"
#include "Store.h"

#include <QDateTime>

namespace {

QString purposeName(SmsCodes::Purpose purpose)
{
    switch (purpose) {
    case SmsCodes::Purpose::Login:
        return QStringLiteral("login");
    case SmsCodes::Purpose::Register:
        return QStringLiteral("register");
    case SmsCodes::Purpose::Reset:
        return QStringLiteral("reset");
    }
    // Reached only for a value outside the three named purposes.
    return QString();
}

} // namespace

bool SmsCodes::installSchema(Store& store)
{
    return store.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sms_codes("
                                     " phone TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL,"
                                     " expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0,"
                                     " wrong INTEGER NOT NULL DEFAULT 0,"
                                     " PRIMARY KEY(phone, purpose));"));
}

QString SmsCodes::issue(Store& store, const QString& phone, Purpose purpose)
{
    // Zero-padded to four digits, so randomBelow(10000) giving 42 becomes "0042".
    const QString code = QStringLiteral("%1").arg(Digest::randomBelow(10000), 4, 10, QLatin1Char('0'));
    auto guard = store.lock();
    // Replacing on the (phone, purpose) key drops any earlier code and resets used and wrong to 0.
    Store::Statement keep(store, "INSERT OR REPLACE INTO sms_codes(phone, purpose, code, expires_at, used, wrong)"
                                 " VALUES (?, ?, ?, ?, 0, 0)");
    keep.bindText(1, phone).bindText(2, purposeName(purpose)).bindText(3, code);
    keep.bindInt(4, QDateTime::currentSecsSinceEpoch() + kLifetimeSeconds);
    if (!keep.run())
        return QString();
    Console::line(QStringLiteral("SMS code for %1: %2").arg(phone, code));
    return code;
}

SmsCodes::Check SmsCodes::consume(Store& store, const QString& phone, Purpose purpose, const QString& code)
{
    auto guard = store.lock();
    Store::Statement query(store, "SELECT code, expires_at, used FROM sms_codes WHERE phone = ? AND purpose = ?");
    query.bindText(1, phone).bindText(2, purposeName(purpose));
    if (!query.next())
        return Check::Missing;
    // A used code and a code past expires_at both answer Expired, including a code voided by wrong
    // tries.
    if (query.integer(2) != 0 || query.integer(1) < QDateTime::currentSecsSinceEpoch())
        return Check::Expired;
    if (query.text(0) != code) {
        // Both SET expressions read the row as it was before the update. So with
        // kWrongTriesAllowed 5, the fifth miss (wrong 4 → 5) sets used, and the next consume
        // answers Expired even for the right code.
        Store::Statement miss(store, "UPDATE sms_codes SET wrong = wrong + 1,"
                                     " used = CASE WHEN wrong + 1 >= ? THEN 1 ELSE used END"
                                     " WHERE phone = ? AND purpose = ?");
        miss.bindInt(1, kWrongTriesAllowed).bindText(2, phone).bindText(3, purposeName(purpose));
        miss.run();
        return Check::Wrong;
    }
    Store::Statement use(store, "UPDATE sms_codes SET used = 1 WHERE phone = ? AND purpose = ?");
    use.bindText(1, phone).bindText(2, purposeName(purpose));
    // Setting used makes the code good only once.
    return use.run() ? Check::Accepted : Check::Missing;
}

QString SmsCodes::message(Check check)
{
    switch (check) {
    case Check::Accepted:
        return QString();
    case Check::Missing:
        return QStringLiteral("请先获取验证码");
    case Check::Expired:
        return QStringLiteral("验证码已失效，请重新获取");
    case Check::Wrong:
        return QStringLiteral("验证码错误");
    }
    return QString();
}
