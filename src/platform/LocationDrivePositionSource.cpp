/*
 * Turns a LocationService into the drive position source: each updated fix is re-emitted as a
 * latitude and longitude pair, and the source counts as live only for a PositioningLocationService
 * with a source. The service is either handed in, or built by a stored maker on the first isLive
 * or startUpdates call.
 */
#include "platform/LocationDrivePositionSource.h"

#include "platform/LocationService.h"
#include "platform/PositioningLocationService.h"

#include <utility>

namespace platform {

LocationDrivePositionSource::LocationDrivePositionSource(std::unique_ptr<LocationService> service, QObject* parent)
    : DrivePositionSource(parent)
{
    take(std::move(service));
}

LocationDrivePositionSource::LocationDrivePositionSource(OnFirstUse lazy, QObject* parent)
    : DrivePositionSource(parent)
    , m_make(std::move(lazy.make))
{}

void LocationDrivePositionSource::take(std::unique_ptr<LocationService> service)
{
    m_service = std::move(service);
    m_live = m_service && isLiveService(*m_service);
    if (m_service)
        connect(m_service.get(), &LocationService::locationUpdated, this, [this](const Location& location) {
            emit positionUpdated(location.coordinate.latitude, location.coordinate.longitude);
        });
}

void LocationDrivePositionSource::ensureService() const
{
    if (!m_make)
        return;
    auto* self = const_cast<LocationDrivePositionSource*>(this);
    // std::exchange empties m_make before calling it, so the maker runs at most once, even when it
    // returns null.
    self->take(std::exchange(self->m_make, {})());
}

bool LocationDrivePositionSource::isLive() const
{
    ensureService();
    return m_live;
}

LocationDrivePositionSource::~LocationDrivePositionSource()
{
    // The destructor never runs the maker: stopUpdates touches only a service that has already
    // been built.
    stopUpdates();
}

bool LocationDrivePositionSource::isLiveService(const LocationService& service)
{
    const auto* positioning = qobject_cast<const PositioningLocationService*>(&service);
    // Any other service type, or a positioning service built without a source, is not live.
    return positioning && positioning->hasSource();
}

void LocationDrivePositionSource::startUpdates()
{
    ensureService();
    if (m_service && m_live)
        m_service->startUpdatingLocation();
}

void LocationDrivePositionSource::stopUpdates()
{
    if (m_service && m_service->isUpdatingLocation())
        m_service->stopUpdatingLocation();
}

} // namespace platform
