#include "support/BoughtHoursTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// "HH:mm" as a rule's start or end time, on a date that does not matter.
QString windowTime(const QString& time, bool end)
{
    return QStringLiteral("2016-01-01 %1:%2").arg(time, end ? QStringLiteral("59") : QStringLiteral("00"));
}

// [from, to, hourfee, firsthourfee or null, maxfee or null], fees in yuan texts.
QJsonObject berthRule(const QJsonArray& row)
{
    QJsonObject rule{
        {QStringLiteral("rulesstarttime"), windowTime(row.at(0).toString(), false)},
        {QStringLiteral("rulesendtime"), windowTime(row.at(1).toString(), true)},
        {QStringLiteral("hourfee"), row.at(2).toString()},
        {QStringLiteral("districttype"), row.at(3).isString() ? QStringLiteral("1") : QStringLiteral("0")}};
    if (row.at(3).isString())
        rule.insert(QStringLiteral("firsthourfee"), row.at(3).toString());
    if (row.at(4).isString())
        rule.insert(QStringLiteral("maxfee"), row.at(4).toString());
    return rule;
}

} // namespace

QList<BoughtHoursCase> boughtHoursTable()
{
    QFile file(QStringLiteral(CHENGLAN_SOURCE_DIR "/tests/support/bought_hours.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "bought_hours.json does not open";
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        ADD_FAILURE() << "bought_hours.json does not read: " << error.errorString().toStdString();
        return {};
    }
    const QJsonObject table = document.object();
    const QJsonObject sections = table.value(QStringLiteral("sections")).toObject();
    QList<BoughtHoursCase> cases;
    for (const QJsonValue value : table.value(QStringLiteral("cases")).toArray()) {
        const QJsonObject row = value.toObject();
        BoughtHoursCase c;
        c.name = row.value(QStringLiteral("name")).toString();
        const QJsonValue rules = sections.value(row.value(QStringLiteral("section")).toString());
        if (!rules.isArray())
            ADD_FAILURE() << "no section for " << c.name.toStdString();
        for (const QJsonValue rule : rules.toArray())
            c.rules.append(berthRule(rule.toArray()));
        c.entry = row.value(QStringLiteral("entry")).toString();
        c.now = row.value(QStringLiteral("now")).toString();
        c.hours = row.value(QStringLiteral("hours")).toInt();
        c.fen = row.value(QStringLiteral("fen")).toInteger();
        c.leave = row.value(QStringLiteral("leave")).toString();
        cases.append(c);
    }
    if (cases.isEmpty())
        ADD_FAILURE() << "bought_hours.json has no cases";
    return cases;
}

} // namespace testsupport
