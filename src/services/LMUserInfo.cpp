/*
 * Turns one server user object into an LMUserInfo record. Most members pass through
 * ValueText::text, while "userid", "usercode" and "userstatus" keep their raw JSON values, and
 * "msgpwd" is kept raw too.
 */
#include "services/LMUserInfo.h"

#include "services/ValueText.h"

LMUserInfo LMUserInfo::initWithData(const QJsonObject& data)
{
    auto text = [&](const char* member) { return ValueText::text(data.value(QLatin1String(member))); };
    LMUserInfo record;
    record.userId = data.value(QLatin1String("userid"));
    record.userCode = data.value(QLatin1String("usercode"));
    record.payWd = text("paypwd");
    const QJsonValue msgpwd = data.value(QLatin1String("msgpwd"));
    // An absent or JSON-null "msgpwd" becomes an empty string; any other value, of whatever JSON
    // type, is kept as sent.
    record.msgpWd = msgpwd.isUndefined() || msgpwd.isNull() ? QJsonValue(QStringLiteral("")) : msgpwd;
    // The data is not read for usertype, so every record gets 0.
    record.usertype = 0; // whatever the server sends
    record.username = text("username");
    record.useridentitynumber = text("useridentitynumber");
    record.sex = text("sex");
    record.userstatus = data.value(QLatin1String("userstatus"));
    record.memo = text("memo");
    record.invoicerecipient = text("invoicerecipient");
    record.mobiletypecode = text("mobiletypecode");
    record.vaildtmlength = text("vaildtmlength");
    record.acctStatus = text("acctstatus");
    record.isSpecical = text("isspecial");
    record.nickName = text("nickname");
    record.userPic = text("userpic");
    record.pwd = text("pwd");
    return record;
}
