#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The balance line of the wallet's screens: no amount until the balance is read, and "加载失败" when it
// could not be (no server, a refused or broken answer, one without an amount), so that a driver never sees
// a figure that is not his balance.
class BalanceLine
{
public:
    // "%.2f" of the balance; empty when it is no number.
    static QString figure(const QJsonValue& overageprice);

    // The line after prefix (rich text, only our own figure goes in): "正在加载…" while asked for (read is
    // null), the figure in colour followed by "元" once read, "加载失败" when it could not be (read empty).
    static QString text(const QString& prefix, const std::optional<QString>& read, const QString& colour);
};
