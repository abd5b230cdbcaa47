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

    // The fee as a rule row shows it: "免费" for a free hour fee (missing, null, or a text with a number
    // not above 0; never in the first-hour form), else "%@元/小时   每天%@元封顶", or in the first-hour
    // form "%@元/小时 %@元/首小时 每天%@元封顶". A rule without a cap (missing, null or empty) shows no
    // cap text. Texts are joined, not substituted, so a fee holding "%1" stays as it is.
    QString feeText(bool firstHourForm) const;
    // Integer value 1 of districttype: the first hour has a fee of its own.
    bool isFirstHourForm() const;
    // The fee as every rule row shows it (the lot detail's and the berth's rules popup): in the first-hour form
    // when the rule has one, so that no row shows a price below the one charged.
    QString shownFeeText() const;

    // The "rules" value of a section or a berth: an array gives its elements in order, a single object
    // gives itself, anything else gives no rule. Elements that are not objects carry no rule and are
    // skipped rather than turned into an empty (and thus free, timeless) rule.
    static QList<BerthRule> rulesWithValue(const QJsonValue& value);
};
