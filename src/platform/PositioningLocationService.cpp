/*
 * Adapts a QGeoPositionInfoSource to LocationService. beginFix asks for one update within
 * m_fixTimeoutMs, and beginUpdates and endUpdates start and stop continuous updates. The source's
 * positionUpdated and errorOccurred signals arrive in onPosition and onError, which turn them into
 * reportLocation or reportFailure.
 */
#include "platform/PositioningLocationService.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

namespace platform {

PositioningLocationService::PositioningLocationService(QGeoPositionInfoSource* source)
    : m_source(source)
{
    if (!source)
        return;
    // Parenting makes the source die with the service; m_source, a QPointer, reads null if the
    // source is deleted elsewhere first.
    source->setParent(this);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &PositioningLocationService::onPosition);
    // A lambda bridges the signal's Error enum to onError's int parameter.
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { onError(error); });
}

PositioningLocationService::~PositioningLocationService() = default;

int PositioningLocationService::fixTimeoutMs() const
{
    return m_fixTimeoutMs;
}

void PositioningLocationService::setFixTimeoutMs(int ms)
{
    m_fixTimeoutMs = ms;
}

void PositioningLocationService::beginFix()
{
    if (!m_source) {
        reportFailure(noSourceError());
        return;
    }
    // When no position arrives within the timeout, the source emits UpdateTimeoutError, which
    // onError handles.
    m_source->requestUpdate(m_fixTimeoutMs);
}

void PositioningLocationService::beginUpdates()
{
    if (!m_source) {
        reportFailure(noSourceError());
        return;
    }
    m_source->startUpdates();
}

void PositioningLocationService::endUpdates()
{
    // Without a source there is nothing to stop, and no failure is reported.
    if (m_source)
        m_source->stopUpdates();
}

void PositioningLocationService::onPosition(const QGeoPositionInfo& info)
{
    // Invalid positions are dropped without any report.
    if (!info.isValid())
        return;
    Location location;
    location.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
    // Altitude, accuracy, course and speed are set only when the source supplies them; otherwise
    // they keep Location's defaults.
    if (info.coordinate().type() == QGeoCoordinate::Coordinate3D)
        location.altitude = info.coordinate().altitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        location.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        location.course = info.attribute(QGeoPositionInfo::Direction);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        location.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    location.timestamp = info.timestamp();
    reportLocation(location);
}

void PositioningLocationService::onError(int error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        reportFailure(accessError());
        break;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        // On a timeout, the value from lastLocation() is reported when there is one, so a fix
        // request still gets an answer.
        if (const auto last = lastLocation())
            reportLocation(*last);
        else
            reportFailure(timeoutError());
        break;
    case QGeoPositionInfoSource::NoError:
        break;
    // Every other source error, such as a closed or unknown source, is reported as
    // noSourceError().
    default:
        reportFailure(noSourceError());
        break;
    }
}

} // namespace platform
