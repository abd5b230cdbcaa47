/*
 * Turns the list rows' JSON minutes and amounts into text, treating null as zero; hours divides
 * minutes by 60 and prints two decimals.
 */
#include "orders/OrderRowText.h"

#include "services/Money.h"
#include "services/ValueText.h"

namespace OrderRowText {

QString hours(const QJsonValue& minutes)
{
    const double value = minutes.isNull() ? 0 : ValueText::decimalValue(minutes);
    return value > 0 ? QString::asprintf("%.2f", value / 60) : QStringLiteral("0");
}

QString yuan(const QJsonValue& amount)
{
    return Money::text(amount.isNull() ? 0 : Money::fen(amount));
}

} // namespace OrderRowText
