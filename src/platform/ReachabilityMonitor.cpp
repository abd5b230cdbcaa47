#include "platform/ReachabilityMonitor.h"

#include <QNetworkInformation>

#include <vector>

namespace platform {

ReachabilityMonitor::ReachabilityMonitor(int pollIntervalMs)
{
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ReachabilityMonitor::checkAll);
}

quint64 ReachabilityMonitor::add(Check check)
{
    const quint64 id = m_nextId++;
    m_checks.emplace(id, std::move(check));
    start();
    return id;
}

void ReachabilityMonitor::remove(quint64 id)
{
    m_checks.erase(id);
    if (m_checks.empty())
        stop();
}

void ReachabilityMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    // The timer watches at once; the system's network information takes over a moment later, because
    // loading its backend (plugins and the system bus) would otherwise hold up the app's first frame.
    m_poll.start();
    const quint64 generation = ++m_generation;
    QTimer::singleShot(kSystemInformationDelayMs, this, [this, generation] {
        if (m_started && generation == m_generation)
            useSystemInformation();
    });
}

void ReachabilityMonitor::useSystemInformation()
{
    // Loaded once per process; the loaded backend stays for its life.
    auto* information = QNetworkInformation::instance();
    if (!information && QNetworkInformation::loadDefaultBackend())
        information = QNetworkInformation::instance();
    m_systemInformation = information && information->supports(QNetworkInformation::Feature::Reachability);
    if (!m_systemInformation)
        return;
    m_poll.stop();
    m_reachabilityChanged =
        connect(information, &QNetworkInformation::reachabilityChanged, this, &ReachabilityMonitor::checkAll);
    m_mediumChanged =
        connect(information, &QNetworkInformation::transportMediumChanged, this, &ReachabilityMonitor::checkAll);
}

void ReachabilityMonitor::stop()
{
    m_started = false;
    m_systemInformation = false;
    m_poll.stop();
    disconnect(m_reachabilityChanged);
    disconnect(m_mediumChanged);
}

void ReachabilityMonitor::checkAll()
{
    // A check may unschedule targets (its own included) or schedule new ones.
    std::vector<quint64> ids;
    for (const auto& entry : m_checks)
        ids.push_back(entry.first);
    for (quint64 id : ids) {
        const auto it = m_checks.find(id);
        if (it == m_checks.end())
            continue;
        const Check check = it->second;
        check();
    }
}

} // namespace platform
