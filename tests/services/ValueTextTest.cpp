/*
 * Tests of ValueText, which turns a QJsonValue into text or numbers. text gives each JSON kind a
 * fixed spelling, and integerValue and decimalValue read a leading number out of text, with
 * integers clamped to qint64. isEmpty decides which values count as having no value. Null and
 * undefined are told apart in text ("<null>" and "(null)"), but both count as empty, as do those
 * two spellings when given as strings.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "services/ValueText.h"

TEST(ValueText, TextOfEachKind)
{
    const struct
    {
        QJsonValue value;
        // Whole doubles print with no decimal part even beyond int range, as 13800138000 shows,
        // and booleans print as 1 and 0.
        const char* text;
    } rows[] = {
        {QJsonValue(QStringLiteral("abc")), "abc"},
        {QJsonValue(QString()), ""},
        {QJsonValue(12), "12"},
        {QJsonValue(-3), "-3"},
        {QJsonValue(0.5), "0.5"},
        {QJsonValue(12.0), "12"},
        {QJsonValue(13800138000.0), "13800138000"},
        {QJsonValue(true), "1"},
        {QJsonValue(false), "0"},
        {QJsonValue(QJsonValue::Null), "<null>"},
        {QJsonValue(QJsonValue::Undefined), "(null)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ValueText::text(row.value), QString::fromUtf8(row.text)) << row.text;
    // A missing object key yields an undefined value, so it reads as "(null)".
    EXPECT_EQ(ValueText::text(QJsonObject{}.value(QStringLiteral("missing"))), QStringLiteral("(null)"));
}

TEST(ValueText, IntegerAndDecimalReaders)
{
    const struct
    {
        QJsonValue value;
        // integerValue stops at a decimal point or exponent, so "1e3" gives 1 while decimalValue
        // gives 1000. Doubles are cut toward zero, so -2.9 gives -2.
        qint64 integer;
        // decimalValue reads "8.40元" as 8.4, ignoring trailing text; values with no number give 0.
        double decimal;
    } rows[] = {
        {QJsonValue(QStringLiteral("12abc")), 12, 12.0},
        {QJsonValue(QStringLiteral("  -3")), -3, -3.0},
        {QJsonValue(QStringLiteral("0.5")), 0, 0.5},
        {QJsonValue(QStringLiteral("8.40元")), 8, 8.4},
        {QJsonValue(QStringLiteral("abc")), 0, 0.0},
        {QJsonValue(QStringLiteral("")), 0, 0.0},
        {QJsonValue(QStringLiteral("+7")), 7, 7.0},
        {QJsonValue(QStringLiteral("1e3")), 1, 1000.0},
        {QJsonValue(QStringLiteral(".5")), 0, 0.5},
        {QJsonValue(QStringLiteral("99999999999999999999999")), std::numeric_limits<qint64>::max(), 1e23},
        {QJsonValue(QStringLiteral("-99999999999999999999999")), std::numeric_limits<qint64>::min(), -1e23},
        {QJsonValue(2.9), 2, 2.9},
        {QJsonValue(-2.9), -2, -2.9},
        {QJsonValue(1e30), std::numeric_limits<qint64>::max(), 1e30},
        {QJsonValue(true), 1, 1.0},
        {QJsonValue(QJsonValue::Null), 0, 0.0},
        {QJsonValue(QJsonValue::Undefined), 0, 0.0},
        {QJsonValue(QJsonArray{1}), 0, 0.0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ValueText::integerValue(row.value), row.integer) << ValueText::text(row.value).toStdString();
        EXPECT_DOUBLE_EQ(ValueText::decimalValue(row.value), row.decimal) << ValueText::text(row.value).toStdString();
    }
    // intValue clamps to int, so eleven nines give the int maximum; "E01" has no digits before the
    // exponent and gives 0.
    EXPECT_EQ(ValueText::intValue(QJsonValue(QStringLiteral("99999999999"))), std::numeric_limits<int>::max());
    EXPECT_EQ(ValueText::intValue(QJsonValue(QStringLiteral("E01"))), 0);
}

TEST(ValueText, EmptyTexts)
{
    for (const QJsonValue& value :
         {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue(QString()),
          QJsonValue(QStringLiteral("(null)")), QJsonValue(QStringLiteral("<null>"))})
        EXPECT_TRUE(ValueText::isEmpty(value));
    // A space, the word null and the number 0 are real values, not empty ones.
    for (const QJsonValue& value : {QJsonValue(QStringLiteral(" ")), QJsonValue(QStringLiteral("null")), QJsonValue(0)})
        EXPECT_FALSE(ValueText::isEmpty(value));
}
