#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include "map/BerthRule.h"

// The charging rules of one berth section (a lot), as the lot detail lists them.
class BerthSection
{
public:
    QJsonValue berthsectioncode; // as sent
    QJsonValue freeTime;         // as sent
    QJsonValue currentPrice;     // as sent
    QList<BerthRule> rules;      // in the server's order

    static BerthSection initWithData(const QJsonObject& data);
};
