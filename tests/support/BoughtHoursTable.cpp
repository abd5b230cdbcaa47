/*
 * Reads bought_hours.json from the source tree and turns its "cases" and "renewals" arrays into
 * BoughtHoursCase and RenewalCase lists. Each row names a section, whose compact rule rows are
 * expanded into berth rule objects shaped like the berth answer. A file that does not open or
 * parse, a missing section, or an empty list adds a non-fatal test failure, and reading goes on
 * with whatever could be read.
 */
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
    // The start gets ":00" seconds and the end ":59", so "08:00" as a start becomes 08:00:00 and
    // "19:59" as an end becomes 19:59:59 on that day.
    return QStringLiteral("2016-01-01 %1:%2").arg(time, end ? QStringLiteral("59") : QStringLiteral("00"));
}

// [from, to, hourfee, firsthourfee or null, maxfee or null], fees in yuan texts.
QJsonObject berthRule(const QJsonArray& row)
{
    // districttype is "1" exactly when the row gives a first-hour fee as text, and "0" when that
    // slot is null.
    QJsonObject rule{
        {QStringLiteral("rulesstarttime"), windowTime(row.at(0).toString(), false)},
        {QStringLiteral("rulesendtime"), windowTime(row.at(1).toString(), true)},
        {QStringLiteral("hourfee"), row.at(2).toString()},
        {QStringLiteral("districttype"), row.at(3).isString() ? QStringLiteral("1") : QStringLiteral("0")}};
    // Fees that are not text in the row are left out of the object rather than set to null.
    if (row.at(3).isString())
        rule.insert(QStringLiteral("firsthourfee"), row.at(3).toString());
    if (row.at(4).isString())
        rule.insert(QStringLiteral("maxfee"), row.at(4).toString());
    return rule;
}

QJsonObject table()
{
    // The path is fixed at build time from CHENGLAN_SOURCE_DIR, so the file is read where the
    // sources are and not from the working folder.
    QFile file(QStringLiteral(CHENGLAN_SOURCE_DIR "/tests/support/bought_hours.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "bought_hours.json does not open";
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse failure is reported with the parser's message. object() then returns an empty
    // object, so the lists come back empty and fail a second time for having no cases.
    if (!document.isObject())
        ADD_FAILURE() << "bought_hours.json does not read: " << error.errorString().toStdString();
    return document.object();
}

// The berth rules of the row's section.
QJsonArray sectionRules(const QJsonObject& table, const QJsonObject& row)
{
    // The row's section name is looked up in the table's "sections" object; a missing section
    // yields an empty rule list after the failure.
    const QJsonValue rules =
        table.value(QStringLiteral("sections")).toObject().value(row.value(QStringLiteral("section")).toString());
    if (!rules.isArray())
        ADD_FAILURE() << "no section for " << row.value(QStringLiteral("name")).toString().toStdString();
    QJsonArray berthRules;
    for (const QJsonValue rule : rules.toArray())
        berthRules.append(berthRule(rule.toArray()));
    return berthRules;
}

} // namespace

QList<BoughtHoursCase> boughtHoursTable()
{
    const QJsonObject cases = table();
    QList<BoughtHoursCase> list;
    // Missing fields read as empty text or 0; fen is read with toInteger so that sums beyond int
    // range are kept whole.
    for (const QJsonValue value : cases.value(QStringLiteral("cases")).toArray()) {
        const QJsonObject row = value.toObject();
        BoughtHoursCase c;
        c.name = row.value(QStringLiteral("name")).toString();
        c.rules = sectionRules(cases, row);
        c.entry = row.value(QStringLiteral("entry")).toString();
        c.now = row.value(QStringLiteral("now")).toString();
        c.hours = row.value(QStringLiteral("hours")).toInt();
        c.fen = row.value(QStringLiteral("fen")).toInteger();
        c.leave = row.value(QStringLiteral("leave")).toString();
        list.append(c);
    }
    // An empty list fails here so that a test looping over the table cannot pass by checking
    // nothing.
    if (list.isEmpty())
        ADD_FAILURE() << "bought_hours.json has no cases";
    return list;
}

QList<RenewalCase> renewalTable()
{
    const QJsonObject cases = table();
    QList<RenewalCase> list;
    for (const QJsonValue value : cases.value(QStringLiteral("renewals")).toArray()) {
        const QJsonObject row = value.toObject();
        RenewalCase c;
        c.name = row.value(QStringLiteral("name")).toString();
        c.rules = sectionRules(cases, row);
        c.entry = row.value(QStringLiteral("entry")).toString();
        c.now = row.value(QStringLiteral("now")).toString();
        c.paidHours = row.value(QStringLiteral("paidHours")).toInt();
        c.paidUntil = row.value(QStringLiteral("paidUntil")).toString();
        // first is set only when the file gives a number, so an absent or null value stays none.
        if (row.value(QStringLiteral("first")).isDouble())
            c.first = row.value(QStringLiteral("first")).toInt();
        c.fen = row.value(QStringLiteral("fen")).toInteger();
        c.leave = row.value(QStringLiteral("leave")).toString();
        list.append(c);
    }
    if (list.isEmpty())
        ADD_FAILURE() << "bought_hours.json has no renewals";
    return list;
}

} // namespace testsupport
