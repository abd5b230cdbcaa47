#pragma once

#include <memory>

#include "platform/DrivePositionSource.h"

namespace platform {

class LocationService;

// The positioning service as the driving manager's source of the car's position. It is live only
// when the service reads a receiver or a recorded track; a fixed point, no position at all or a
// scripted stand-in is not, and guidance then drives a simulated car.
class LocationDrivePositionSource : public DrivePositionSource
{
    Q_OBJECT
public:
    explicit LocationDrivePositionSource(std::unique_ptr<LocationService> service, QObject* parent = nullptr);
    ~LocationDrivePositionSource() override;

    bool isLive() const override { return m_live; }
    void startUpdates() override;
    void stopUpdates() override;

    static bool isLiveService(const LocationService& service);

private:
    std::unique_ptr<LocationService> m_service;
    bool m_live;
};

} // namespace platform
