/*
 * Keeps money as signed movements per user, with a wallets table holding each user's balance,
 * spent total and payment count. debit and credit only ever insert movements. checkWallets
 * compares the wallets table with the movement sums; on any difference it rebuilds the whole table
 * from those sums inside a transaction. Transaction wraps a named savepoint under the store lock
 * and rolls back unless commit is reached. parseAmount turns the app's amount texts into integer
 * fen.
 */
#include "money/Ledger.h"

#include "Console.h"
#include "ServerClock.h"
#include "money/Accounts.h"
#include "store/Store.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// What the wallet rows must hold: the movements' sums per user.
QString walletSums()
{
    // spent is negated so that debits add up as positive fen, and counts only movements matching
    // kSpentTerms; payments counts movements matching kPaymentTerms.
    return QStringLiteral("SELECT usercode, SUM(amount_fen) AS balance, SUM(CASE WHEN %1 THEN -amount_fen ELSE 0 END)"
                          " AS spent, SUM(CASE WHEN %2 THEN 1 ELSE 0 END) AS payments FROM movements"
                          " GROUP BY usercode")
        .arg(QLatin1String(Ledger::kSpentTerms), QLatin1String(Ledger::kPaymentTerms));
}

} // namespace

bool Ledger::checkWallets(Store& store)
{
    auto guard = store.lock();
    // A user with movements and no wallet row has a folder from before balances were kept: his kept balance
    // is new, not wrong. Any other difference is one.
    QStringList lines;
    {
        // The first part finds users whose wallet row is missing or disagrees with their movement
        // sums. The UNION adds wallet rows that have no movements at all, reported with balance 0.
        const QByteArray sql = ("SELECT s.usercode, w.usercode IS NULL, s.balance FROM (" + walletSums() +
                                ") s LEFT JOIN wallets w ON w.usercode = s.usercode WHERE w.usercode IS NULL OR"
                                " w.balance_fen != s.balance OR w.spent_fen != s.spent OR"
                                " w.payments != s.payments"
                                " UNION SELECT usercode, 0, 0 FROM wallets w WHERE NOT EXISTS"
                                " (SELECT 1 FROM movements m WHERE m.usercode = w.usercode)")
                                   .toUtf8();
        Store::Statement row(store, sql.constData());
        if (!row.ok())
            return false;
        while (row.next()) {
            // Column 1 is 1 when the wallet row is missing, which picks the new-balance message
            // over the mismatch one.
            lines.append(row.integer(1) ? QStringLiteral("ledger: a new kept balance for %1 from its movements: %2")
                                              .arg(row.text(0), Accounts::yuanText(row.integer(2)))
                                        : QStringLiteral("ledger: the wallet of %1 differs from its movements; set to "
                                                         "their sum")
                                              .arg(row.text(0)));
        }
    }
    if (lines.isEmpty())
        return true;
    for (const QString& line : std::as_const(lines))
        Console::error(line);
    // The delete and the refill share one savepoint, so a failed refill leaves the old rows in
    // place.
    Transaction transaction(store);
    const QByteArray refill =
        ("INSERT INTO wallets(usercode, balance_fen, spent_fen, payments) " + walletSums()).toUtf8();
    // Each step runs only if the one before succeeded; any false returns with the transaction
    // open, and its destructor rolls back.
    return Store::Statement(store, "DELETE FROM wallets").run() && Store::Statement(store, refill.constData()).run() &&
           transaction.commit();
}

qint64 Ledger::balance(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT balance_fen FROM wallets WHERE usercode = ?");
    row.bindText(1, usercode);
    // A user without a wallet row has a balance of 0.
    return row.next() ? row.integer(0) : 0;
}

Ledger::Spent Ledger::spent(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT spent_fen, payments FROM wallets WHERE usercode = ?");
    row.bindText(1, usercode);
    return row.next() ? Spent{row.integer(0), row.integer(1)} : Spent{};
}

QList<Ledger::Movement> Ledger::movements(Store& store, const QString& usercode)
{
    auto guard = store.read();
    // Ordering by id gives the movements in the order they were inserted.
    Store::Statement row(store, "SELECT id, amount_fen, kind, order_id, at FROM movements WHERE usercode = ?"
                                " ORDER BY id");
    row.bindText(1, usercode);
    QList<Movement> list;
    while (row.next())
        list.append(Movement{row.integer(0), usercode, row.integer(1), row.text(2), row.integer(3), row.integer(4)});
    return list;
}

namespace {

// signedFen is negative for debits and positive for credits; the time stamp comes from
// ServerClock, not from the caller.
bool insertMovement(Store& store, const QString& usercode, qint64 signedFen, const char* kind, qint64 orderId,
                    qint64 minutes = 0)
{
    Store::Statement write(store, "INSERT INTO movements(usercode, amount_fen, kind, order_id, at, minutes)"
                                  " VALUES (?, ?, ?, ?, ?, ?)");
    write.bindText(1, usercode).bindInt(2, signedFen).bindText(3, QString::fromLatin1(kind)).bindInt(4, orderId);
    write.bindInt(5, ServerClock::nowSecs()).bindInt(6, minutes);
    return write.run();
}

} // namespace

