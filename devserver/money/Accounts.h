#pragma once

#include <QJsonObject>
#include <QString>

class Store;

// Each user's wallet: balance, lock and automatic-deduction flags, and the password-free payment state.
// A user without a row has an empty wallet with password-free payment off. The balance is read from the
// ledger (Ledger.h); setWallet keeps balanceFen only as the opening balance of an account made before
// the ledger's first start, so money moves through Ledger alone.
class Accounts
{
public:
    struct Wallet
    {
        qint64 balanceFen = 0;
        bool locked = false;
        bool autoDeduct = false;
        bool passwordFree = false;
        qint64 passwordFreeLimitFen = 0;
    };

    static Wallet wallet(Store& store, const QString& usercode);
    static bool setWallet(Store& store, const QString& usercode, const Wallet& wallet);

    static QString yuanText(qint64 fen);  // "88.50"
    static QString limitText(qint64 fen); // the password-free limit: "20", or "8.40" with fen
    static QJsonObject balanceObject(const QString& usercode, const Wallet& wallet);
    static QJsonObject passwordFreeObject(const QString& usercode, const Wallet& wallet);
};
