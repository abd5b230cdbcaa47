#pragma once

#include <QJsonObject>
#include <QString>

// The user's password-free payment state. Each field is the text of the server's value, so a missing
// key reads "(null)" and a null "<null>" (both count as 0: off, and a limit of 0).
class LMGetFreePayPass
{
public:
    QString userCode;
    QString isFreePassword; // on when its integer value is non-zero; sent back as "isFreePsw"
    QString freeMoney;      // the limit per payment, yuan
    QString isAuto;         // "1"/"0"

    static LMGetFreePayPass initWithData(const QJsonObject& data);

    // The one test every payment makes before asking for the payment password: true when
    // password-free payment is on and the amount due is not above the limit. Compared in whole fen,
    // the limit rounded down, so an amount equal to the limit (8.40 against 8.40) passes.
    bool allowsWithoutPassword(qint64 amountFen) const;
};
