#pragma once

#include <QString>

// Base of the order records: id, date and description texts, status and type numbers.
class LMOrder
{
public:
    QString orderID = QStringLiteral("");
    QString orderDate = QStringLiteral("");
    QString orderDescribe = QStringLiteral("");
    unsigned orderStatus = 0;
    unsigned orderType = 0;
};
