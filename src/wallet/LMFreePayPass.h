#pragma once

#include <QJsonObject>
#include <QString>

// One password-free limit that the server offers (one entry of its "MEB_OVERAGE_FREE_SECRET_VALUE"
// dictionary). Each field is the text of the server's value: a missing key reads "(null)", a null
// "<null>", a number its decimal text.
class LMFreePayPass
{
public:
    QString lookupKey;   // sent back when this limit is chosen
    QString lookupName;  // the dictionary's name; not shown
    QString lookupValue; // the limit in yuan, shown as "%1元/笔"; "0" switches password-free payment off

    static LMFreePayPass initWithData(const QJsonObject& data);
};
