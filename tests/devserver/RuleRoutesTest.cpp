// A lot's charging rules as the lot detail asks for them.
#include "DevServerClient.h"

#include <QJsonArray>

// CL0002 answers with its code, its free time as text, and three rules whose fees are JSON
// numbers.
TEST_F(DevServerTest, SectionPriceAnswersTheLotsRulesInOrder)
{
    const QJsonObject answer = get("/charge_rules/berth_section_price", {{"berthSectionCode", "CL0002"}});
    EXPECT_SUCCESS(answer);
    const QJsonObject section = answer.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(section.value(QStringLiteral("berthsectioncode")).toString(), QStringLiteral("CL0002"));
    EXPECT_EQ(section.value(QStringLiteral("freeTime")).toString(), QStringLiteral("15"));
    const QJsonArray rules = section.value(QStringLiteral("rules")).toArray();
    ASSERT_EQ(rules.size(), 3);
    // The first rule is the day rate: 2.0 an hour, at most 20.0.
    const QJsonObject day = rules.at(0).toObject();
    EXPECT_EQ(day.value(QStringLiteral("hourfee")).toDouble(), 2.0);
    EXPECT_EQ(day.value(QStringLiteral("maxfee")).toDouble(), 20.0);
    EXPECT_EQ(day.value(QStringLiteral("rulesstarttime")).toString(), QStringLiteral("2016-01-01 07:30:00"));
    // Rules come in a fixed order, checked here by the second rule's name.
    EXPECT_EQ(rules.at(1).toObject().value(QStringLiteral("rulesname")).toString(), QStringLiteral("夜间免费"));
}

TEST_F(DevServerTest, SectionPriceRefusals)
{
    const QJsonObject unknown = get("/charge_rules/berth_section_price", {{"berthSectionCode", "CL9999"}});
    EXPECT_REFUSED(unknown);
    // The refusal carries a message, not only a code.
    EXPECT_EQ(unknown.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("路段不存在"));
    EXPECT_REFUSED(get("/charge_rules/berth_section_price", {}));
    // A 33-character code is refused, like a missing one.
    EXPECT_REFUSED(get("/charge_rules/berth_section_price", {{"berthSectionCode", std::string(33, 'C')}}));
}
