#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

class LMUserInfo;

// Typed readers of the settings store. Every reader goes to the store; nothing is cached here.
// "None" is a null QString or a nullptr.
class LMLocalDataGet
{
public:
    static LMLocalDataGet& shared();

    QString account() const;
    QString passwd() const;
    int accountType() const;
    bool loginStatus() const;
    bool notFirstRunApp() const;
    QString appVersion() const;
    QString getPhoneCodeLastDate() const;
    std::shared_ptr<LMUserInfo> userInfo() const; // a new record on every call, nullptr when none is stored
    double myMoney() const;

    // An empty key, or a key the store does not hold, gives none, 0, false or an empty dictionary.
    QString stringValueWithKey(const QString& key) const;
    qint64 integerValueWithKey(const QString& key) const;
    bool boolValueWithKey(const QString& key) const;
    QJsonObject dictionaryValueWithKey(const QString& key) const;

private:
    LMLocalDataGet() = default;
};
