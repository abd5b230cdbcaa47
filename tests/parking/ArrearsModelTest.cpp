/*
 * Checks how ArrearsModel::initWithData reads one arrears order from a JSON object. Display fields
 * come out as non-null strings. They are empty when the key is missing, null or empty, and numbers
 * turn into their digits. A few literal null markers are emptied only for seationaddress. Fields
 * passed on as sent keep the raw QJsonValue, so a missing key stays undefined and a JSON null
 * stays null. lengthtime keeps marker texts, while createtime is formatted against a fixed clock
 * and zone.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "parking/ArrearsModel.h"
#include "platform/Clock.h"
#include "services/ValueText.h"
#include "support/JsonText.h"

using testsupport::jsonObject;

TEST(ArrearsModel, TextOrEmptyFields)
{
    const struct
    {
        const char* json;
        const char* text;
    } rows[] = {
        {R"({})", ""},        {R"({"v": null})", ""}, {R"({"v": 12})", "12"}, {R"({"v": "浙A12345"})", "浙A12345"},
        {R"({"v": ""})", ""},
    };
    for (const auto& row : rows) {
        const QJsonValue v = jsonObject(row.json).value(QStringLiteral("v"));
        QJsonObject data;
        // Every display key gets the same value; the undefined row leaves all keys out to cover
        // the missing case.
        for (const char* key : {"plate", "sectioncode", "sectionname", "seationaddress", "chargetimelength",
                                "payableprice", "berthstarttime", "berthendtime"}) {
            if (!v.isUndefined())
                data.insert(QLatin1String(key), v);
        }
        const ArrearsModel order = ArrearsModel::initWithData(data);
        for (const QString& field :
             {order.plate, order.sectioncode, order.sectionname, order.seationaddress, order.chargetimelength,
              order.payableprice, order.berthstarttime, order.berthendtime}) {
            // Empty results must be empty strings, not null QStrings.
            EXPECT_FALSE(field.isNull()) << row.json;
            EXPECT_EQ(field, QString::fromUtf8(row.text)) << row.json;
        }
    }
    // For seationaddress only the texts null and <null> become empty; (null) there and null in
    // plate stay as sent.
    for (const char* empty : {"null", "<null>"})
        EXPECT_EQ(ArrearsModel::initWithData(QJsonObject{{"seationaddress", QLatin1String(empty)}}).seationaddress,
                  QStringLiteral(""));
    EXPECT_EQ(ArrearsModel::initWithData(QJsonObject{{"seationaddress", "(null)"}}).seationaddress,
              QStringLiteral("(null)"));
    EXPECT_EQ(ArrearsModel::initWithData(QJsonObject{{"plate", "null"}}).plate, QStringLiteral("null"));
}

TEST(ArrearsModel, AsSentFieldsAndLengthTime)
{
    const ArrearsModel order = ArrearsModel::initWithData(jsonObject(R"({
        "userid": 42, "arresrstatus": null, "berthcode": "A00001", "arrearprice": "8.40", "orderstatus": null,
        "applyactualduration": 120, "usercode": "U1", "arrearsorderid": 9001, "ocode": "O1",
        "recordid": 77, "applytype": "2"})"));
    // Types survive: 42 stays a number while applytype stays the string 2.
    EXPECT_EQ(order.userid, QJsonValue(42));
    EXPECT_TRUE(order.arresrstatus.isNull());
    EXPECT_EQ(order.berthcode, QJsonValue(QStringLiteral("A00001")));
    EXPECT_EQ(order.arrearprice, QJsonValue(QStringLiteral("8.40")));
    EXPECT_TRUE(order.orderstatus.isNull());
    EXPECT_EQ(order.applyactualduration, QJsonValue(120));
    EXPECT_EQ(order.usercode, QJsonValue(QStringLiteral("U1")));
    EXPECT_EQ(order.arrearsorderid, QJsonValue(9001));
    EXPECT_EQ(order.ocode, QJsonValue(QStringLiteral("O1")));
    EXPECT_EQ(order.recordid, QJsonValue(77));
    EXPECT_EQ(order.applytype, QJsonValue(QStringLiteral("2")));
    EXPECT_FALSE(order.isSelected);
    EXPECT_FALSE(order.isPlate);
    EXPECT_TRUE(order.code.isNull());
    // A missing lengthtime reads as the text (null), which integerValue turns into 0; a JSON null
    // gives <null> instead, and a number gives its digits.
    EXPECT_EQ(order.lengthtime, QStringLiteral("(null)"));
    EXPECT_EQ(ValueText::integerValue(order.lengthtime), 0);

    // Missing keys stay undefined, unlike the JSON null checked above.
    const ArrearsModel missing = ArrearsModel::initWithData(QJsonObject{});
    EXPECT_TRUE(missing.userid.isUndefined());
    EXPECT_TRUE(missing.orderstatus.isUndefined());
    EXPECT_EQ(ArrearsModel::initWithData(jsonObject(R"({"lengthtime": null})")).lengthtime, QStringLiteral("<null>"));
    EXPECT_EQ(ArrearsModel::initWithData(jsonObject(R"({"lengthtime": 30})")).lengthtime, QStringLiteral("30"));
}

TEST(ArrearsModel, CreateTimeDisplay)
{
    const QTimeZone zone("Asia/Shanghai");
    // Now is 2026-12-12 15:00 in Shanghai, so the rows below fall on today, on an earlier day of
    // this year and in an earlier year.
    platform::Clock::setTimeZone(zone);
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(15, 0), zone));
    // createtime is sent as epoch milliseconds in a decimal string.
    auto millis = [&zone](QDate date, QTime time) {
        return QString::number(QDateTime(date, time, zone).toMSecsSinceEpoch());
    };
    const struct
    {
        QJsonValue value;
        const char* text;
    } rows[] = {
        {QJsonValue(millis(QDate(2026, 12, 12), QTime(9, 5))), "09:05"},
        {QJsonValue(millis(QDate(2026, 3, 1), QTime(18, 30))), "03-01 18:30"},
        {QJsonValue(millis(QDate(2025, 12, 31), QTime(23, 59))), "2025-12-31 23:59"},
        {QJsonValue(double(QDateTime(QDate(2026, 12, 12), QTime(9, 5), zone).toMSecsSinceEpoch())), "09:05"},
        {QJsonValue(QStringLiteral("")), ""},
        {QJsonValue(QJsonValue::Null), ""}, // would read as time 0, a day of 1970
        {QJsonValue(QJsonValue::Undefined), ""},
    };
    // Today gives HH:mm, another day of this year MM-dd HH:mm, and an earlier year the full date.
    // The same instant sent as a JSON number also reads. Empty, null or missing values give empty
    // text.
    for (const auto& row : rows) {
        QJsonObject data;
        // Undefined rows leave the key out entirely.
        if (!row.value.isUndefined())
            data.insert(QStringLiteral("createtime"), row.value);
        EXPECT_EQ(ArrearsModel::initWithData(data).createtime, QString::fromUtf8(row.text)) << row.text;
    }
}
