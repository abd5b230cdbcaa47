/*
 * Writes each login and app setting under its fixed key in the platform settings store through
 * four typed helpers. The text and dictionary helpers remove the key when given a null value; the
 * integer and boolean helpers always write. The user record is turned into a JSON object and its
 * null fields are stripped before it is stored.
 */
#include "services/LMLocalDataSet.h"

#include "platform/UserDefaults.h"
#include "services/LMJson.h"
#include "services/LMLocalDataKeys.h"
#include "services/LMUserInfo.h"

using platform::UserDefaults;

LMLocalDataSet& LMLocalDataSet::shared()
{
    // A function-local static, made once on first use.
    static LMLocalDataSet instance;
    return instance;
}

void LMLocalDataSet::account(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::account, value);
}

void LMLocalDataSet::passwd(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::passwd, value);
}

void LMLocalDataSet::accountType(int value)
{
    integerValueWithKey(LMLocalDataKeys::accountType, value);
}

void LMLocalDataSet::loginStatus(bool value)
{
    boolValueWithKey(LMLocalDataKeys::loginStatus, value);
}

void LMLocalDataSet::notFirstRunApp(bool value)
{
    boolValueWithKey(LMLocalDataKeys::firstRunApp, value);
}

void LMLocalDataSet::appVersion(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::appVersion, value);
}

void LMLocalDataSet::getPhoneCodeLastDate(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::phoneCodeLastDate, value);
}

void LMLocalDataSet::userInfo(const LMUserInfo* record)
{
    if (!record) {
        dictionaryValueWithKey(LMLocalDataKeys::userInfo, nullptr);
        return;
    }
    // A field without a value is left out, so that it reads back unset.
    QJsonObject dict = LMJson::dictWithNSObject(*record);
    // erase returns the next entry, so the iterator moves on by itself only when nothing was
    // removed. Example: {token:"x", name:null} is stored as {token:"x"}.
    for (auto it = dict.begin(); it != dict.end();) {
        if (it.value().isNull())
            it = dict.erase(it);
        else
            ++it;
    }
    dictionaryValueWithKey(LMLocalDataKeys::userInfo, &dict);
}

void LMLocalDataSet::YZwd(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::yzwd, value);
}

void LMLocalDataSet::plate(const QString& value)
{
    stringValueWithKey(LMLocalDataKeys::plate, value);
}

void LMLocalDataSet::stringValueWithKey(const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    // Null and empty differ: a null string removes the key, while an empty non-null string is
    // stored as empty text.
    if (value.isNull())
        UserDefaults::standard().remove(key);
    else
        UserDefaults::standard().setText(key, value);
}

void LMLocalDataSet::integerValueWithKey(const QString& key, qint64 value)
{
    // Integers have no removal case: zero is written like any other value.
    if (key.isEmpty())
        return;
    UserDefaults::standard().setInteger(key, value);
}

void LMLocalDataSet::boolValueWithKey(const QString& key, bool value)
{
    if (key.isEmpty())
        return;
    UserDefaults::standard().setBoolean(key, value);
}

void LMLocalDataSet::dictionaryValueWithKey(const QString& key, const QJsonObject* value)
{
    if (key.isEmpty())
        return;
    if (!value)
        UserDefaults::standard().remove(key);
    else
        UserDefaults::standard().setDictionary(key, *value);
}
