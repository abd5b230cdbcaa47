/*
 * Stores observers in an ordered map keyed by a growing id, with one destroyed-signal connection
 * per owner that removes all of that owner's entries. removeObserver drops the owner's connection
 * once no entry of it is left. A post first collects the matching ids, then looks each up again
 * before calling its handler, so removals during delivery are honoured.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace platform {

namespace {

void assertMainThread()
{
    // Passes when no application instance exists yet.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

const QObject* objectOf(const QVariant& value)
{
    // An object that is not a QObject gives a null sender, which only observers without an object
    // filter match.
    return value.canConvert<QObject*>() ? value.value<QObject*>() : nullptr;
}

} // namespace

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter instance;
    return instance;
}

NotificationCenter::~NotificationCenter()
{
    // The instance is static, so owners still alive are disconnected to keep their destroyed
    // signal from calling into a dead center.
    for (const auto& connection : std::as_const(m_ownerWatch))
        QObject::disconnect(connection);
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, Handler handler, const QObject* object)
{
    assertMainThread();
    // A null owner or an empty handler registers nothing.
    if (!owner || !handler)
        return;
    m_entries.emplace(m_nextId++, Entry{owner, name, std::move(handler), object});
    if (!m_ownerWatch.contains(owner)) {
        // Without a context the connection lives as long as the owner, which is exactly what it watches.
        m_ownerWatch.insert(owner, QObject::connect(owner, &QObject::destroyed, [this, owner] { forgetOwner(owner); }));
    }
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name)
{
    assertMainThread();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.owner == owner && (name.isEmpty() || it->second.name == name))
            it = m_entries.erase(it);
        else
            ++it;
    }
    disconnectIfUnobserved(owner);
}

void NotificationCenter::postNotificationName(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    assertMainThread();
    const Notification notification{name, object, userInfo};
    const QObject* sender = objectOf(object);

    // Observers added while delivering wait for the next post; those removed meanwhile are skipped.
    std::vector<quint64> targets;
    for (const auto& [id, entry] : m_entries) {
        // Example: an entry with empty name and no object gets every post; one with name "a" and
        // object X gets only posts named "a" carrying X.
        if ((entry.name.isEmpty() || entry.name == name) && (!entry.object || entry.object == sender))
            targets.push_back(id);
    }
    for (quint64 id : targets) {
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        // A copy, so that a handler removing its own observer does not destroy itself mid-call.
        const Handler handler = it->second.handler;
        handler(notification);
    }
}

int NotificationCenter::observerCount(const QObject* owner, const QString& name) const
{
    int count = 0;
    for (const auto& [id, entry] : m_entries) {
        if (entry.owner == owner && (name.isEmpty() || entry.name == name))
            ++count;
    }
    return count;
}

void NotificationCenter::forgetOwner(const QObject* owner)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.owner == owner)
            it = m_entries.erase(it);
        else
            ++it;
    }
    // The connection itself goes with the owner's destruction; only the map entry needs removing.
    m_ownerWatch.remove(owner);
}

void NotificationCenter::disconnectIfUnobserved(const QObject* owner)
{
    if (observerCount(owner) > 0)
        return;
    const auto it = m_ownerWatch.find(owner);
    if (it == m_ownerWatch.end())
        return;
    QObject::disconnect(*it);
    m_ownerWatch.erase(it);
}

} // namespace platform
