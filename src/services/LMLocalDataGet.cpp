/*
 * Reads typed values from UserDefaults::standard under the keys of LMLocalDataKeys, one accessor
 * per stored setting. Each accessor goes through a generic key reader that returns a neutral value
 * for an empty key. The stored user record is rebuilt from its dictionary by LMJson on each
 * request.
 */
#include "services/LMLocalDataGet.h"

#include "platform/UserDefaults.h"
#include "services/LMJson.h"
#include "services/LMLocalDataKeys.h"
#include "services/LMUserInfo.h"

using platform::UserDefaults;

LMLocalDataGet& LMLocalDataGet::shared()
{
    static LMLocalDataGet instance;
    return instance;
}

QString LMLocalDataGet::account() const
{
    return stringValueWithKey(LMLocalDataKeys::account);
}

QString LMLocalDataGet::passwd() const
{
    return stringValueWithKey(LMLocalDataKeys::passwd);
}

int LMLocalDataGet::accountType() const
{
    // The store's 64-bit integer is cast down to int here.
    return static_cast<int>(integerValueWithKey(LMLocalDataKeys::accountType));
}

bool LMLocalDataGet::loginStatus() const
{
    return boolValueWithKey(LMLocalDataKeys::loginStatus);
}

bool LMLocalDataGet::notFirstRunApp() const
{
    // The stored flag under firstRunApp is returned as it is, not negated.
    return boolValueWithKey(LMLocalDataKeys::firstRunApp);
}

QString LMLocalDataGet::appVersion() const
{
    return stringValueWithKey(LMLocalDataKeys::appVersion);
}

QString LMLocalDataGet::getPhoneCodeLastDate() const
{
    return stringValueWithKey(LMLocalDataKeys::phoneCodeLastDate);
}

std::shared_ptr<LMUserInfo> LMLocalDataGet::userInfo() const
{
    const auto dict = UserDefaults::standard().dictionary(LMLocalDataKeys::userInfo);
    // When no dictionary is stored under the key, the result is nullptr rather than an empty
    // record.
    if (!dict)
        return nullptr;
    auto record = std::make_shared<LMUserInfo>();
    // Fields the stored dictionary lacks keep the defaults of a freshly made LMUserInfo.
    LMJson::objectWithNSDictionary(*dict, *record);
    return record;
}

double LMLocalDataGet::myMoney() const
{
    return UserDefaults::standard().decimal(LMLocalDataKeys::myMoney);
}

QString LMLocalDataGet::stringValueWithKey(const QString& key) const
{
    if (key.isEmpty())
        return QString();
    return UserDefaults::standard().text(key);
}

qint64 LMLocalDataGet::integerValueWithKey(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    return UserDefaults::standard().integer(key);
}

bool LMLocalDataGet::boolValueWithKey(const QString& key) const
{
    if (key.isEmpty())
        return false;
    return UserDefaults::standard().boolean(key);
}

QJsonObject LMLocalDataGet::dictionaryValueWithKey(const QString& key) const
{
    if (key.isEmpty())
        return QJsonObject();
    // A missing dictionary gives an empty object here, whereas userInfo reports one as nullptr.
    return UserDefaults::standard().dictionary(key).value_or(QJsonObject());
}
