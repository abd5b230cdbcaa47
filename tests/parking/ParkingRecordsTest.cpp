/*
 * Checks that parsed parking and wallet records keep each JSON field as it was sent, and that the
 * password-free payment rule compares amounts in whole fen. The Berth and MebOverage tests show
 * that fields stay QJsonValue and that an explicit null stays distinct from a missing key, which
 * reads as undefined. They also show that rules accept an array, a single object, null or no key.
 * The LMGetFreePayPass tests are tables: each row parses one JSON object and checks either the
 * text of every field or allowsWithoutPassword for an amount in fen.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "parking/Berth.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "support/JsonText.h"
#include "wallet/LMGetFreePayPass.h"
#include "wallet/MebOverage.h"

using testsupport::jsonObject;

TEST(Berth, FieldsAsSentAndRules)
{
    // preEndTime is left out of the input so the test can tell an absent key, which reads as
    // undefined, from the explicit null given for inBerthTime.
    const Berth berth = Berth::initWithData(jsonObject(R"({
        "berthcode": "A00001", "buyStatus": 0, "inBerthTime": null, "freeTime": "15",
        "rules": [{"rulesname": "a"}, {"rulesname": "b"}]})"));
    EXPECT_EQ(berth.berthcode, QJsonValue(QStringLiteral("A00001")));
    EXPECT_EQ(berth.buyStatus, QJsonValue(0));
    EXPECT_TRUE(berth.inBerthTime.isNull());
    EXPECT_TRUE(berth.preEndTime.isUndefined());
    EXPECT_EQ(berth.freeTime, QJsonValue(QStringLiteral("15")));
    ASSERT_EQ(berth.rules.size(), 2);
    EXPECT_EQ(berth.rules.at(1).rulesname, QJsonValue(QStringLiteral("b")));

    // A lone rule object instead of an array still yields one rule, while a null or missing
    // "rules" yields none.
    EXPECT_EQ(Berth::initWithData(jsonObject(R"({"rules": {"hourfee": "2"}})")).rules.size(), 1);
    EXPECT_TRUE(Berth::initWithData(jsonObject(R"({"rules": null})")).rules.isEmpty());
    EXPECT_TRUE(Berth::initWithData(QJsonObject{}).rules.isEmpty());
}

TEST(MebOverage, FieldsAsSent)
{
    const MebOverage balance = MebOverage::initWithData(jsonObject(R"({
        "usercode": "U1", "overageprice": 12.5, "islock": null, "isauto": "1", "freesecretvalue": 20})"));
    EXPECT_EQ(balance.usercode, QJsonValue(QStringLiteral("U1")));
    // overageprice stays a JSON double, and ValueText::text renders 12.5 as "12.5" without padding
    // to two places.
    EXPECT_TRUE(balance.overageprice.isDouble());
    EXPECT_EQ(ValueText::text(balance.overageprice), QStringLiteral("12.5"));
    EXPECT_TRUE(balance.islock.isNull());
    EXPECT_EQ(balance.isauto, QJsonValue(QStringLiteral("1")));
    EXPECT_TRUE(balance.isfreesecret.isUndefined());
    EXPECT_EQ(balance.freesecretvalue, QJsonValue(20));
}

TEST(LMGetFreePayPass, EachFieldIsTheTextOfItsValue)
{
    // Each row pairs the value put under "v" with the text every string field must then hold; "{}"
    // puts no "v" at all.
    const struct
    {
        const char* json;
        const char* text;
    } rows[] = {
        {R"({})", "(null)"},      {R"({"v": null})", "<null>"}, {R"({"v": 20})", "20"},
        {R"({"v": 8.4})", "8.4"}, {R"({"v": "8.40"})", "8.40"}, {R"({"v": true})", "1"},
    };
    for (const auto& row : rows) {
        const QJsonValue v = jsonObject(row.json).value(QStringLiteral("v"));
        QJsonObject data;
        for (const char* key : {"userCode", "isFreePassword", "freeMoney", "isAuto"}) {
            // For "{}" the value is undefined, so no key is inserted and the expected "(null)" is
            // what an absent field reads as, unlike "<null>" for an explicit null.
            if (!v.isUndefined())
                data.insert(QLatin1String(key), v);
        }
        const LMGetFreePayPass state = LMGetFreePayPass::initWithData(data);
        // All four fields must agree, so true reads "1" and the string "8.40" keeps its trailing
        // zero.
        for (const QString& field : {state.userCode, state.isFreePassword, state.freeMoney, state.isAuto})
            EXPECT_EQ(field, QString::fromUtf8(row.text)) << row.json;
    }
}

TEST(LMGetFreePayPass, PasswordFreeRuleInFen)
{
    // freeMoney is a limit in yuan and the amount is in fen: "8.40" or 8.4 gives 840, so 840
    // passes and 841 fails; "8.405" still stops at 841, so digits past the fen do not raise the
    // limit. A zero, missing, null or "abc" flag refuses, and so does a missing or null limit.
    const struct
    {
        const char* json;
        qint64 amountFen;
        bool allowed;
    } rows[] = {
        {R"({"isFreePassword": 1, "freeMoney": 20})", 2000, true},
        {R"({"isFreePassword": 1, "freeMoney": 20})", 2001, false},
        {R"({"isFreePassword": "1", "freeMoney": "8.40"})", 840, true},
        {R"({"isFreePassword": "1", "freeMoney": 8.4})", 840, true},
        {R"({"isFreePassword": "1", "freeMoney": "8.40"})", 841, false},
        {R"({"isFreePassword": "1", "freeMoney": "8.405"})", 840, true},
        {R"({"isFreePassword": "1", "freeMoney": "8.405"})", 841, false},
        {R"({"isFreePassword": "2", "freeMoney": "20元"})", 100, true},
        {R"({"isFreePassword": 0, "freeMoney": 20})", 1, false},
        {R"({"freeMoney": 20})", 1, false},
        {R"({"isFreePassword": null, "freeMoney": 20})", 1, false},
        {R"({"isFreePassword": "abc", "freeMoney": 20})", 1, false},
        {R"({"isFreePassword": 1})", 1, false},
        {R"({"isFreePassword": 1, "freeMoney": null})", 1, false},
    };
    for (const auto& row : rows) {
        const LMGetFreePayPass state = LMGetFreePayPass::initWithData(jsonObject(row.json));
        // A failing row prints its JSON and amount so the table row can be found.
        EXPECT_EQ(state.allowsWithoutPassword(row.amountFen), row.allowed) << row.json << " " << row.amountFen;
    }
}

TEST(LMGetFreePayPass, SumOfRowsIsComparedExactly)
{
    // Ten rows of 0.10 owe exactly the limit of 1 (a single-precision sum comes to 1.0000001).
    qint64 due = 0;
    // Money::fen turns "0.10" into 10 fen and Money::add sums integers, so ten rows give exactly
    // 100.
    for (int i = 0; i < 10; ++i)
        due = Money::add(due, Money::fen(QStringLiteral("0.10")));
    const LMGetFreePayPass state =
        LMGetFreePayPass::initWithData(jsonObject(R"({"isFreePassword": "1", "freeMoney": "1"})"));
    EXPECT_EQ(Money::text(due), QStringLiteral("1.00"));
    // The limit "1" is 100 fen, and an amount equal to the limit is allowed, as the 2000 row above
    // also shows.
    EXPECT_TRUE(state.allowsWithoutPassword(due));
}
