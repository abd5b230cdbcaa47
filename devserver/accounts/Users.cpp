/*
 * Keeps user rows and login sessions in the store, each call taking its own guard: store.read()
 * for lookups and store.lock() for writes. Passwords go in only as the record
 * Digest::passwordRecord makes, and are checked through Digest::passwordMatches. A session is a
 * random token with a last_used time: newSession prunes idle sessions of every user before adding
 * one, sessionAccount refreshes last_used at most once a minute and refuses a token idle longer
 * than kIdleSeconds, and endSessions removes a user's tokens but one.
 */
#include "accounts/Users.h"

#include "Digest.h"
#include "ServerClock.h"
#include "store/Store.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A NULL column becomes JSON null rather than an empty string, so the dictionary can tell an unset
// value from an empty one.
QJsonValue textOrNull(const Store::Statement& row, int column)
{
    return row.isNull(column) ? QJsonValue(QJsonValue::Null) : QJsonValue(row.text(column));
}

} // namespace

bool Users::isPhoneNumber(const QString& text)
{
    // Built once and anchored, so the whole text must match: "13800138000" passes, while the same
    // digits with one more appended fail.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("1[0-9]{10}")));
    return form.match(text).hasMatch();
}

bool Users::exists(Store& store, const QString& usercode)
{
    auto guard = store.read();
    // Any matching row is enough; the selected value itself is never read.
    Store::Statement query(store, "SELECT 1 FROM users WHERE usercode = ?");
    query.bindText(1, usercode);
    return query.next();
}

bool Users::create(Store& store, const QString& usercode, const QString& password, qint64 userId,
                   const QString& nickname, const QString& userpic)
{
    auto guard = store.lock();
    Store::Statement insert(store, "INSERT INTO users(userid, usercode, password, nickname, userpic, created_at)"
                                   " VALUES (?, ?, ?, ?, ?, ?)");
    // Zero or a negative id binds NULL, leaving the id to the table.
    if (userId > 0)
        insert.bindInt(1, userId);
    else
        insert.bindNull(1);
    // Only the digest record is stored, never the password as given.
    insert.bindText(2, usercode).bindText(3, Digest::passwordRecord(password));
    if (nickname.isEmpty())
        insert.bindNull(4);
    else
        insert.bindText(4, nickname);
    if (userpic.isEmpty())
        insert.bindNull(5);
    else
        insert.bindText(5, userpic);
    insert.bindInt(6, ServerClock::nowSecs());
    return insert.run();
}

bool Users::passwordMatches(Store& store, const QString& usercode, const QString& password)
{
    auto guard = store.read();
    Store::Statement query(store, "SELECT password FROM users WHERE usercode = ?");
    query.bindText(1, usercode);
    // An unknown usercode returns false at once, without calling Digest.
    return query.next() && Digest::passwordMatches(password, query.text(0));
}

bool Users::setPassword(Store& store, const QString& usercode, const QString& password)
{
    auto guard = store.lock();
    Store::Statement update(store, "UPDATE users SET password = ? WHERE usercode = ?");
    update.bindText(1, Digest::passwordRecord(password)).bindText(2, usercode);
    return update.run();
}

bool Users::setClientId(Store& store, const QString& usercode, const QString& clientId)
{
    auto guard = store.lock();
    Store::Statement update(store, "UPDATE users SET clientid = ? WHERE usercode = ?");
    update.bindText(1, clientId).bindText(2, usercode);
    return update.run();
}

