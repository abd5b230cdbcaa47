/*
 * Keeps each account's money as signed movements in fen, so a balance is the sum of the account's
 * rows rather than a stored figure. debit and credit each insert one row under the store's lock.
 * Transaction wraps several calls in an SQLite savepoint that is rolled back unless commit
 * succeeds. Pre-buy, deduction and arrears rows tied to an order may occur once per order, which
 * is checked by a lookup in debit and by a partial unique index.
 */
#include "Ledger.h"

#include "ServerClock.h"
#include "Store.h"

#include <QDateTime>
#include <QRegularExpression>

// The CHECK forbids zero-amount rows. The partial unique index allows one row per order and kind
// for the three per-order kinds, while other kinds and rows with order_id 0 may repeat.
bool Ledger::installSchema(Store& store)
{
    // The trigger is the last guard: whatever a handler does, no movement leaves a balance below zero.
    return store.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS movements("
        " id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, amount_fen INTEGER NOT NULL CHECK(amount_fen != 0),"
        " kind TEXT NOT NULL, order_id INTEGER NOT NULL DEFAULT 0, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS movements_user ON movements(usercode);"
        "CREATE UNIQUE INDEX IF NOT EXISTS movements_once ON movements(order_id, kind)"
        " WHERE kind IN ('prebuy', 'deduction', 'arrears') AND order_id != 0;"
        "CREATE TRIGGER IF NOT EXISTS movements_never_negative AFTER INSERT ON movements"
        " WHEN (SELECT SUM(amount_fen) FROM movements WHERE usercode = NEW.usercode) < 0"
        " BEGIN SELECT RAISE(ABORT, 'balance below zero'); END;"));
}

qint64 Ledger::balance(Store& store, const QString& usercode)
{
    auto guard = store.lock();
    Store::Statement sum(store, "SELECT COALESCE(SUM(amount_fen), 0) FROM movements WHERE usercode = ?");
    sum.bindText(1, usercode);
    // With no rows, COALESCE turns the NULL sum into 0, so an unknown account has balance 0.
    return sum.next() ? sum.integer(0) : 0;
}

QList<Ledger::Movement> Ledger::movements(Store& store, const QString& usercode)
{
    auto guard = store.lock();
    Store::Statement row(store, "SELECT id, amount_fen, kind, order_id, at FROM movements WHERE usercode = ?"
                                " ORDER BY id");
    row.bindText(1, usercode);
    QList<Movement> list;
    while (row.next())
        list.append(Movement{row.integer(0), usercode, row.integer(1), row.text(2), row.integer(3), row.integer(4)});
    return list;
}

namespace {

bool insertMovement(Store& store, const QString& usercode, qint64 signedFen, const char* kind, qint64 orderId)
{
    Store::Statement write(store, "INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                                  " VALUES (?, ?, ?, ?, ?)");
    write.bindText(1, usercode).bindInt(2, signedFen).bindText(3, QString::fromLatin1(kind)).bindInt(4, orderId);
    write.bindInt(5, ServerClock::nowSecs());
    return write.run();
}

} // namespace

Ledger::Debit Ledger::debit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId)
{
    auto guard = store.lock();
    // Zero or negative amounts and an empty account are refused before any query runs.
    if (fen <= 0 || usercode.isEmpty())
        return Debit::Failed;
    // orderId 0 means no order, so such debits skip the once-per-order lookup. The IN clause lets
    // only the three per-order kinds report AlreadyPaid.
    if (orderId != 0) {
        Store::Statement paid(store, "SELECT 1 FROM movements WHERE order_id = ? AND kind = ?"
                                     " AND kind IN ('prebuy', 'deduction', 'arrears')");
        paid.bindInt(1, orderId).bindText(2, QString::fromLatin1(kind));
        if (paid.next())
            return Debit::AlreadyPaid;
    }
    // Summing first gives Insufficient as its own answer instead of an aborted insert. For
    // example, a balance of 500 and fen 800 returns Insufficient without writing anything.
    if (balance(store, usercode) < fen)
        return Debit::Insufficient;
    return insertMovement(store, usercode, -fen, kind, orderId) ? Debit::Done : Debit::Failed;
}

bool Ledger::credit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId)
{
    auto guard = store.lock();
    // credit does no lookup; for a per-order kind, the unique index makes a second row fail, and
    // credit then returns false.
    return fen > 0 && !usercode.isEmpty() && insertMovement(store, usercode, fen, kind, orderId);
}

Ledger::Transaction::Transaction(Store& store)
    : m_store(store)
    , m_guard(store.lock())
{
    // If SAVEPOINT fails, m_open stays false: commit then returns false and the destructor does
    // nothing.
    m_open = m_store.exec(QStringLiteral("SAVEPOINT payment"));
}

Ledger::Transaction::~Transaction()
{
    if (m_open)
        m_store.exec(QStringLiteral("ROLLBACK TO payment; RELEASE payment"));
}

bool Ledger::Transaction::commit()
{
    if (!m_open)
        return false;
    // m_open is cleared first so the destructor never rolls back a released savepoint. If RELEASE
    // fails, the writes are undone here instead.
    m_open = false;
    if (m_store.exec(QStringLiteral("RELEASE payment")))
        return true;
    m_store.exec(QStringLiteral("ROLLBACK TO payment; RELEASE payment"));
    return false;
}

std::optional<qint64> Ledger::parseYuan(const QString& text)
{
    // Anchored at the very end: "$" alone would let a trailing line end through.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,8})\\.([0-9]{2})")));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // For example, "12.34" gives 12*100+34 = 1234 fen, while "12.3", "12" and "-1.00" fail the
    // pattern.
    const qint64 fen = match.captured(1).toLongLong() * 100 + match.captured(2).toLongLong();
    // Eight yuan digits allow up to 9999999999 fen, so amounts above 1000000000 fen (10000000.00
    // yuan) are refused here.
    if (fen > 1000000000)
        return std::nullopt;
    return fen;
}
