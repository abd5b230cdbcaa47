#pragma once

#include <QObject>

namespace platform {

// Where the car is, for guidance that follows it. The app wires the positioning service in;
// a source that is not live (a fixed point or no position at all) makes the driving manager drive
// a simulated car along the route instead.
class DrivePositionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isLive() const = 0; // moving fixes from a receiver or a replayed track
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;

signals:
    void positionUpdated(double latitude, double longitude); // on the main thread
};

} // namespace platform
