#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// One charging rule: a daily window with its hourly fee, first-hour fee and cap. Every field keeps the
// server's value as sent (a number stays a number, null stays null, a missing key is Undefined).
class BerthRule
{
public:
    QJsonValue rulesname;
    QJsonValue districttype;   // integer value 1: the first hour of the window costs firsthourfee
    QJsonValue hourfee;        // yuan
    QJsonValue maxfee;         // yuan, the window's cap
    QJsonValue rulesstarttime; // "yyyy-MM-dd HH:mm:ss"; only hour and minute count
    QJsonValue rulesendtime;
    QJsonValue firsthourfee; // yuan
    QString price;           // declared by the server's model; never filled
    QString time;

    static BerthRule initWithData(const QJsonObject& data);

    // The "rules" value of a section or a berth: an array gives its elements in order, a single object
    // gives itself, anything else gives no rule. Elements that are not objects carry no rule and are
    // skipped rather than turned into an empty (and thus free, timeless) rule.
    static QList<BerthRule> rulesWithValue(const QJsonValue& value);
};
