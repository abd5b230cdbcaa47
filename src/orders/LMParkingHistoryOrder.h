#pragma once

#include <QString>

#include "orders/LMOrder.h"

// A finished parking as a history order: car park, plate, times, minutes parked, the amount and how it
// was paid. Every text starts empty and every number at 0.
class LMParkingHistoryOrder : public LMOrder
{
public:
    QString parklotsCode = QStringLiteral("");
    QString parklotsName = QStringLiteral("");
    QString parklotsAddr = QStringLiteral("");
    QString plate = QStringLiteral("");
    QString startParkTime = QStringLiteral("");
    QString endParkTime = QStringLiteral("");
    long parktime = 0;
    float parkMoney = 0;
    unsigned payParkType = 0;
};
