#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace platform {

// The device's clock and time zone. Tests fix both; the app reads the system's.
class Clock
{
public:
    static QDateTime now();      // in timeZone()
    static QTimeZone timeZone(); // the device's zone
    // The seconds of now() since the epoch, without the zone's conversion; and a count that moves on with
    // every change of the fixed time or the zone, so that a text of the local time can be kept per second.
    static qint64 secsSinceEpoch();
    static quint64 revision();

    static void setNow(const QDateTime& fixed); // an invalid value returns to the system clock
    static void setTimeZone(const QTimeZone& zone);
    static void reset();
};

} // namespace platform
