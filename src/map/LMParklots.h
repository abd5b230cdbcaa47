#pragma once

#include <QJsonValue>
#include <QString>

// A parking lot. The texts keep the server's value as sent once filled (a missing key leaves no
// value); the position is single precision, as markers and distances expect.
class LMParklots
{
public:
    QJsonValue code = emptyText(); // the lot's berth-section code
    QJsonValue name = emptyText();
    QJsonValue address = emptyText();
    float lat = 0;
    float lon = 0;
    quint32 type = 0;
    quint32 status = 0;

    // A degree value read by its decimal value, kept as the nearest float (an out-of-range value
    // becomes an infinity rather than an undefined conversion).
    static float floatValue(const QJsonValue& value);

protected:
    // A value made once and shared by every record that starts with it (a text value is a container
    // of its own: records are made for every lot of every answer).
    static QJsonValue emptyText();
};
