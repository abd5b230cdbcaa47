#pragma once

#include <QJsonObject>
#include <QString>

class Store;

// Each user's wallet: balance, lock and automatic-deduction flags, and the password-free payment state.
// A user without a row has an empty wallet with password-free payment off.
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

    static bool installSchema(Store& store);
    static Wallet wallet(Store& store, const QString& usercode);
    static bool setWallet(Store& store, const QString& usercode, const Wallet& wallet);

    static QString yuanText(qint64 fen); // "88.50"
    static QJsonObject balanceObject(const QString& usercode, const Wallet& wallet);
    static QJsonObject passwordFreeObject(const QString& usercode, const Wallet& wallet);
};
