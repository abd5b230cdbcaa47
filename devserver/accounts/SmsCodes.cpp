/*
 * Issues and checks phone verification codes, with all state in the store. sms_codes holds one
 * code per phone and purpose, sms_sends the send times that limit issue, sms_wrong the recent
 * misses and sms_locks the number locks. issue checks the limits before storing and printing a
 * code. consume checks the lock, the code's state and its value, and counts a miss against the
 * code and, through countWrong, against the number. Both hold the store's lock for their whole
 * run.
 */
#include "accounts/SmsCodes.h"

#include "Console.h"
#include "Digest.h"
#include "ServerClock.h"
#include "store/Store.h"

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
    return QString();
}

// Whole minutes, rounded up, so that "1 minute" never means "now".
qint64 minutesFor(qint64 seconds)
{
    return qMax<qint64>(1, (seconds + 59) / 60);
}

SmsCodes::Verdict refusal(const QString& message)
{
    return SmsCodes::Verdict{QString(), message};
}

// The end of the number's lock, 0 when it is not locked.
qint64 lockedUntil(Store& store, const QString& phone, qint64 now)
{
    // A lock whose end has passed is ignored by the query, so old lock rows need no cleanup.
    Store::Statement lock(store, "SELECT until FROM sms_locks WHERE phone = ? AND until > ?");
    lock.bindText(1, phone).bindInt(2, now);
    return lock.next() ? lock.integer(0) : 0;
}

QString lockedMessage(qint64 until, qint64 now)
{
    return QStringLiteral("验证码错误次数过多，请%1分钟后再试").arg(minutesFor(until - now));
}

// The codes sent to the number since the given time: how many, and the oldest and latest send.
struct Sends
{
    qint64 count = 0;
    qint64 oldest = 0;
    qint64 latest = 0;
};

Sends sendsSince(Store& store, const QString& phone, qint64 since)
{
    // With no matching rows COUNT is 0 and MIN and MAX are NULL; sendRefusal reads latest and
    // oldest only when the count makes them meaningful.
    Store::Statement query(store, "SELECT COUNT(*), MIN(sent_at), MAX(sent_at) FROM sms_sends"
                                  " WHERE phone = ? AND sent_at > ?");
    query.bindText(1, phone).bindInt(2, since);
    Sends sends;
    if (query.next()) {
        sends.count = query.integer(0);
        sends.oldest = query.integer(1);
        sends.latest = query.integer(2);
    }
    return sends;
}

// The text that refuses a new code now, or empty when one may be sent.
QString sendRefusal(Store& store, const QString& phone, qint64 now)
{
    // Checked in order: the lock, the resend gap, the 24-hour cap, then the one-hour cap. Sends of
    // every purpose count together because the rows carry only the phone. Example: a last send 10
    // s ago gives "wait 20 seconds".
    if (const qint64 until = lockedUntil(store, phone, now))
        return lockedMessage(until, now);
    const Sends day = sendsSince(store, phone, now - 86400);
    if (day.count > 0 && day.latest + SmsCodes::kResendSeconds > now)
        return QStringLiteral("验证码已发送，请%1秒后再试").arg(day.latest + SmsCodes::kResendSeconds - now);
    if (day.count >= SmsCodes::kCodesPerDay)
        return QStringLiteral("获取验证码次数过多，请%1分钟后再试").arg(minutesFor(day.oldest + 86400 - now));
    const Sends hour = sendsSince(store, phone, now - 3600);
    if (hour.count >= SmsCodes::kCodesPerHour)
        return QStringLiteral("获取验证码次数过多，请%1分钟后再试").arg(minutesFor(hour.oldest + 3600 - now));
    return QString();
}