QJsonObject Users::dictionary(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT userid, usercode, nickname, username, sex, userpic, userstatus, acctstatus,"
                                " isspecial FROM users WHERE usercode = ?");
    row.bindText(1, usercode);
    // No such user gives an empty object, which callers can test with isEmpty.
    if (!row.next())
        return {};
    // Secret and unused members are always null, and usertype is always 1, whatever the row holds.
    const QJsonValue null(QJsonValue::Null);
    return QJsonObject{
        {QStringLiteral("userid"), row.integer(0)},
        {QStringLiteral("usercode"), row.text(1)},
        {QStringLiteral("paypwd"), null},
        {QStringLiteral("msgpwd"), null},
        {QStringLiteral("usertype"), 1},
        {QStringLiteral("username"), textOrNull(row, 3)},
        {QStringLiteral("useridentitynumber"), null},
        {QStringLiteral("sex"), textOrNull(row, 4)},
        {QStringLiteral("userstatus"), row.text(6)},
        {QStringLiteral("memo"), null},
        {QStringLiteral("invoicerecipient"), null},
        {QStringLiteral("mobiletypecode"), null},
        {QStringLiteral("vaildtmlength"), null},
        {QStringLiteral("acctstatus"), row.text(7)},
        {QStringLiteral("isspecial"), row.text(8)},
        {QStringLiteral("nickname"), textOrNull(row, 2)},
        {QStringLiteral("userpic"), textOrNull(row, 5)},
        {QStringLiteral("pwd"), null},
    };
}

QString Users::newSession(Store& store, const QString& usercode)
{
    auto guard = store.lock();
    // Read once, so that the prune cut-off and both timestamps of the new row agree.
    const qint64 now = ServerClock::nowSecs();
    // Idle sessions of anyone are of no further use.
    Store::Statement prune(store, "DELETE FROM sessions WHERE last_used < ?");
    // Done under the same lock as the insert: with kIdleSeconds of 2592000, every session whose
    // last_used is before now minus 2592000 goes.
    prune.bindInt(1, now - kIdleSeconds);
    prune.run();
    const QString token = Digest::randomHex(16);
    Store::Statement insert(store, "INSERT INTO sessions(token, usercode, created_at, last_used) VALUES (?, ?, ?, ?)");
    insert.bindText(1, token).bindText(2, usercode).bindInt(3, now).bindInt(4, now);
    // A failed insert gives an empty token, which sessionAccount refuses like an unknown one.
    return insert.run() ? token : QString();
}

QString Users::sessionAccount(Store& store, const QString& token)
{
    // An empty token is refused without touching the store.
    if (token.isEmpty())
        return QString();
    const qint64 now = ServerClock::nowSecs();
    QString account;
    qint64 lastUsed = 0;
    {
        // The read guard ends with this block, so it is no longer held when tryLock is tried
        // below.
        auto guard = store.read();
        Store::Statement query(store, "SELECT usercode, last_used FROM sessions WHERE token = ?");
        query.bindText(1, token);
        if (!query.next())
            return QString();
        account = query.text(0);
        lastUsed = query.integer(1);
    }
    // A minute's precision is plenty for an idle time of days: most calls write nothing, and so read
    // beside each other. The refresh never waits for the writer: while another call writes, it is left to the
    // session's next call (a session idle for days is refused all the same, and ended when the writer is free).
    if (lastUsed >= now - 60)
        return account;
    // Decided before tryLock, so an ended token is refused whether or not the lock is free: with
    // now at 1000000, a last_used of 999950 returns at once, 999000 is touched, and anything older
    // than now minus kIdleSeconds is refused.
    const bool ended = lastUsed < now - kIdleSeconds;
    // An empty guard means another call holds the writer; both writes below are then skipped.
    const auto guard = store.tryLock();
    if (ended) {
        if (guard) {
            Store::Statement end(store, "DELETE FROM sessions WHERE token = ?");
            end.bindText(1, token);
            end.run();
        }
        return QString();
    }
    if (guard) {
        Store::Statement touch(store, "UPDATE sessions SET last_used = ? WHERE token = ?");
        touch.bindInt(1, now).bindText(2, token);
        touch.run();
    }
    return account;
}

bool Users::endSessions(Store& store, const QString& usercode, const QString& keepToken)
{
    auto guard = store.lock();
    // The kept token is excluded by value: only a session of this user holding exactly that token
    // survives.
    Store::Statement end(store, "DELETE FROM sessions WHERE usercode = ? AND token <> ?");
    end.bindText(1, usercode).bindText(2, keepToken);
    return end.run();
}
