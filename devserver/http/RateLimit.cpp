/*
 * Gives each key a lazily refilled bucket of fractional turns. On every admit, time since its last
 * charge adds one turn per m_everyMs, capped at m_burst.
 */
#include "http/RateLimit.h"

#include <algorithm>

RateLimit::RateLimit(int burst, int everyMs)
    : m_burst(burst)
    , m_everyMs(everyMs)
{}

bool RateLimit::admit(const QString& key)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard guard(m_mutex);
    const auto refilled = [&](const Turns& turns) {
        const double ms = std::chrono::duration<double, std::milli>(now - turns.at).count();
        // With burst 5 and everyMs 1000, a key left with 0.5 turns 1500 ms ago now has 2.0.
        return std::min(m_burst, turns.left + ms / m_everyMs);
    };
    // Keys whose turns are all back again are as good as unknown: dropped when there are many.
    if (m_keys.size() >= kMaxKeys && !m_keys.contains(key))
        m_keys.removeIf([&](const auto& entry) { return refilled(entry.value()) >= m_burst; });
    if (m_keys.size() >= kMaxKeys && !m_keys.contains(key))
        return false;
    auto found = m_keys.find(key);
    const double left = found == m_keys.end() ? m_burst : refilled(found.value());
    if (left < 1)
        return false;
    m_keys.insert(key, Turns{left - 1, now});
    return true;
}
