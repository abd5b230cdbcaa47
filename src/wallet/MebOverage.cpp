/*
 * Builds a balance from one server JSON object by copying six keys into QJsonValue fields with no
 * conversion or checks; a missing key leaves its field undefined.
 */
#include "wallet/MebOverage.h"

MebOverage MebOverage::initWithData(const QJsonObject& data)
{
    MebOverage balance;
    balance.freesecretvalue = data.value(QStringLiteral("freesecretvalue"));
    balance.overageprice = data.value(QStringLiteral("overageprice"));
    balance.usercode = data.value(QStringLiteral("usercode"));
    balance.isauto = data.value(QStringLiteral("isauto"));
    balance.islock = data.value(QStringLiteral("islock"));
    balance.isfreesecret = data.value(QStringLiteral("isfreesecret"));
    return balance;
}