// Counts a wrong code against the number; the last one allowed locks it.
void countWrong(Store& store, const QString& phone, qint64 now)
{
    // Misses older than the window are dropped first, so the count below covers only the last
    // kWrongWindowSeconds.
    Store::Statement prune(store, "DELETE FROM sms_wrong WHERE phone = ? AND at <= ?");
    prune.bindText(1, phone).bindInt(2, now - SmsCodes::kWrongWindowSeconds);
    prune.run();
    Store::Statement keep(store, "INSERT INTO sms_wrong(phone, at) VALUES (?, ?)");
    keep.bindText(1, phone).bindInt(2, now);
    keep.run();
    Store::Statement count(store, "SELECT COUNT(*) FROM sms_wrong WHERE phone = ? AND at > ?");
    count.bindText(1, phone).bindInt(2, now - SmsCodes::kWrongWindowSeconds);
    // Below kWrongBeforeLock nothing more happens; the tenth miss within an hour locks the number.
    if (!count.next() || count.integer(0) < SmsCodes::kWrongBeforeLock)
        return;
    Store::Statement lock(store, "INSERT OR REPLACE INTO sms_locks(phone, until) VALUES (?, ?)");
    lock.bindText(1, phone).bindInt(2, now + SmsCodes::kLockSeconds);
    lock.run();
    // The lock starts a fresh count, and no code sent before it stays good.
    Store::Statement forget(store, "DELETE FROM sms_wrong WHERE phone = ?");
    forget.bindText(1, phone);
    forget.run();
    Store::Statement void_(store, "UPDATE sms_codes SET used = 1 WHERE phone = ?");
    void_.bindText(1, phone);
    void_.run();
    Console::error(QStringLiteral("sms: %1 locked after %2 wrong codes").arg(phone).arg(SmsCodes::kWrongBeforeLock));
}

} // namespace

SmsCodes::Verdict SmsCodes::issue(Store& store, const QString& phone, Purpose purpose)
{
    // The code is drawn before the limits are checked and is dropped if they refuse; it is
    // zero-padded to four digits, so 7 becomes "0007".
    const QString code = QStringLiteral("%1").arg(Digest::randomBelow(10000), 4, 10, QLatin1Char('0'));
    auto guard = store.lock();
    const qint64 now = ServerClock::nowSecs();
    const QString refused = sendRefusal(store, phone, now);
    if (!refused.isEmpty())
        return refusal(refused);

    // Sends older than the longest window are of no further use.
    Store::Statement prune(store, "DELETE FROM sms_sends WHERE phone = ? AND sent_at <= ?");
    prune.bindText(1, phone).bindInt(2, now - 86400);
    prune.run();
    Store::Statement sent(store, "INSERT INTO sms_sends(phone, sent_at) VALUES (?, ?)");
    sent.bindText(1, phone).bindInt(2, now);
    Store::Statement keep(store, "INSERT OR REPLACE INTO sms_codes(phone, purpose, code, expires_at, used, wrong)"
                                 " VALUES (?, ?, ?, ?, 0, 0)");
    keep.bindText(1, phone).bindText(2, purposeName(purpose)).bindText(3, code);
    keep.bindInt(4, now + kLifetimeSeconds);
    // Unless both the send and the code are stored the request is refused and no code is printed.
    if (!sent.run() || !keep.run())
        return refusal(QStringLiteral("验证码发送失败"));
    Console::line(QStringLiteral("SMS code for %1: %2").arg(phone, code));
    return Verdict{code, QString()};
}

SmsCodes::Verdict SmsCodes::consume(Store& store, const QString& phone, Purpose purpose, const QString& code)
{
    auto guard = store.lock();
    const qint64 now = ServerClock::nowSecs();
    if (const qint64 until = lockedUntil(store, phone, now))
        return refusal(lockedMessage(until, now));
    Store::Statement query(store, "SELECT code, expires_at, used FROM sms_codes WHERE phone = ? AND purpose = ?");
    query.bindText(1, phone).bindText(2, purposeName(purpose));
    if (!query.next())
        return refusal(QStringLiteral("请先获取验证码"));
    // A code expiring exactly now is still good; a used or voided code gets the same "expired"
    // text.
    if (query.integer(2) != 0 || query.integer(1) < now)
        return refusal(QStringLiteral("验证码已失效，请重新获取"));
    if (query.text(0) != code) {
        // The miss and the voiding happen in one statement: the kWrongTriesAllowed-th wrong try
        // (the fifth) sets used, after which even the right code reads as expired.
        Store::Statement miss(store, "UPDATE sms_codes SET wrong = wrong + 1,"
                                     " used = CASE WHEN wrong + 1 >= ? THEN 1 ELSE used END"
                                     " WHERE phone = ? AND purpose = ?");
        miss.bindInt(1, kWrongTriesAllowed).bindText(2, phone).bindText(3, purposeName(purpose));
        miss.run();
        countWrong(store, phone, now);
        return refusal(QStringLiteral("验证码错误"));
    }
    // Marking the code used makes it good only once.
    Store::Statement use(store, "UPDATE sms_codes SET used = 1 WHERE phone = ? AND purpose = ?");
    use.bindText(1, phone).bindText(2, purposeName(purpose));
    return use.run() ? Verdict{} : refusal(QStringLiteral("请先获取验证码"));
}
