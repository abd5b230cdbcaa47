#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Money inside the app is whole fen (qint64). Server and user amounts are yuan texts read by their
// leading decimal number, exactly and without the locale; amounts go out as "%.2f" yuan, the
// "###,##0.00;" grouped form, or whole fen for the WeChat prepay.
class Money
{
public:
    // Nearest: half a fen and more rounds away from zero. Down: toward minus infinity, for limits
    // ("not above 8.405" lets 8.40 pass and not 8.41).
    enum class Rounding { Nearest, Down };

    // The leading number of a yuan text ("8.40元" is 840, "1e2" is 10000), saturated at the 64-bit
    // range; none when the text has no leading number. A JSON number is read through its shortest
    // decimal text, so 0.29 is 29 fen and not 28; true/false are 1 and 0 yuan; anything else is none.
    static std::optional<qint64> parseFen(const QString& text, Rounding rounding = Rounding::Nearest);
    static std::optional<qint64> parseFen(const QJsonValue& value, Rounding rounding = Rounding::Nearest);

    // As parseFen, 0 when there is no number: the "decimal value" of an amount, in fen.
    static qint64 fen(const QString& text, Rounding rounding = Rounding::Nearest);
    static qint64 fen(const QJsonValue& value, Rounding rounding = Rounding::Nearest);

    static QString text(qint64 fen);        // "%.2f" yuan: "8.40", "-0.50"
    static QString groupedText(qint64 fen); // "###,##0.00;": "1,234.50"
    static QString fenText(qint64 fen);     // "%i" whole fen: "840"

    static qint64 add(qint64 a, qint64 b); // saturates instead of overflowing
};
