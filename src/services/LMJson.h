#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class LMUserInfo;

// Conversions between a record and the dictionary of its declared fields, and JSON parsing for callers that
// want "none" on bad input.
class LMJson
{
public:
    // One member per field, named by the field; an unset field gives a JSON null.
    static QJsonObject dictWithNSObject(const LMUserInfo& record);
    // Sets each member on the field of the same name; members naming no field are ignored.
    static void objectWithNSDictionary(const QJsonObject& dict, LMUserInfo& record);
    // The JSON object or array in the text's UTF-8 bytes; Undefined when there is none.
    static QJsonValue dictWithJsonString(const QString& text);
    static QJsonValue dictWithNSData(const QByteArray& bytes);
};
