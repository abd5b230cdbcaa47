#pragma once

#include <QPointer>

#include "platform/LocationService.h"

class QGeoPositionInfoSource;
class QGeoPositionInfo;

namespace platform {

// Positions from a Qt Positioning source (the system's, or an NMEA track). Without a source every
// request is answered with no location and noSourceError(). A fix that does not come in time is
// answered with the newest position known (a track that has ended stays where it ended; the
// position's timestamp tells its age), or with timeoutError() when none is known.
class PositioningLocationService : public LocationService
{
    Q_OBJECT
public:
    static constexpr int defaultFixTimeoutMs = 15000;

    explicit PositioningLocationService(QGeoPositionInfoSource* source); // takes ownership; may be null
    ~PositioningLocationService() override;

    bool hasSource() const { return !m_source.isNull(); }
    int fixTimeoutMs() const;
    void setFixTimeoutMs(int ms);

protected:
    void beginFix() override;
    void beginUpdates() override;
    void endUpdates() override;

private:
    void onPosition(const QGeoPositionInfo& info);
    void onError(int error);
    QPointer<QGeoPositionInfoSource> m_source;
    int m_fixTimeoutMs = defaultFixTimeoutMs;
};

} // namespace platform