Ledger::Debit Ledger::debit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId,
                            qint64 minutes)
{
    auto guard = store.lock();
    // A zero or negative amount, or an empty user, is Failed and never recorded.
    if (fen <= 0 || usercode.isEmpty())
        return Debit::Failed;
    // orderId 0 means the debit is tied to no order and skips the repeat check.
    if (orderId != 0) {
        // The terms of the once-only index, so that the check is one look-up in it.
        Store::Statement paid(store, "SELECT 1 FROM movements WHERE order_id = ? AND kind = ?"
                                     " AND kind IN ('prebuy', 'deduction', 'arrears') AND order_id != 0");
        // Only kinds listed in the IN clause can be found here. A debit of any other kind is never
        // reported AlreadyPaid, while a listed kind is refused once the same order already has it.
        paid.bindInt(1, orderId).bindText(2, QString::fromLatin1(kind));
        if (paid.next())
            return Debit::AlreadyPaid;
    }
    // The stored wallet balance must cover the amount before the movement is written, negated.
    if (balance(store, usercode) < fen)
        return Debit::Insufficient;
    return insertMovement(store, usercode, -fen, kind, orderId, minutes) ? Debit::Done : Debit::Failed;
}

bool Ledger::credit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId)
{
    auto guard = store.lock();
    return fen > 0 && !usercode.isEmpty() && insertMovement(store, usercode, fen, kind, orderId);
}

// Holds the store lock for its whole life, so no other lock holder's statements run inside the
// savepoint.
Ledger::Transaction::Transaction(Store& store)
    : m_store(store)
    , m_guard(store.lock())
{
    // If SAVEPOINT fails, m_open stays false: commit then returns false and the destructor does
    // nothing.
    m_open = Store::Statement(m_store, "SAVEPOINT payment").run();
}

Ledger::Transaction::~Transaction()
{
    if (m_open)
        rollBack();
}

void Ledger::Transaction::rollBack()
{
    // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE is needed to end it.
    Store::Statement(m_store, "ROLLBACK TO payment").run();
    Store::Statement(m_store, "RELEASE payment").run();
}

bool Ledger::Transaction::commit()
{
    if (!m_open)
        return false;
    // Cleared first so the destructor does not roll back a second time; a failed release is rolled
    // back here instead.
    m_open = false;
    if (Store::Statement(m_store, "RELEASE payment").run())
        return true;
    rollBack();
    return false;
}

std::optional<qint64> Ledger::parseAmount(const QString& text, AmountForm form)
{
    // Anchored at the very end: "$" alone would let a trailing line end through. The yuan and the fen
    // are captured apart; the grouped form's commas are left out of the yuan.
    static const QRegularExpression yuan(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,8})\\.([0-9]{2})")));
    static const QRegularExpression grouped(QRegularExpression::anchoredPattern(
        QStringLiteral("(0|[1-9][0-9]{0,2}(?:,[0-9]{3})+|[1-9][0-9]*)\\.([0-9]{2})")));
    // The empty group keeps the fen in capture 2 for every form: whole yuan "15" gives 1500, and
    // whole fen "250" gives 250.
    static const QRegularExpression wholeYuan(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,9})()")));
    static const QRegularExpression wholeFen(
        QRegularExpression::anchoredPattern(QStringLiteral("()([1-9][0-9]{0,8})")));
    const QRegularExpression* pattern = nullptr;
    switch (form) {
    case AmountForm::Yuan:
        pattern = &yuan;
        break;
    case AmountForm::GroupedYuan:
        pattern = &grouped;
        break;
    case AmountForm::WholeYuan:
        pattern = &wholeYuan;
        break;
    case AmountForm::WholeFen:
        pattern = &wholeFen;
        break;
    }
    const auto match = pattern->match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString yuanPart = match.captured(1).remove(QLatin1Char(','));
    // More than nine yuan digits is refused before multiplying: "1,234,567,890.00" becomes ten
    // digits and fails.
    if (yuanPart.size() > 9)
        return std::nullopt;
    const qint64 fen = yuanPart.toLongLong() * 100 + match.captured(2).toLongLong();
    // The cap is 1000000000 fen (10,000,000.00 yuan): "9,999,999.99" passes and "10,000,000.01" is
    // refused.
    if (fen > 1000000000)
        return std::nullopt;
    return fen;
}

std::optional<qint64> Ledger::parseAmount(const RequestParams& params, const QString& key, AmountForm form)
{
    // A missing key gives none, the same as text in the wrong form.
    const std::optional<QString> text = params.text(key);
    return text ? parseAmount(*text, form) : std::nullopt;
}
