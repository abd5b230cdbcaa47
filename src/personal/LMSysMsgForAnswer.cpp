/*
 * Builds a complaint record from a JSON object and formats its dates. The two dates are stripped
 * of separators when the record is read, and dateLine later turns a stripped date into the display
 * line.
 */
#include "personal/LMSysMsgForAnswer.h"

#include <QRegularExpression>

LMSysMsgForAnswer LMSysMsgForAnswer::initWithData(const QJsonObject& data)
{
    LMSysMsgForAnswer record;
    // value() returns Undefined for an absent key, which replaces the "" default; the three fields
    // that are not read here keep "".
    record.questionCode = data.value(QStringLiteral("comorderid"));
    record.question = data.value(QStringLiteral("comcontent"));
    record.answer = data.value(QStringLiteral("complainreplytext"));
    record.questionDate = stripDate(data.value(QStringLiteral("addtime")));
    record.answerDate = stripDate(data.value(QStringLiteral("replytime")));
    return record;
}

QJsonValue LMSysMsgForAnswer::stripDate(const QJsonValue& date)
{
    // A null date, such as a missing reply, is returned unchanged, so hasAnswer stays false for
    // it.
    if (!date.isString() || date.toString().isEmpty())
        return date;
    // The pattern is built once and reused on every call.
    static const QRegularExpression separators(QStringLiteral("[ :-]"));
    return date.toString().remove(separators);
}

QString LMSysMsgForAnswer::dateLine(const QJsonValue& strippedDate)
{
    const QString digits = strippedDate.toString();
    // Anything shorter than twelve characters gives "", for example "20261212".
    if (!strippedDate.isString() || digits.size() < 12)
        return QStringLiteral("");
    return QStringLiteral("%1月%2日  %3 : %4")
        .arg(digits.mid(4, 2), digits.mid(6, 2), digits.mid(8, 2), digits.mid(10, 2));
}

bool LMSysMsgForAnswer::hasAnswer() const
{
    return answerDate.isString() && !answerDate.toString().isEmpty();
}
