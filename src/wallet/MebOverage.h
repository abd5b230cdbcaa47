#pragma once

#include <QJsonObject>
#include <QJsonValue>

// The account balance. Every field is as sent; screens read overageprice (yuan).
class MebOverage
{
public:
    QJsonValue usercode;
    QJsonValue overageprice;
    QJsonValue islock;
    QJsonValue isauto;
    QJsonValue isfreesecret;
    QJsonValue freesecretvalue;

    static MebOverage initWithData(const QJsonObject& data);
};
