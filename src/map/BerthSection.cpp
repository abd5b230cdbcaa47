/*
 * Copies a section's code, free time and current price as sent, and builds its rule list through
 * BerthRule::rulesWithValue.
 */
#include "map/BerthSection.h"

BerthSection BerthSection::initWithData(const QJsonObject& data)
{
    BerthSection section;
    section.berthsectioncode = data.value(QStringLiteral("berthsectioncode"));
    section.freeTime = data.value(QStringLiteral("freeTime"));
    section.currentPrice = data.value(QStringLiteral("currentPrice"));
    section.rules = BerthRule::rulesWithValue(data.value(QStringLiteral("rules")));
    return section;
}
