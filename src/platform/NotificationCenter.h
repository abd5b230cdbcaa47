#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>

namespace platform {

struct Notification
{
    QString name;
    QVariant object; // a QObject* travels as QVariant::fromValue<QObject*>(pointer)
    QVariantMap userInfo;
};

// The app's in-app notifications: a name, an optional object and a user-info dictionary, delivered
// synchronously to every observer of that name. Main thread only. An observer belongs to an owner
// QObject and goes away with it; handlers may remove observers or delete their owner while a post
// is being delivered.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a non-null object only those posted with that object.
    void addObserver(QObject* owner, const QString& name, Handler handler, const QObject* object = nullptr);
    // An empty name removes every observer of the owner.
    void removeObserver(QObject* owner, const QString& name = {});
    void postNotificationName(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    // Number of observers the owner has for the name (all names when empty).
    int observerCount(const QObject* owner, const QString& name = {}) const;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    ~NotificationCenter();

private:
    struct Entry
    {
        const QObject* owner = nullptr;
        QString name;
        Handler handler;
        const QObject* object = nullptr;
    };

    void forgetOwner(const QObject* owner);
    void disconnectIfUnobserved(const QObject* owner);

    // Keyed by a growing id, so iteration follows the order of registration.
    std::map<quint64, Entry> m_entries;
    QHash<const QObject*, QMetaObject::Connection> m_ownerWatch;
    quint64 m_nextId = 1;
};

} // namespace platform
