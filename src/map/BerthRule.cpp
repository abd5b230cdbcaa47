/*
 * Turns one charging rule from the server's JSON into a BerthRule, keeping each value as sent, and
 * builds the text a rule row shows from it. rulesWithValue accepts a single object or an array of
 * them. Each fee text is built by plain joining: the hour fee, the optional first-hour fee and a
 * daily cap when present.
 */
#include "map/BerthRule.h"

#include <QJsonArray>

#include "services/ValueText.h"

BerthRule BerthRule::initWithData(const QJsonObject& data)
{
    BerthRule rule;
    rule.rulesname = data.value(QStringLiteral("rulesname"));
    rule.districttype = data.value(QStringLiteral("districttype"));
    rule.hourfee = data.value(QStringLiteral("hourfee"));
    rule.maxfee = data.value(QStringLiteral("maxfee"));
    rule.rulesstarttime = data.value(QStringLiteral("rulesstarttime"));
    rule.rulesendtime = data.value(QStringLiteral("rulesendtime"));
    rule.firsthourfee = data.value(QStringLiteral("firsthourfee"));
    return rule;
}

QString BerthRule::feeText(bool firstHourForm) const
{
    const QString hour = ValueText::text(hourfee);
    // A cap counts only when maxfee is present, not null, and gives a non-empty text; otherwise no
    // cap words are added.
    const bool capped = !maxfee.isUndefined() && !maxfee.isNull() && !ValueText::text(maxfee).isEmpty();
    const QString cap =
        capped ? QStringLiteral("每天") + ValueText::text(maxfee) + QStringLiteral("元封顶") : QString();
    // The first-hour form never shows "免费", even when every fee is zero. For hour "2", first hour
    // "5" and cap "20" it gives "2元/小时 5元/首小时 每天20元封顶".
    if (firstHourForm) {
        const QString fee =
            hour + QStringLiteral("元/小时 ") + ValueText::text(firsthourfee) + QStringLiteral("元/首小时");
        return capped ? fee + QLatin1Char(' ') + cap : fee;
    }
    // "免费" needs a non-empty hour text whose number is 0 or less. An empty hour text falls through
    // to "元/小时" with nothing before it.
    if (!hour.isEmpty() && ValueText::decimalValue(hour) <= 0)
        return QStringLiteral("免费");
    // The capped form uses three spaces before the cap, for example "2元/小时   每天20元封顶".
    return capped ? hour + QStringLiteral("元/小时   ") + cap : hour + QStringLiteral("元/小时");
}

bool BerthRule::isFirstHourForm() const
{
    return ValueText::integerValue(districttype) == 1;
}

QString BerthRule::shownFeeText() const
{
    return feeText(isFirstHourForm());
}

QList<BerthRule> BerthRule::rulesWithValue(const QJsonValue& value)
{
    QList<BerthRule> rules;
    if (value.isObject()) {
        rules.append(initWithData(value.toObject()));
    } else if (value.isArray()) {
        const QJsonArray elements = value.toArray();
        // Room is reserved for every element, although elements that are not objects are then
        // skipped.
        rules.reserve(elements.size());
        for (const QJsonValue& element : elements) {
            if (element.isObject())
                rules.append(initWithData(element.toObject()));
        }
    }
    return rules;
}
