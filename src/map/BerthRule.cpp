#include "map/BerthRule.h"

#include <QJsonArray>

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

QList<BerthRule> BerthRule::rulesWithValue(const QJsonValue& value)
{
    QList<BerthRule> rules;
    if (value.isObject()) {
        rules.append(initWithData(value.toObject()));
    } else if (value.isArray()) {
        const QJsonArray elements = value.toArray();
        rules.reserve(elements.size());
        for (const QJsonValue& element : elements) {
            if (element.isObject())
                rules.append(initWithData(element.toObject()));
        }
    }
    return rules;
}
