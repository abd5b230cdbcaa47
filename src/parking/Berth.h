#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include "map/BerthRule.h"

// One berth with the stay running on it and its charging rules, as the berth query answers.
// Times are "yyyy-MM-dd HH:mm:ss" texts as sent; callers refuse a berth whose time they need is empty.
class Berth
{
public:
    QJsonValue berthcode;
    QJsonValue buyStatus;
    QJsonValue inBerthTime; // entry time
    QJsonValue preEndTime;  // end of the time already paid for
    QJsonValue freeTime;
    QList<BerthRule> rules; // in the server's order

    static Berth initWithData(const QJsonObject& data);
};
