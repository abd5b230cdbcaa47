#pragma once

#include <functional>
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
    // The service made only when guidance first asks for it, so that the app's start-up loads no
    // positioning back end.
    struct OnFirstUse
    {
        std::function<std::unique_ptr<LocationService>()> make;
    };
    explicit LocationDrivePositionSource(OnFirstUse lazy, QObject* parent = nullptr);
    ~LocationDrivePositionSource() override;

    bool isLive() const override;
    void startUpdates() override;
    void stopUpdates() override;

    static bool isLiveService(const LocationService& service);

private:
    void take(std::unique_ptr<LocationService> service);
    void ensureService() const;

    std::function<std::unique_ptr<LocationService>()> m_make;
    std::unique_ptr<LocationService> m_service;
    bool m_live = false;
};

} // namespace platform
