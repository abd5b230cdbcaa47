/*
 * Builds one recharge record from a server JSON object, copying nine keys into QJsonValue fields
 * without conversion. Keys are looked up exactly as written, case included, so a key the server
 * spells differently leaves its field undefined.
 */
#include "wallet/RechargModel.h"

RechargModel RechargModel::initWithData(const QJsonObject& data)
{
    RechargModel record;
    record.isblc = data.value(QStringLiteral("isblc"));
    record.rechargcode = data.value(QStringLiteral("rechargcode"));
    record.rechargmode = data.value(QStringLiteral("rechargmode"));
    record.rechargetime = data.value(QStringLiteral("rechargetime"));
    record.rechargeprice = data.value(QStringLiteral("rechargeprice"));
    record.rechargestatus = data.value(QStringLiteral("rechargestatus"));
    record.rechargeafterprice = data.value(QStringLiteral("rechargeafterprice"));
    record.userCode = data.value(QStringLiteral("userCode"));
    record.thirdsn = data.value(QStringLiteral("thirdsn"));
    return record;
}
