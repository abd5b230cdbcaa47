#include "services/Money.h"

#include <algorithm>
#include <limits>

#include "services/ValueText.h"

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whole fen from decimal digits worth digits × 10^exponent fen. Saturates at kMax and keeps what was
// cut off below a fen, for the rounding.
struct Magnitude
{
    qint64 fen = 0;
    bool saturated = false;
    int firstDropped = 0;     // the first digit below a fen
    bool moreDropped = false; // any non-zero digit after it
};

Magnitude scale(const QString& digits, qint64 exponent)
{
    Magnitude m;
    // The fen part is the first (digits.size() + exponent) digits, padded with zeros when longer.
    const qint64 wholeCount = static_cast<qint64>(digits.size()) + exponent;
    for (qint64 i = 0; i < wholeCount; ++i) {
        const int digit = i < digits.size() ? digits.at(static_cast<int>(i)).unicode() - '0' : 0;
        if (m.fen > (kMax - digit) / 10) {
            m.saturated = true;
            m.fen = kMax;
            return m;
        }
        m.fen = m.fen * 10 + digit;
        if (m.fen == 0 && i >= digits.size())
            break; // a zero padded with zeros stays zero; spares a loop over a huge exponent
    }
    for (qint64 i = std::max<qint64>(wholeCount, 0), n = 0; i < digits.size(); ++i, ++n) {
        const int digit = digits.at(static_cast<int>(i)).unicode() - '0';
        if (n == 0 && wholeCount >= 0)
            m.firstDropped = digit;
        else if (digit != 0)
            m.moreDropped = true;
    }
    return m;
}

} // namespace

std::optional<qint64> Money::parseFen(const QString& text, Rounding rounding)
{
    // The same leading number as the decimal value: white space, [sign] digits [. digits]
    // [e [sign] digits]; at least one digit before or after the point.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    QString digits;
    qint64 exponent = 2; // yuan digits → fen
    for (; i < text.size() && isDigit(text.at(i)); ++i)
        digits.append(text.at(i));
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        for (++i; i < text.size() && isDigit(text.at(i)); ++i) {
            digits.append(text.at(i));
            --exponent;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            expNegative = text.at(j) == QLatin1Char('-');
            ++j;
        }
        if (j < text.size() && isDigit(text.at(j))) {
            qint64 e = 0;
            for (; j < text.size() && isDigit(text.at(j)); ++j)
                e = std::min<qint64>(e * 10 + (text.at(j).unicode() - '0'), 1'000'000'000);
            exponent += expNegative ? -e : e;
        }
    }
    // Leading zeros carry nothing and would only lengthen the loops.
    int lead = 0;
    while (lead < digits.size() - 1 && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);

    const Magnitude m = scale(digits, exponent);
    qint64 fen = m.fen;
    if (!m.saturated) {
        const bool roundUp = rounding == Rounding::Nearest
                                 ? m.firstDropped >= 5
                                 : negative && (m.firstDropped != 0 || m.moreDropped); // floor of a negative
        if (roundUp && fen < kMax)
            ++fen;
    }
    if (negative)
        return m.saturated ? kMin : -fen;
    return fen;
}

std::optional<qint64> Money::parseFen(const QJsonValue& value, Rounding rounding)
{
    switch (value.type()) {
    case QJsonValue::String:
        return parseFen(value.toString(), rounding);
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return parseFen(ValueText::text(value), rounding);
    default:
        return std::nullopt;
    }
}

qint64 Money::fen(const QString& text, Rounding rounding)
{
    return parseFen(text, rounding).value_or(0);
}

qint64 Money::fen(const QJsonValue& value, Rounding rounding)
{
    return parseFen(value, rounding).value_or(0);
}

QString Money::text(qint64 fen)
{
    // Through the unsigned magnitude so that the most negative value has one too.
    const quint64 magnitude = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    return QString::asprintf("%s%llu.%02llu", fen < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

QString Money::groupedText(qint64 fen)
{
    const quint64 magnitude = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(whole.at(i));
    }
    return QString::asprintf("%s%s.%02llu", fen < 0 ? "-" : "", qPrintable(grouped), magnitude % 100);
}

QString Money::fenText(qint64 fen)
{
    return QString::number(fen);
}

qint64 Money::add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? kMin : kMax;
    return sum;
}
