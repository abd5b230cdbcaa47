#include "platform/LocationDrivePositionSource.h"

#include "platform/LocationService.h"
#include "platform/PositioningLocationService.h"

namespace platform {

LocationDrivePositionSource::LocationDrivePositionSource(std::unique_ptr<LocationService> service, QObject* parent)
    : DrivePositionSource(parent)
    , m_service(std::move(service))
    , m_live(m_service && isLiveService(*m_service))
{
    if (m_service)
        connect(m_service.get(), &LocationService::locationUpdated, this, [this](const Location& location) {
            emit positionUpdated(location.coordinate.latitude, location.coordinate.longitude);
        });
}

LocationDrivePositionSource::~LocationDrivePositionSource()
{
    stopUpdates();
}

bool LocationDrivePositionSource::isLiveService(const LocationService& service)
{
    const auto* positioning = qobject_cast<const PositioningLocationService*>(&service);
    return positioning && positioning->hasSource();
}

void LocationDrivePositionSource::startUpdates()
{
    if (m_service && m_live)
        m_service->startUpdatingLocation();
}

void LocationDrivePositionSource::stopUpdates()
{
    if (m_service && m_service->isUpdatingLocation())
        m_service->stopUpdatingLocation();
}

} // namespace platform
