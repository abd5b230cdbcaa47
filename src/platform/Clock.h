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

    static void setNow(const QDateTime& fixed); // an invalid value returns to the system clock
    static void setTimeZone(const QTimeZone& zone);
    static void reset();
};

} // namespace platform
