/*
 * Tests of Money, which keeps sums as whole fen in qint64 and covers parsing JSON values into fen
 * with nearest or downward rounding, formatting fen as yuan text, and adding with saturation. The
 * parse table gives the rules. Leading spaces and a sign are accepted, and reading stops at the
 * first character that does not fit a number. Exponents are applied, results beyond qint64 pin to
 * its limits, and values with no number at all give no result. fen() is the same parse with
 * nearest rounding, returning zero where there is no result.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>

#include "services/Money.h"

namespace {
// Sums beyond the qint64 range saturate to these limits, both when parsing and when adding.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

TEST(Money, ParsesYuanToFenExactly)
{
    const struct
    {
        QJsonValue value;
        // Nearest rounds half a fen up, as "8.405" gives 841 and "0.005" gives 1. Text is taken
        // digit by digit, so "1.005" is exactly 100.5 fen and gives 101.
        std::optional<qint64> nearest;
        // Down rounds toward minus infinity: "-0.001" is -0.1 fen and gives -1 where nearest gives
        // 0, and "1.5e-2" is 1.5 fen, giving 1 down and 2 nearest.
        std::optional<qint64> down;
    } rows[] = {
        {QJsonValue(QStringLiteral("8.40")), 840, 840},
        {QJsonValue(QStringLiteral("8.4")), 840, 840},
        {QJsonValue(QStringLiteral("8.405")), 841, 840},
        {QJsonValue(QStringLiteral("1.005")), 101, 100}, // 1.00499… as a double
        {QJsonValue(QStringLiteral("2.675")), 268, 267},
        {QJsonValue(QStringLiteral("0.5")), 50, 50},
        {QJsonValue(QStringLiteral(".5")), 50, 50},
        {QJsonValue(QStringLiteral("0.004")), 0, 0},
        {QJsonValue(QStringLiteral("0.005")), 1, 0},
        {QJsonValue(QStringLiteral("12abc")), 1200, 1200},
        {QJsonValue(QStringLiteral("20元")), 2000, 2000},
        {QJsonValue(QStringLiteral("  -3")), -300, -300},
        {QJsonValue(QStringLiteral("-0.001")), 0, -1},
        {QJsonValue(QStringLiteral("+7")), 700, 700},
        {QJsonValue(QStringLiteral("1e2")), 10000, 10000},
        {QJsonValue(QStringLiteral("1.5e-2")), 2, 1},
        {QJsonValue(QStringLiteral("5e")), 500, 500},
        {QJsonValue(QStringLiteral("000012.30")), 1230, 1230},
        {QJsonValue(QStringLiteral("99999999999999999999")), kMax, kMax},
        {QJsonValue(QStringLiteral("-99999999999999999999")), kMin, kMin},
        {QJsonValue(QStringLiteral("1e999999999999")), kMax, kMax},
        {QJsonValue(QStringLiteral("0e999999999999")), 0, 0},
        {QJsonValue(QStringLiteral("1e-999999999999")), 0, 0},
        {QJsonValue(0.29), 29, 29}, // 28.999… when multiplied as a double
        {QJsonValue(8.4), 840, 840},
        {QJsonValue(20), 2000, 2000},
        {QJsonValue(1e300), kMax, kMax},
        {QJsonValue(true), 100, 100},
        {QJsonValue(QStringLiteral("abc")), std::nullopt, std::nullopt},
        {QJsonValue(QStringLiteral("")), std::nullopt, std::nullopt},
        {QJsonValue(QStringLiteral("-.")), std::nullopt, std::nullopt},
        {QJsonValue(QStringLiteral("(null)")), std::nullopt, std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt, std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt, std::nullopt},
        {QJsonValue(QJsonArray{1}), std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        // The label is the text itself, or a marker for values that are not text, so a failing row
        // can be found.
        const std::string label = row.value.isString() ? row.value.toString().toStdString() : "(non-text)";
        EXPECT_EQ(Money::parseFen(row.value), row.nearest) << label;
        EXPECT_EQ(Money::parseFen(row.value, Money::Rounding::Down), row.down) << label;
        // fen() turns no result into 0, so "abc" and a null both give 0.
        EXPECT_EQ(Money::fen(row.value), row.nearest.value_or(0)) << label;
    }
}

TEST(Money, FormatsFen)
{
    const struct
    {
        qint64 fen;
        const char* plain;
        const char* grouped;
    } rows[] = {
        {0, "0.00", "0.00"},
        {5, "0.05", "0.05"},
        {840, "8.40", "8.40"},
        {-50, "-0.50", "-0.50"},
        {99999, "999.99", "999.99"},
        {123450, "1234.50", "1,234.50"},
        {100000000, "1000000.00", "1,000,000.00"},
        {kMax, "92233720368547758.07", "92,233,720,368,547,758.07"},
        {kMin, "-92233720368547758.08", "-92,233,720,368,547,758.08"},
    };
    for (const auto& row : rows) {
        // text gives yuan with two decimals and a leading minus. groupedText adds a comma every
        // three integer digits, so 123450 fen is "1,234.50". The kMin row shows the magnitude
        // prints in full, ending in .08.
        EXPECT_EQ(Money::text(row.fen), QLatin1String(row.plain));
        EXPECT_EQ(Money::groupedText(row.fen), QLatin1String(row.grouped));
    }
    // fenText is the plain count of fen, with no decimal point.
    EXPECT_EQ(Money::fenText(840), QStringLiteral("840"));
    EXPECT_EQ(Money::fenText(1), QStringLiteral("1"));
}

TEST(Money, AddSaturates)
{
    EXPECT_EQ(Money::add(840, 60), 900);
    EXPECT_EQ(Money::add(kMax, 1), kMax);
    EXPECT_EQ(Money::add(kMin, -1), kMin);
    // Opposite signs cannot overflow, so the exact sum -1 comes back.
    EXPECT_EQ(Money::add(kMax, kMin), -1);
}
