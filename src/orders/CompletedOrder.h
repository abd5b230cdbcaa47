#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

// One finished order of the history list. Every field is the text of the server value (a number as its
// decimal text); a missing key or null gives the empty text. recordtime is its display text, the berth
// times "yyyy-MM-dd HH:mm:ss" in the device's zone.
class CompletedOrder
{
public:
    QString status;
    QString userid;
    QString usercode;
    QString plate;
    QString berthcode;
    QString price;
    QString recordtime;
    QString sectionname;
    QString seationaddress;
    QString actualprice;
    QString prepaytimelength;
    QString ocode;
    QString otheruserid;
    QString otherusername;
    QString ohterusercode;
    QString berthstarttime;
    QString berthendtime;

    static CompletedOrder initWithData(const QJsonObject& data);

    int statusValue() const;
    // The card's kind text and its colour.
    QString kindText() const;
    QColor kindColor() const;
    // "泊车收费时长: %@小时".
    QString durationLine() const;
    // The card's amount line.
    QString cardAmountLine() const;
    // The detail's height before the address, in units of the height factor: 185 or 215.
    int detailHeight() const;
    // The refund of status 2: the price negated, exactly ("7.80" gives "-7.80").
    QString refundText() const;
};
