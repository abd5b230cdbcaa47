/*
 * Checks each keystroke into the recharge amount field and checks the range of the final amount;
 * refusals are logged, not shown.
 */
#include "orders/RechargeAmountFilter.h"

#include "services/LMLog.h"
#include "services/Money.h"

namespace {

bool refuse(const QString& reason)
{
    qCInfo(lcSystemLog).noquote() << reason;
    return false;
}

} // namespace

bool RechargeAmountFilter::shouldChangeCharacters(const QString& current, int position, const QString& inserted,
                                                  bool& hasPoint)
{
    // hasPoint is cleared from the text itself, so deleting the point lets a new one be typed.
    const qsizetype point = current.indexOf(u'.');
    if (point < 0)
        hasPoint = false;
    if (inserted.isEmpty())
        return true;
    const QChar c = inserted.at(0);
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit && c != u'.')
        return refuse(QStringLiteral("您输入的格式不正确"));
    if (current.isEmpty() && c == u'0')
        return refuse(QStringLiteral("第一个数字不能为0"));
    if (current.isEmpty() && c == u'.')
        return refuse(QStringLiteral("第一个数字不能为小数点"));
    if (c == u'.') {
        if (hasPoint)
            return refuse(QStringLiteral("小数点已存在"));
        hasPoint = true;
        return true;
    }
    // Taken unsigned, as the form always has: a digit before the point is refused too.
    if (hasPoint && point >= 0 && quint64(qint64(position) - qint64(point)) > 2)
        return refuse(QStringLiteral("最多输入两位小数"));
    return true;
}

bool RechargeAmountFilter::isAmountInRange(const QString& text)
{
    // With kMaxFen = 1000000, "10000" passes, "10000.01" (1000001 fen) fails, and "0" fails the
    // lower bound.
    const qint64 fen = Money::fen(text);
    return fen > 0 && fen <= kMaxFen;
}
