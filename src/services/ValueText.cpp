/*
 * Reads JSON values and texts as display text, 64-bit or 32-bit integers, or doubles. Every value
 * is read without the locale, and out-of-range values clamp instead of overflowing. The JSON
 * overloads choose by type: a string is read by its text, so "12abc" gives 12 through the QString
 * overload. intValue narrows integerValue's result.
 */
#include "services/ValueText.h"

#include <cmath>
#include <limits>

namespace {

qint64 saturate(double value)
{
    // NaN has no integer; it reads as 0.
    if (std::isnan(value))
        return 0;
    // Values at or past the ends of the qint64 range clamp there, since casting them would be
    // undefined. Inside the range the cast truncates: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value); // truncates toward zero
}

int narrow(qint64 value)
{
    // For example, 3000000000 becomes 2147483647.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int skipSpace(const QString& text)
{
    int i = 0;
    // Returns text.size() when the text is empty or all white space.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

QString ValueText::number(double value)
{
    // Whole values below 1e18 in magnitude print as plain integers (1e15 gives "1000000000000000"
    // and not "1e+15"). The bound keeps the cast inside qint64.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18)
        return QString::number(static_cast<qint64>(value));
    // Shortest form round-trips, so 0.29 prints "0.29".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString ValueText::text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null:
        // These placeholders are the ones isEmpty treats as empty.
        return QStringLiteral("<null>");
    case QJsonValue::Undefined:
        return QStringLiteral("(null)");
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Containers never reach a label in practice; give a stable, readable form.
    return value.isArray() ? QStringLiteral("(array)") : QStringLiteral("(object)");
}

bool ValueText::isEmpty(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return true;
    // Numbers and booleans are never empty, even 0 and false.
    if (!value.isString())
        return false;
    const QString text = value.toString();
    return text.isEmpty() || text == QLatin1String("(null)") || text == QLatin1String("<null>");
}

qint64 ValueText::integerValue(const QString& text)
{
    int i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Reading stops at the first non-digit, so "+" or "abc" gives 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // This test equals result * 10 + digit > max without overflowing. "-9223372036854775808"
        // saturates on its last digit and so still gives the minimum.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

qint64 ValueText::integerValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return integerValue(value.toString());
    case QJsonValue::Double:
        return saturate(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

int ValueText::intValue(const QJsonValue& value)
{
    return narrow(integerValue(value));
}

int ValueText::intValue(const QString& text)
{
    return narrow(integerValue(text));
}

double ValueText::decimalValue(const QString& text)
{
    // The longest leading "[sign]digits[.digits][e[sign]digits]"; read without the locale.
    const int start = skipSpace(text);
    int i = start;
    auto isDigit = [&](int at) {
        return at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or "." has no digits and reads as 0.
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        // An exponent counts only when a digit follows it: "1e" reads 1 and "2e+x" reads 2.
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            end = j;
        }
    }
    // Out of range gives an infinity or zero, as the C library's reading does.
    return text.mid(start, end - start).toLatin1().toDouble();
}

double ValueText::decimalValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return decimalValue(value.toString());
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}
