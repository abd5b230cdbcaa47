/*
 * Builds the plate text and the JSON bodies quick park sends to start a stay. Every value is a
 * text, and each call uses its own key spellings.
 */
#include "parking/QuickParkPayment.h"

#include "services/Money.h"

QString QuickParkPayment::plateSent(const QStringList& plateArray)
{
    // Example: seven one-character boxes give seven characters. An empty box, or one holding two
    // characters, gives another length, and the result is then empty.
    const QString plate = plateArray.join(QString());
    return plate.size() == 7 ? plate : QString();
}

QJsonObject QuickParkPayment::startBody(const QString& account, const QString& plate, const QString& berthCode)
{
    return QJsonObject{{QStringLiteral("phoneNumber"), account},
                       {QStringLiteral("plate"), plate},
                       {QStringLiteral("berthCode"), berthCode}};
}

QJsonObject QuickParkPayment::preBuyBody(const PreBuy& p)
{
    // Both price keys carry the same amount text, built from fen.
    const QString amount = Money::text(p.totalFen);
    return QJsonObject{{QStringLiteral("plate"), p.plate},
                       {QStringLiteral("phonenumber"), p.account},
                       {QStringLiteral("berthcode"), p.berthCode},
                       {QStringLiteral("actualprice"), amount},
                       {QStringLiteral("applyactualduration"), QString::number(p.hours * 60)},
                       {QStringLiteral("applyprice"), amount},
                       {QStringLiteral("prebuyLeaveTime"), p.endBillingTime},
                       {QStringLiteral("startCharge"), p.startBillingTime},
                       {QStringLiteral("payPsw"), p.payPsw},
                       {QStringLiteral("paysource"), QStringLiteral("0")},
                       {QStringLiteral("isFreePsw"), p.isFreePsw}};
}
