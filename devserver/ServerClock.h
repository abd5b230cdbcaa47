#pragma once

#include <QDateTime>
#include <QTimeZone>

// The server's clock: the system's, moved by a fixed number of seconds, and the zone in which devices'
// local times (the X-Token timestamp) are read. Set once at start-up, before the first request; tests that
// fix the app's clock start the server on the same one.
class ServerClock
{
public:
    static void set(qint64 offsetSeconds, const QTimeZone& zone);

    static qint64 nowSecs(); // seconds since the epoch
    static QDateTime now();  // in zone()
    static QTimeZone zone();
};
