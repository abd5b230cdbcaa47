#include "wallet/RechargeAmount.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One character inserted at the position of the text; the refusal, or empty when it may go in.
QString refusalOf(const QString& text, int position, QChar c)
{
    if (!isDigit(c) && c != u'.')
        return QStringLiteral("您输入的格式不正确");
    if (position == 0 && c == u'0')
        return QStringLiteral("第一个数字不能为0");
    if (position == 0 && c == u'.')
        return QStringLiteral("第一个数字不能为小数点");
    const int point = text.indexOf(u'.');
    if (c == u'.') {
        if (point >= 0)
            return QStringLiteral("小数点已存在");
        if (text.size() - position > 2) // the digits behind it would be its decimals
            return QStringLiteral("最多输入两位小数");
        return {};
    }
    if (point < 0)
        return {};
    // Digits go only from the point's place up to two places after it, and never to a third decimal.
    if (unsigned(position - point) > 2u || (position > point && text.size() - point - 1 >= 2))
        return QStringLiteral("最多输入两位小数");
    return {};
}

} // namespace

RechargeAmount::Verdict RechargeAmount::judge(const QString& text, int position, int removed, const QString& inserted)
{
    position = qBound(0, position, int(text.size()));
    removed = qBound(0, removed, int(text.size()) - position);
    QString working = text;
    working.remove(position, removed);
    for (QChar c : inserted) {
        const QString refusal = refusalOf(working, position, c);
        if (!refusal.isEmpty())
            return {false, refusal};
        working.insert(position++, c);
    }
    return {};
}

RechargeAmount::Submission RechargeAmount::read(const QString& text)
{
    if (text.isEmpty())
        return {std::nullopt, Problem::Empty};
    const Submission invalid{std::nullopt, Problem::Invalid};
    qint64 yuan = 0;
    qint64 cents = 0;
    int decimals = -1; // -1: before the point
    for (QChar c : text) {
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!isDigit(c))
            return invalid;
        const int digit = c.unicode() - u'0';
        if (decimals < 0) {
            yuan = yuan * 10 + digit;
            if (yuan > kMaxFen / 100)
                return invalid; // however many digits follow, it stays too large
        } else if (++decimals > 2) {
            return invalid;
        } else {
            cents += digit * (decimals == 1 ? 10 : 1);
        }
    }
    if (text == QLatin1String("."))
        return invalid;
    const qint64 fen = yuan * 100 + cents;
    if (fen < 1 || fen > kMaxFen)
        return invalid;
    return {fen, Problem::Invalid};
}
