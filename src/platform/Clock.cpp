/*
 * Keeps one process-wide clock state behind a mutex: an optional fixed instant, an optional zone
 * override and the system zone read once. Every reader and setter locks that same state. Each
 * setter and reset() bump a revision counter, so a caller can keep text of the local time and
 * rebuild it only when the revision moves.
 */
#include "platform/Clock.h"

#include <QMutex>

namespace platform {

namespace {

struct ClockState
{
    QMutex mutex;
    QDateTime fixed;
    QTimeZone zone;
    bool zoneSet = false;
    quint64 revision = 0;
    // Looking the system zone up costs microseconds per call; the device's zone is read once.
    QTimeZone system = QTimeZone::systemTimeZone();
};

ClockState& state()
{
    static ClockState instance;
    return instance;
}

} // namespace

QDateTime Clock::now()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    const QTimeZone zone = s.zoneSet ? s.zone : s.system;
    // A valid fixed instant wins over the live clock, which is why setNow(QDateTime()) goes back
    // to the system time.
    const QDateTime base = s.fixed.isValid() ? s.fixed : QDateTime::currentDateTimeUtc();
    return base.toTimeZone(zone);
}

qint64 Clock::secsSinceEpoch()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.fixed.isValid() ? s.fixed.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

quint64 Clock::revision()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.revision;
}

QTimeZone Clock::timeZone()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.zoneSet ? s.zone : s.system;
}

void Clock::setNow(const QDateTime& fixed)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = fixed;
    ++s.revision;
}

void Clock::setTimeZone(const QTimeZone& zone)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.zone = zone;
    // An invalid zone turns the override off instead of being used.
    s.zoneSet = zone.isValid();
    ++s.revision;
}

void Clock::reset()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = QDateTime();
    s.zoneSet = false;
    ++s.revision;
}

} // namespace platform
