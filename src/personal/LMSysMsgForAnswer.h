#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One complaint of the user with the operator's reply, as "/complain/list" gives it. The filled fields
// hold the server's values as received (a missing key Undefined, JSON null stays null); the two dates
// have their spaces, "-" and ":" removed, so "2026-12-12 09:05:30" is kept as "20261212090530".
class LMSysMsgForAnswer
{
public:
    QJsonValue questionCode = QStringLiteral(""); // "comorderid"
    QJsonValue answerCode = QStringLiteral("");
    QJsonValue account = QStringLiteral("");
    QJsonValue phone = QStringLiteral("");
    QJsonValue question = QStringLiteral("");     // "comcontent"
    QJsonValue answer = QStringLiteral("");       // "complainreplytext"
    QJsonValue questionDate = QStringLiteral(""); // "addtime"
    QJsonValue answerDate = QStringLiteral("");   // "replytime", JSON null while there is no reply

    static LMSysMsgForAnswer initWithData(const QJsonObject& data);

    // A non-empty text without its spaces, "-" and ":"; any other value as it is.
    static QJsonValue stripDate(const QJsonValue& date);
    // "MM月dd日  HH : mm" from a stripped date of at least twelve characters; "" for anything else.
    static QString dateLine(const QJsonValue& strippedDate);
    // Only a reply with a date of its own is shown: a missing, null, empty or non-text date means none.
    bool hasAnswer() const;
};
