#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The logged-in user, built from the server's user dictionary and stored under "lmUserInfo" as a dictionary of
// its own field names (spelled as stored, "vaildtmlength" and "isSpecical" included).
class LMUserInfo
{
public:
    QJsonValue userId = QJsonValue(QJsonValue::Undefined);   // as sent; Undefined = unset
    QJsonValue userCode = QJsonValue(QJsonValue::Undefined); // as sent
    QString payWd;
    QJsonValue msgpWd = QJsonValue(QJsonValue::Undefined); // as sent; "" when absent or null
    int usertype = 0;
    QString username;
    QString useridentitynumber;
    QString sex;
    QJsonValue userstatus = QJsonValue(QJsonValue::Undefined); // as sent
    QString memo;
    QString invoicerecipient;
    QString mobiletypecode;
    QString vaildtmlength;
    QString acctStatus;
    QString isSpecical;
    QString nickName;
    QString userPic; // the avatar's file name on the file server
    QString token;   // the login token; null = unset
    QString pwd;

    static LMUserInfo initWithData(const QJsonObject& data);

    void setToken(const QString& value) { token = value; }
    void setNickName(const QString& value) { nickName = value; }
    void setUserPic(const QString& value) { userPic = value; }
};
