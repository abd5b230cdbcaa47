/*
 * Copies one berth object's fields into a Berth as sent; rules are read by
 * BerthRule::rulesWithValue, and a missing key leaves that field Undefined.
 */
#include "parking/Berth.h"

Berth Berth::initWithData(const QJsonObject& data)
{
    Berth berth;
    berth.berthcode = data.value(QStringLiteral("berthcode"));
    berth.buyStatus = data.value(QStringLiteral("buyStatus"));
    berth.inBerthTime = data.value(QStringLiteral("inBerthTime"));
    berth.preEndTime = data.value(QStringLiteral("preEndTime"));
    berth.freeTime = data.value(QStringLiteral("freeTime"));
    berth.rules = BerthRule::rulesWithValue(data.value(QStringLiteral("rules")));
    return berth;
}
