/*
 * Keeps a process-wide offset and zone: nowSecs adds the offset to the system time, and now
 * converts that into the stored zone. An invalid zone passed to set falls back to the system zone.
 */
#include "ServerClock.h"

#include <atomic>

namespace {

std::atomic<qint64> g_offset{0};

QTimeZone& storedZone()
{
    static QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

} // namespace

void ServerClock::set(qint64 offsetSeconds, const QTimeZone& zone)
{
    g_offset = offsetSeconds;
    storedZone() = zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

qint64 ServerClock::nowSecs()
{
    return QDateTime::currentSecsSinceEpoch() + g_offset;
}

QDateTime ServerClock::now()
{
    return QDateTime::fromSecsSinceEpoch(nowSecs(), storedZone());
}

QTimeZone ServerClock::zone()
{
    return storedZone();
}
