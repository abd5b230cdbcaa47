#pragma once

#include <QPointer>

#include "platform/LocationService.h"

class QGeoPositionInfoSource;
class QGeoPositionInfo;

namespace platform {

// Positions from a Qt Positioning source (the system's, or an NMEA track). Without a source every
// request is answered with no location and noSourceError().
class PositioningLocationService : public LocationService
{
    Q_OBJECT
public:
    static constexpr int fixTimeoutMs = 15000;

    explicit PositioningLocationService(QGeoPositionInfoSource* source); // takes ownership; may be null
    ~PositioningLocationService() override;

protected:
    void beginFix() override;
    void beginUpdates() override;
    void endUpdates() override;

private:
    void onPosition(const QGeoPositionInfo& info);
    void onError(int error);
    QPointer<QGeoPositionInfoSource> m_source;
};

} // namespace platform
