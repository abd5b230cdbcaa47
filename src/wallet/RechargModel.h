#pragma once

#include <QJsonObject>
#include <QJsonValue>

// One recharge of the account, as the server lists it. Every field is kept as sent (a missing key is
// undefined, a JSON null stays null); the wallet shows rechargcode, rechargeprice and rechargetime.
class RechargModel
{
public:
    QJsonValue isblc;
    QJsonValue rechargcode;
    QJsonValue rechargmode;
    QJsonValue rechargetime;
    QJsonValue rechargeprice;
    QJsonValue rechargestatus;
    QJsonValue rechargeafterprice;
    QJsonValue userCode;
    QJsonValue thirdsn;

    static RechargModel initWithData(const QJsonObject& data);
};
