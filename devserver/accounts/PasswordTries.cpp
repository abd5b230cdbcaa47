/*
 * Counts wrong passwords per account and kind in the password_tries table. refusal reads the row
 * while holding the store's lock, refuses at once while a lock runs, and otherwise runs the
 * caller's check: a match clears the row, a miss is counted and may start a lock. clear deletes
 * the row.
 */
#include "accounts/PasswordTries.h"

#include "ServerClock.h"
#include "store/Store.h"

namespace {

QString kindName(PasswordTries::Kind kind)
{
    return kind == PasswordTries::Kind::Login ? QStringLiteral("login") : QStringLiteral("payment");
}

QString lockedText(PasswordTries::Kind kind, qint64 lockedUntil)
{
    // Rounds up to whole minutes, at least 1: 3600 s left gives (3600+59)/60 = 60, and 61 s gives
    // 2.
    const qint64 minutes = qMax<qint64>(1, (lockedUntil - ServerClock::nowSecs() + 59) / 60);
    return kind == PasswordTries::Kind::Login
               ? QStringLiteral("密码错误次数过多，账户已锁定，请%1分钟后再试").arg(minutes)
               : QStringLiteral("支付密码错误次数过多，已锁定，请%1分钟后再试").arg(minutes);
}

struct Tries
{
    int wrong = 0;
    qint64 firstAt = 0;
    qint64 lockedUntil = 0;
};

Tries read(Store& store, const QString& usercode, PasswordTries::Kind kind)
{
    Store::Statement row(store, "SELECT wrong, first_at, locked_until FROM password_tries"
                                " WHERE usercode = ? AND kind = ?");
    row.bindText(1, usercode).bindText(2, kindName(kind));
    // No row reads as a zero record: no misses and no lock.
    return row.next() ? Tries{int(row.integer(0)), row.integer(1), row.integer(2)} : Tries{};
}

bool write(Store& store, const QString& usercode, PasswordTries::Kind kind, const Tries& tries)
{
    Store::Statement row(store, "INSERT OR REPLACE INTO password_tries(usercode, kind, wrong, first_at, locked_until)"
                                " VALUES (?, ?, ?, ?, ?)");
    row.bindText(1, usercode)
        .bindText(2, kindName(kind))
        .bindInt(3, tries.wrong)
        .bindInt(4, tries.firstAt)
        .bindInt(5, tries.lockedUntil);
    return row.run();
}

} // namespace

bool PasswordTries::clear(Store& store, const QString& usercode, Kind kind)
{
    auto guard = store.lock();
    Store::Statement row(store, "DELETE FROM password_tries WHERE usercode = ? AND kind = ?");
    row.bindText(1, usercode).bindText(2, kindName(kind));
    return row.run();
}

QString PasswordTries::refusal(Store& store, const QString& usercode, Kind kind, const std::function<bool()>& matches,
                               const QString& wrongText)
{
    auto guard = store.lock();
    const qint64 now = ServerClock::nowSecs();
    Tries tries = read(store, usercode, kind);
    if (tries.lockedUntil > now)
        return lockedText(kind, tries.lockedUntil);
    if (matches()) {
        // A right password writes only when there is a count to clear; the zero record also drops
        // an old lock end.
        if (tries.wrong > 0)
            write(store, usercode, kind, Tries{});
        return QString();
    }
    // A first miss, or one more than kWindowSecs after the first counted one, starts a new count
    // from now.
    if (tries.wrong == 0 || now - tries.firstAt > kWindowSecs)
        tries = Tries{0, now, 0};
    ++tries.wrong;
    // The kMaxWrong-th miss, the fifth, zeroes the count and sets the lock's end kLockSecs on;
    // once that passes, the zero count makes the next miss start afresh.
    if (tries.wrong >= kMaxWrong)
        tries = Tries{0, now, now + kLockSecs};
    // A count that cannot be kept must not let the guess through: it is refused either way.
    write(store, usercode, kind, tries);
    return tries.lockedUntil > now ? lockedText(kind, tries.lockedUntil) : wrongText;
}
