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
    const QDateTime base = s.fixed.isValid() ? s.fixed : QDateTime::currentDateTimeUtc();
    return base.toTimeZone(zone);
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
}

void Clock::setTimeZone(const QTimeZone& zone)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.zone = zone;
    s.zoneSet = zone.isValid();
}

void Clock::reset()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = QDateTime();
    s.zoneSet = false;
}

} // namespace platform
