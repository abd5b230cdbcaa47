#pragma once

#include <QJsonValue>
#include <QString>

// One reading of server and stored values for the whole app.
//  - text: a text as it is, a number in plain decimal, true/false as 1/0, absent "(null)", JSON null "<null>";
//  - integerValue / decimalValue: the leading number of a text (white space, then an optional sign and
//    digits; "12abc" is 12, "abc" is 0), a number as it is, true/false as 1/0, anything else 0.
class ValueText
{
public:
    static QString text(const QJsonValue& value);
    static QString number(double value);

    // None, JSON null, "", "(null)" and "<null>" count as empty.
    static bool isEmpty(const QJsonValue& value);

    static qint64 integerValue(const QJsonValue& value); // saturates at the 64-bit range
    static qint64 integerValue(const QString& text);
    static int intValue(const QJsonValue& value); // saturates at the 32-bit range
    static int intValue(const QString& text);
    static double decimalValue(const QJsonValue& value);
    static double decimalValue(const QString& text);
};
