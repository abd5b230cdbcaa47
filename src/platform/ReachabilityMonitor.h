#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>

namespace platform {

// Tells the scheduled system targets to look again when the network may have changed: on the
// system's network information signals when a backend for it loads (a moment after the start, the
// timer watching meanwhile), else on a slow timer.
class ReachabilityMonitor : public QObject
{
    Q_OBJECT
public:
    using Check = std::function<void()>;

    static constexpr int kSystemInformationDelayMs = 1000;

    explicit ReachabilityMonitor(int pollIntervalMs);

    quint64 add(Check check);
    void remove(quint64 id);
    bool usesSystemInformation() const { return m_systemInformation; }

private:
    void start();
    void useSystemInformation();
    void stop();
    void checkAll();

    std::map<quint64, Check> m_checks;
    quint64 m_nextId = 1;
    QTimer m_poll;
    bool m_started = false;
    quint64 m_generation = 0; // of start(): a delayed hand-over of an earlier start does nothing
    bool m_systemInformation = false;
    QMetaObject::Connection m_reachabilityChanged;
    QMetaObject::Connection m_mediumChanged;
};

} // namespace platform
