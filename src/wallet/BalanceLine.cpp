/*
 * Formats a balance for the wallet: figure turns the value into Money's text, or empty, and text
 * wraps that in a loading, failure or coloured-figure line.
 */
#include "wallet/BalanceLine.h"

#include "services/Money.h"

QString BalanceLine::figure(const QJsonValue& overageprice)
{
    const std::optional<qint64> fen = Money::parseFen(overageprice);
    return fen ? Money::text(*fen) : QString();
}

QString BalanceLine::text(const QString& prefix, const std::optional<QString>& read, const QString& colour)
{
    if (!read)
        return prefix + QStringLiteral("正在加载…");
    if (read->isEmpty())
        return prefix + QStringLiteral("加载失败");
    return prefix + QStringLiteral("<span style=\"color: %1\">%2</span>元").arg(colour, *read);
}
