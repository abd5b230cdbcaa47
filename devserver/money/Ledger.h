#pragma once

#include <QList>
#include <QString>

#include "http/RequestParams.h"
#include "store/Store.h"

#include <optional>

// Each user's money as a ledger in fen: the balance is the sum of the user's movements, credits positive
// and debits negative. Nothing changes a balance but a movement, and the store refuses any movement that
// would take a balance below zero. Debits for an order are unique per (order, kind): an order is never
// paid twice for the same thing.
//
// So that nothing costs more as the ledger grows, each user's wallet row keeps the running balance (and
// what was paid for orders), changed by the store itself in the same transaction as each movement; the
// movements stay the truth, and checkWallets() compares the two at start-up.
//
// Every change belongs inside a Ledger::Transaction together with the rest of the payment (the order, the
// berth), so that the whole payment happens or none of it:
//
//     auto guard = store.lock();
//     Ledger::Transaction transaction(store);
//     const qint64 orderId = ...insert the order...;
//     if (Ledger::debit(store, usercode, fen, Ledger::kPreBuy, orderId) != Ledger::Debit::Done)
//         return;                       // the transaction rolls back as it goes out of scope
//     transaction.commit();
class Ledger
{
public:
    // Movement kinds. A payment kind marked once is taken at most once per order.
    static constexpr const char* kOpening = "opening";     // the balance an account had before the ledger
    static constexpr const char* kRecharge = "recharge";   // through a payment app
    static constexpr const char* kTestCredit = "test";     // loopback-only credit for tests and demos
    static constexpr const char* kPreBuy = "prebuy";       // once: hours bought in advance
    static constexpr const char* kDeduction = "deduction"; // once: an automatic-deduction stay at its end
    static constexpr const char* kArrears = "arrears";     // once: an order's arrears
    static constexpr const char* kRenewal = "renewal";     // hours added to a running order (may repeat)

    // A debit that names an order, and one that the order lists show as a payment: the terms of a query
    // on "movements" (an index of the payments is made with exactly these, so a query must repeat them).
    static constexpr const char* kSpentTerms = "amount_fen < 0 AND order_id > 0";
    static constexpr const char* kPaymentTerms =
        "amount_fen < 0 AND order_id > 0 AND kind IN ('prebuy', 'renewal', 'deduction', 'arrears')";

    // Compares every wallet row with the sum of its movements; a row that differs is logged and set to
    // the sum. False when the store cannot be read or mended.
    static bool checkWallets(Store& store);

    static qint64 balance(Store& store, const QString& usercode);
    // What the user paid for orders (every debit that names an order), and how many of those debits are
    // payments the order lists show (pre-buy, renewal, deduction, arrears).
    struct Spent
    {
        qint64 fen = 0;
        qint64 payments = 0;
    };
    static Spent spent(Store& store, const QString& usercode);

    struct Movement
    {
        qint64 id = 0;
        QString usercode;
        qint64 amountFen = 0; // credits positive, debits negative
        QString kind;
        qint64 orderId = 0; // 0: none
        qint64 at = 0;      // seconds since 1970
    };
    // Oldest first.
    static QList<Movement> movements(Store& store, const QString& usercode);

    enum class Debit { Done, Insufficient, AlreadyPaid, Failed };
    // Takes fen (> 0) from the balance; refuses when the balance is short or the order already carries a
    // payment of a once-only kind. minutes: the parking time the payment is for, as the history shows it.
    // Call inside a Transaction.
    static Debit debit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId = 0,
                       qint64 minutes = 0);
    // Adds fen (> 0). Call inside a Transaction.
    static bool credit(Store& store, const QString& usercode, qint64 fen, const char* kind, qint64 orderId = 0);

    // One payment's changes: rolled back unless committed. Nests (a savepoint inside another).
    class Transaction
    {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        bool ok() const { return m_open; }
        bool commit();

    private:
        void rollBack();

        Store& m_store;
        Store::Access m_guard;
        bool m_open = false;
    };

    // The forms an amount comes in, all at most 10,000,000.00 yuan.
    enum class AmountForm {
        Yuan,        // "8.40": digits, a point and exactly two decimals
        GroupedYuan, // "1,234.50": "###,##0.00;", a comma every three digits (a plain "8.40" passes too)
        WholeYuan,   // "100", "007": the number pad's whole yuan
        WholeFen,    // "105": whole fen, no leading zero
    };
    // The one reading of every amount a route takes: the whole text in the form, nothing before or after
    // it (no line end, space or sign); in fen, none otherwise.
    static std::optional<qint64> parseAmount(const QString& text, AmountForm form);
    // The same of a parameter, which must come as text (the app sends every amount as one): a JSON number
    // or true/false is none, whatever its text would read as.
    static std::optional<qint64> parseAmount(const RequestParams& params, const QString& key, AmountForm form);
};
