#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "map/LMParklots.h"

// A lot as the map shows it: free and total berths, the price text and the distance from the user.
class LMParklotsForTAVL : public LMParklots
{
public:
    QString imageName = QStringLiteral("park/default");
    QJsonValue curPrice = freeText(); // shown as "%@/小时"
    QString payRuleCode;
    int emptyNum = 0;
    int totalNum = 0;
    QString distance = QStringLiteral("0"); // kilometres, "%0.2f"; written by the map screen

    // One element of the lot list answer. A lot without "sectionprice" keeps no price: the field is
    // overwritten with the missing value, as the callout expects.
    static LMParklotsForTAVL initWithData(const QJsonObject& data);

    void setDistance(const QString& value) { distance = value; }

private:
    static QJsonValue freeText(); // "免费", made once
};
