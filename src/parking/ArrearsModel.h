#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One running, overtime or arrears order as the order lists receive it. QJsonValue fields are as
// sent (null stays null, a missing key is Undefined); QString fields are the value's text with a
// missing key or null giving the empty text, except lengthtime, which keeps "(null)"/"<null>".
class ArrearsModel
{
public:
    QJsonValue userid;
    QJsonValue arresrstatus;
    QJsonValue berthcode;
    QString plate;
    QJsonValue arrearprice; // yuan still owed
    QString sectioncode;
    QString sectionname;
    QString seationaddress;         // also empty for the texts "null" and "<null>"
    QString chargetimelength;       // minutes
    QJsonValue orderstatus;         // 0 running, 4 arrears; the order detail reads null as 4
    QJsonValue applyactualduration; // minutes bought
    QString payableprice;           // yuan already prepaid
    QJsonValue usercode;
    QJsonValue arrearsorderid;
    QString createtime; // display text of the millisecond time; empty when none was sent
    QJsonValue ocode;
    QString lengthtime; // minutes beyond the bought time
    QJsonValue recordid;
    QString berthstarttime;
    QString berthendtime;
    QJsonValue applytype; // 0 pre-buy, 2 post-pay, 6 automatic deduction
    // Client side, set by the arrears lists.
    bool isSelected = false;
    bool isPlate = false;
    QString code; // null until a proxy search sets it

    static ArrearsModel initWithData(const QJsonObject& data);

    void setIsSelected(bool value) { isSelected = value; }
    void setIsPlate(bool value) { isPlate = value; }
    void setCode(const QString& value) { code = value; }
};
