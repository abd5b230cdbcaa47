/*
 * Converts an LMUserInfo record to and from a JSON dictionary through two tables of pointers to
 * members: one for fields held as raw JSON values, one for text fields. usertype is handled on its
 * own as an integer. Writing emits every field and gives null for unset ones. Reading sets only
 * the fields the dictionary names, so the others keep their values. The parsing helpers return
 * Undefined for a null string, a parse error or a document that is neither object nor array.
 */
#include "services/LMJson.h"

#include "services/LMUserInfo.h"
#include "services/ValueText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Pairs a dictionary key with the record member it fills, so both directions walk the same table
// and their keys cannot drift apart.
struct TextField
{
    QLatin1String name;
    QString LMUserInfo::*member;
};

struct ValueField
{
    QLatin1String name;
    QJsonValue LMUserInfo::*member;
};

// The record's declared fields by kind; the names are the members of the stored dictionary.
const ValueField kValueFields[] = {
    {QLatin1String("userId"), &LMUserInfo::userId},
    {QLatin1String("userCode"), &LMUserInfo::userCode},
    {QLatin1String("msgpWd"), &LMUserInfo::msgpWd},
    {QLatin1String("userstatus"), &LMUserInfo::userstatus},
};

const TextField kTextFields[] = {
    {QLatin1String("payWd"), &LMUserInfo::payWd},
    {QLatin1String("username"), &LMUserInfo::username},
    {QLatin1String("useridentitynumber"), &LMUserInfo::useridentitynumber},
    {QLatin1String("sex"), &LMUserInfo::sex},
    {QLatin1String("memo"), &LMUserInfo::memo},
    {QLatin1String("invoicerecipient"), &LMUserInfo::invoicerecipient},
    {QLatin1String("mobiletypecode"), &LMUserInfo::mobiletypecode},
    {QLatin1String("vaildtmlength"), &LMUserInfo::vaildtmlength},
    {QLatin1String("acctStatus"), &LMUserInfo::acctStatus},
    {QLatin1String("isSpecical"), &LMUserInfo::isSpecical},
    {QLatin1String("nickName"), &LMUserInfo::nickName},
    {QLatin1String("userPic"), &LMUserInfo::userPic},
    {QLatin1String("token"), &LMUserInfo::token},
    {QLatin1String("pwd"), &LMUserInfo::pwd},
};

const QLatin1String kUsertype("usertype");

// A text field takes a text as it is and the text of any other value; a null leaves it unset, so that an
// unset field written out as null reads back unset.
QString toText(const QJsonValue& value)
{
    // A value of any other JSON type becomes ValueText's text of it, while a null becomes a null
    // QString rather than an empty one.
    return value.isNull() || value.isUndefined() ? QString() : ValueText::text(value);
}

} // namespace

QJsonObject LMJson::dictWithNSObject(const LMUserInfo& record)
{
    QJsonObject dict;
    for (const ValueField& field : kValueFields) {
        const QJsonValue& value = record.*field.member;
        // An unset value field is written as null; reading that back sets the member to null, not
        // Undefined.
        dict.insert(field.name, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    dict.insert(kUsertype, record.usertype);
    for (const TextField& field : kTextFields) {
        const QString& text = record.*field.member;
        // A null QString writes null and an empty non-null one writes "", so toText can restore
        // the difference on reading.
        dict.insert(field.name, text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    }
    return dict;
}

void LMJson::objectWithNSDictionary(const QJsonObject& dict, LMUserInfo& record)
{
    for (const ValueField& field : kValueFields) {
        const auto it = dict.constFind(field.name);
        if (it != dict.constEnd())
            record.*field.member = it.value();
    }
    if (const auto it = dict.constFind(kUsertype); it != dict.constEnd())
        record.usertype = ValueText::intValue(it.value());
    for (const TextField& field : kTextFields) {
        const auto it = dict.constFind(field.name);
        if (it != dict.constEnd())
            record.*field.member = toText(it.value());
    }
}

QJsonValue LMJson::dictWithJsonString(const QString& text)
{
    // A null string gives Undefined at once; an empty but non-null string goes on to the parser.
    if (text.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return dictWithNSData(text.toUtf8());
}

QJsonValue LMJson::dictWithNSData(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Every way of failing returns Undefined, so callers need to test only isUndefined.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}
