/*
 * Checks how the map's JSON records are read. BerthRule and BerthSection keep each field as the
 * QJsonValue that was sent, so null stays apart from a missing key, and strings are never turned
 * into numbers. LMParklotsForTAVL turns counts into ints and coordinates into floats, and switches
 * its icon once it is read from data. Each test builds an object from inline JSON with jsonObject
 * and passes it to initWithData or rulesWithValue. The table tests stream the row's JSON into each
 * failure message.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>

#include "map/BerthRule.h"
#include "map/BerthSection.h"
#include "map/LMParklotsForTAVL.h"
#include "services/ValueText.h"
#include "support/JsonText.h"

using testsupport::jsonObject;

TEST(BerthRule, KeepsEachValueAsSent)
{
    const BerthRule rule = BerthRule::initWithData(jsonObject(R"({
        "rulesname": "白天", "districttype": 1, "hourfee": 2, "maxfee": null,
        "rulesstarttime": "2020-01-01 08:00:00", "firsthourfee": "5.5"})"));
    EXPECT_EQ(rule.rulesname, QJsonValue(QStringLiteral("白天")));
    EXPECT_EQ(rule.districttype, QJsonValue(1));
    // The JSON number 2 is held as a double, yet ValueText::text renders it without a decimal
    // part.
    EXPECT_TRUE(rule.hourfee.isDouble());
    EXPECT_EQ(ValueText::text(rule.hourfee), QStringLiteral("2"));
    EXPECT_TRUE(rule.maxfee.isNull());
    EXPECT_EQ(rule.rulesstarttime, QJsonValue(QStringLiteral("2020-01-01 08:00:00")));
    EXPECT_TRUE(rule.rulesendtime.isUndefined());
    EXPECT_EQ(rule.firsthourfee, QJsonValue(QStringLiteral("5.5")));
    // price and time read as null although absent from the JSON, unlike rulesendtime above, which
    // reads as undefined.
    EXPECT_TRUE(rule.price.isNull());
    EXPECT_TRUE(rule.time.isNull());
}

// rulesWithValue takes an array in order with duplicates kept, and a lone object as a list of one.
// A missing key, null, a string or a number each give no rules.
TEST(BerthRule, RuleListReading)
{
    const struct
    {
        const char* json;
        QStringList names;
    } rows[] = {
        {R"({"rules": [{"rulesname": "a"}, {"rulesname": "b"}, {"rulesname": "a"}]})", {"a", "b", "a"}},
        {R"({"rules": {"rulesname": "only"}})", {"only"}},
        {R"({"rules": []})", {}},
        {R"({})", {}},
        {R"({"rules": null})", {}},
        {R"({"rules": "a"})", {}},
        {R"({"rules": 3})", {}},
        // Elements that are not objects carry no rule.
        {R"({"rules": [null, "x", 1, [], {"rulesname": "kept"}]})", {"kept"}},
    };
    for (const auto& row : rows) {
        // A missing "rules" key reaches rulesWithValue as an undefined value, which is the {} row.
        const QList<BerthRule> rules = BerthRule::rulesWithValue(jsonObject(row.json).value(QStringLiteral("rules")));
        QStringList names;
        for (const BerthRule& rule : rules)
            names.append(rule.rulesname.toString());
        EXPECT_EQ(names, row.names) << row.json;
    }
}

TEST(BerthSection, TextsAsSentAndRules)
{
    // "rules" is a single object here, so the section holds exactly one rule, and its hourfee
    // keeps the string "2".
    const BerthSection section = BerthSection::initWithData(jsonObject(R"({
        "berthsectioncode": 1001, "freeTime": null, "currentPrice": "2元",
        "rules": {"rulesname": "one", "hourfee": "2"}})"));
    EXPECT_EQ(section.berthsectioncode, QJsonValue(1001));
    EXPECT_TRUE(section.freeTime.isNull());
    EXPECT_EQ(section.currentPrice, QJsonValue(QStringLiteral("2元")));
    ASSERT_EQ(section.rules.size(), 1);
    EXPECT_EQ(section.rules.first().hourfee, QJsonValue(QStringLiteral("2")));

    // An empty object gives undefined fields and no rules, not null ones.
    const BerthSection empty = BerthSection::initWithData(QJsonObject{});
    EXPECT_TRUE(empty.berthsectioncode.isUndefined());
    EXPECT_TRUE(empty.rules.isEmpty());
}

// A default-built lot shows a price and an icon before any data arrives.
TEST(LMParklotsForTAVL, StartValues)
{
    const LMParklotsForTAVL lot;
    EXPECT_EQ(lot.code, QJsonValue(QStringLiteral("")));
    EXPECT_EQ(lot.name, QJsonValue(QStringLiteral("")));
    EXPECT_EQ(lot.address, QJsonValue(QStringLiteral("")));
    EXPECT_EQ(lot.lat, 0.0f);
    EXPECT_EQ(lot.lon, 0.0f);
    EXPECT_EQ(lot.type, 0u);
    EXPECT_EQ(lot.status, 0u);
    EXPECT_EQ(lot.imageName, QStringLiteral("park/default"));
    EXPECT_EQ(lot.curPrice, QJsonValue(QStringLiteral("免费")));
    EXPECT_TRUE(lot.payRuleCode.isEmpty());
    EXPECT_EQ(lot.emptyNum, 0);
    EXPECT_EQ(lot.totalNum, 0);
    EXPECT_EQ(lot.distance, QStringLiteral("0"));
}

TEST(LMParklotsForTAVL, ServerForm)
{
    // "emptyberth" "12abc" becomes 12 through its leading digits. "lng" given as the string
    // "120.1" is parsed to a float. Reading from data swaps the icon to "nearby/icon_location".
    const LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(jsonObject(R"({
        "sectionprice": "2元", "emptyberth": "12abc", "berthnum": 40, "sectionname": "南门",
        "sectioncode": 3301, "seationaddress": "文一路", "lat": 30.5823149, "lng": "120.1"})"));
    EXPECT_EQ(lot.imageName, QStringLiteral("nearby/icon_location"));
    EXPECT_EQ(lot.curPrice, QJsonValue(QStringLiteral("2元")));
    EXPECT_EQ(lot.emptyNum, 12);
    EXPECT_EQ(lot.totalNum, 40);
    EXPECT_EQ(lot.name, QJsonValue(QStringLiteral("南门")));
    EXPECT_EQ(lot.code, QJsonValue(3301));
    EXPECT_EQ(lot.address, QJsonValue(QStringLiteral("文一路")));
    // Kept in single precision: the nearest float, widened.
    EXPECT_EQ(lot.lat, 30.5823149f);
    // 30.5823149 rounded to single precision is about 30.5823154, within 1e-7 of it.
    EXPECT_NEAR(double(lot.lat), 30.5823154, 1e-7);
    EXPECT_EQ(lot.lon, 120.1f);
    // distance is not read from the server and keeps its default "0".
    EXPECT_EQ(lot.distance, QStringLiteral("0"));
}

// Fields are looked up by key, not by position or key count: without "berthnum" totalNum stays 0.
// Without "sectionprice", curPrice is undefined and does not keep its default.
TEST(LMParklotsForTAVL, EightKeysThatAreNotALotsAreReadByName)
{
    // As many keys as a lot has, but one missing and another in its stead (first, or shifting the rest).
    const LMParklotsForTAVL first = LMParklotsForTAVL::initWithData(jsonObject(R"({
        "aaa": 1, "emptyberth": 3, "lat": 30.5, "lng": 120.1, "seationaddress": "文一路",
        "sectioncode": "A", "sectionname": "南门", "sectionprice": "2元"})"));
    EXPECT_EQ(first.totalNum, 0);
    EXPECT_EQ(first.emptyNum, 3);
    EXPECT_EQ(first.curPrice, QJsonValue(QStringLiteral("2元")));

    const LMParklotsForTAVL shifted = LMParklotsForTAVL::initWithData(jsonObject(R"({
        "berthnum": 40, "emptyberth": 3, "lat": 30.5, "lng": 120.1, "name": "x", "seationaddress": "文一路",
        "sectioncode": "A", "sectionname": "南门"})"));
    EXPECT_EQ(shifted.totalNum, 40);
    EXPECT_EQ(shifted.lon, 120.1f);
    EXPECT_EQ(shifted.address, QJsonValue(QStringLiteral("文一路")));
    EXPECT_EQ(shifted.code, QJsonValue(QStringLiteral("A")));
    EXPECT_EQ(shifted.name, QJsonValue(QStringLiteral("南门")));
    EXPECT_TRUE(shifted.curPrice.isUndefined());
}

// Traced rows: a string "30.5" parses; null or text with no number gives 0. -1e300 overflows a
// float to -infinity. 99999999999 is clamped to the int maximum, 2147483647. "1e39" is beyond the
// float range and gives +infinity.
TEST(LMParklotsForTAVL, ConversionTable)
{
    const struct
    {
        const char* json;
        int emptyNum;
        float lat;
        bool priceUndefined;
    } rows[] = {
        {R"({"emptyberth": 7, "lat": "30.5"})", 7, 30.5f, true}, // no "sectionprice": no price, not "免费"
        {R"({"emptyberth": "7", "lat": 30.5, "sectionprice": "3"})", 7, 30.5f, false},
        {R"({"emptyberth": null, "lat": null, "sectionprice": "3"})", 0, 0.0f, false},
        {R"({"emptyberth": "abc", "lat": "north"})", 0, 0.0f, true},
        {R"({"emptyberth": -3, "lat": -1e300})", -3, -INFINITY, true},
        {R"({"emptyberth": 99999999999, "lat": "1e39"})", 2147483647, INFINITY, true},
    };
    for (const auto& row : rows) {
        const LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(jsonObject(row.json));
        EXPECT_EQ(lot.emptyNum, row.emptyNum) << row.json;
        EXPECT_EQ(lot.lat, row.lat) << row.json;
        EXPECT_EQ(lot.curPrice.isUndefined(), row.priceUndefined) << row.json;
    }
    // A null "sectionprice" is stored as null, unlike a missing one, which stays undefined.
    EXPECT_TRUE(LMParklotsForTAVL::initWithData(jsonObject(R"({"sectionprice": null})")).curPrice.isNull());
}
