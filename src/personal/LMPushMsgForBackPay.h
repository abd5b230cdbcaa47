#pragma once

#include <QString>

// An overtime back-pay notice: the overtime in minutes and the amount to pay in yuan, with its berth and
// plate. The date is digits, year first ("yyyyMMddHHmm…").
class LMPushMsgForBackPay
{
public:
    QString orderID;
    QString date;
    QString plate;
    QString devCode;
    float price = 0;
    float money = 0;
    long timeOut = 0;
};
