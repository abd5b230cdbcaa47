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
    // Loaded once per process; the loaded backend stays for its life.
    auto* information = QNetworkInformation::instance();
    if (!information && QNetworkInformation::loadDefaultBackend())
        information = QNetworkInformation::instance();
    m_systemInformation = information && information->supports(QNetworkInformation::Feature::Reachability);
    if (m_systemInformation) {
        m_reachabilityChanged =
            connect(information, &QNetworkInformation::reachabilityChanged, this, &ReachabilityMonitor::checkAll);
        m_mediumChanged =
            connect(information, &QNetworkInformation::transportMediumChanged, this, &ReachabilityMonitor::checkAll);
    } else {
        m_poll.start();
    }
}

void ReachabilityMonitor::stop()
{
    m_started = false;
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
