#pragma once

#include <QJsonObject>
#include <QString>

class LMUserInfo;

// Typed writers of the settings store. An empty key is ignored; a null text or dictionary removes the key.
class LMLocalDataSet
{
public:
    static LMLocalDataSet& shared();

    void account(const QString& value);
    void passwd(const QString& value);
    // What "lmLoginPasswd" holds at all times: nothing reads the key, so no typed password is kept there.
    static inline const QString kPlaceholderPasswd = QStringLiteral("907813");
    void accountType(int value);
    void loginStatus(bool value);
    void notFirstRunApp(bool value);
    void appVersion(const QString& value);
    void getPhoneCodeLastDate(const QString& value);
    void userInfo(const LMUserInfo* record); // nullptr removes "lmUserInfo"
    void YZwd(const QString& value);
    void plate(const QString& value);

    void stringValueWithKey(const QString& key, const QString& value);
    void integerValueWithKey(const QString& key, qint64 value);
    void boolValueWithKey(const QString& key, bool value);
    void dictionaryValueWithKey(const QString& key, const QJsonObject* value);

private:
    LMLocalDataSet() = default;
};
