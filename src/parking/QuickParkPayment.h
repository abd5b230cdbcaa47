#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What quick park sends to start a stay: the plate from its seven boxes and the bodies of the three
// payment calls. All values are texts; the key spellings differ between the calls as the server has them.
class QuickParkPayment
{
public:
    // The boxes' characters joined; the empty text unless that makes exactly seven characters.
    static QString plateSent(const QStringList& plateArray);

    // "/post/pay" and "/auto/deduction".
    static QJsonObject startBody(const QString& account, const QString& plate, const QString& berthCode);

    struct PreBuy
    {
        QString account;
        QString plate;
        QString berthCode;
        qint64 totalFen = 0;
        int hours = 0;
        QString startBillingTime;
        QString endBillingTime;
        QString payPsw;    // "" when the payment passes without the password
        QString isFreePsw; // the password-free switch as the lookup answered it
    };
    // "/prepay/prebuy": eleven keys.
    static QJsonObject preBuyBody(const PreBuy& preBuy);
};
