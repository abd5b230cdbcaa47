/*
 * Reads and writes a user's wallet row in the accounts table, and turns a wallet into the two JSON
 * bodies the app reads. wallet() takes the balance from Ledger::balance and takes only the flags
 * and the limit from the row. Money is kept as integer fen and written as yuan text.
 */
#include "money/Accounts.h"

#include "money/Ledger.h"
#include "store/Store.h"

namespace {
// Flags go out as the strings "1" and "0", not as JSON booleans.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

Accounts::Wallet Accounts::wallet(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT balance_fen, is_lock, is_auto, free_on, free_limit_fen FROM accounts"
                                " WHERE usercode = ?");
    row.bindText(1, usercode);
    Wallet wallet;
    // The balance is the ledger's; the column only seeded its opening movement.
    wallet.balanceFen = Ledger::balance(store, usercode);
    // With no row, the flags stay false and the limit stays 0, which are Wallet's defaults.
    if (row.next()) {
        // Column 0 (balance_fen) is skipped; indices 1 to 4 follow the SELECT's order.
        wallet.locked = row.integer(1) != 0;
        wallet.autoDeduct = row.integer(2) != 0;
        wallet.passwordFree = row.integer(3) != 0;
        wallet.passwordFreeLimitFen = row.integer(4);
    }
    return wallet;
}

// INSERT OR REPLACE writes the whole row, so a caller that changes one field must first read the
// wallet, or the other fields are overwritten.
bool Accounts::setWallet(Store& store, const QString& usercode, const Wallet& wallet)
{
    auto guard = store.lock();
    Store::Statement write(store, "INSERT OR REPLACE INTO accounts(usercode, balance_fen, is_lock, is_auto, free_on,"
                                  " free_limit_fen) VALUES (?, ?, ?, ?, ?, ?)");
    write.bindText(1, usercode).bindInt(2, wallet.balanceFen).bindInt(3, wallet.locked).bindInt(4, wallet.autoDeduct);
    write.bindInt(5, wallet.passwordFree).bindInt(6, wallet.passwordFreeLimitFen);
    return write.run();
}

QString Accounts::limitText(qint64 fen)
{
    // Whole yuan as the offered limits are written ("20"), so that the app's exact-text match ticks the
    // chosen one; a limit with fen keeps its two decimals.
    return fen % 100 == 0 ? QString::number(fen / 100) : yuanText(fen);
}

// The sign is split off so the fen part is never negative: -150 gives "-1.50" and 5 gives "0.05".
QString Accounts::yuanText(qint64 fen)
{
    const char* sign = fen < 0 ? "-" : "";
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return QString::asprintf("%s%lld.%02lld", sign, static_cast<long long>(magnitude / 100),
                             static_cast<long long>(magnitude % 100));
}

// Both amounts go out with two decimals, even a whole-yuan limit.
QJsonObject Accounts::balanceObject(const QString& usercode, const Wallet& wallet)
{
    return QJsonObject{{QStringLiteral("usercode"), usercode},
                       {QStringLiteral("overageprice"), yuanText(wallet.balanceFen)},
                       {QStringLiteral("islock"), flag(wallet.locked)},
                       {QStringLiteral("isauto"), flag(wallet.autoDeduct)},
                       {QStringLiteral("isfreesecret"), flag(wallet.passwordFree)},
                       {QStringLiteral("freesecretvalue"), yuanText(wallet.passwordFreeLimitFen)}};
}

// Differs from balanceObject in key casing and in writing the limit through limitText, so 2000 fen
// goes out as "20".
QJsonObject Accounts::passwordFreeObject(const QString& usercode, const Wallet& wallet)
{
    return QJsonObject{{QStringLiteral("userCode"), usercode},
                       {QStringLiteral("isFreePassword"), flag(wallet.passwordFree)},
                       {QStringLiteral("freeMoney"), limitText(wallet.passwordFreeLimitFen)},
                       {QStringLiteral("isAuto"), flag(wallet.autoDeduct)}};
}
