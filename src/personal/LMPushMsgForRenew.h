#pragma once

#include <QString>

// A renewal reminder for a running order: the bought time left, its berth and plate. The date is
// digits, year first ("yyyyMMddHHmm…").
class LMPushMsgForRenew
{
public:
    QString orderID;
    QString startRenewTime;
    QString plate;
    QString devCode;
    float price = 0;
    float maxMoney = 0;
    long lastMin = 0;
};
