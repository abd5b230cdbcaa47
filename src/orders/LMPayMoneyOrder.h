#pragma once

#include <QString>

// One arrears order of the older arrears payment screen: its berth, plate, place, parking times
// ("yyyyMMddHHmmss"), durations in minutes and amounts in yuan.
class LMPayMoneyOrder
{
public:
    QString orderID;
    QString devCode;
    QString plate;
    QString parklotsAddr;
    QString startParkTime;
    QString endParkTime;
    long buyParkTime = 0;
    long outParkTime = 0;
    float donePayMoney = 0;
    float payMoney = 0;
};
