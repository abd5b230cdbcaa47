// The positioning service as the driving manager's position source, and the map under the driving view.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QNmeaPositionInfoSource>
#include <QSignalSpy>

#include "platform/DriveRoute.h"
#include "platform/FixedLocationService.h"
#include "platform/LocationDrivePositionSource.h"
#include "platform/MapDriveBackdrop.h"
#include "platform/MapView.h"
#include "platform/PositioningLocationService.h"
#include "support/FakeLocationService.h"
#include "support/Wait.h"

using namespace platform;

namespace {

// Wraps a sentence body as "$body*XX\r\n", where XX is the XOR of every body byte in two
// upper-case hex digits. For example, a sum of 0x0A prints as "A" and is padded to "0A".
QByteArray nmea(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= static_cast<quint8>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// A recorded track of two fixes heading north.
std::unique_ptr<LocationService> trackService()
{
    // In simulation mode the source replays the buffered sentences using the time gaps between
    // their timestamps, so the two fixes come 0.1 s apart rather than both at once.
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    // The buffer is parented to the source, so Qt deletes it with the source.
    auto* track = new QBuffer(source);
    track->setData(nmea("GPRMC,080000.00,A,3016.4460,N,12009.3060,E,10.0,0.0,121226,,,A") +
                   nmea("GPRMC,080000.10,A,3016.4560,N,12009.3060,E,10.0,0.0,121226,,,A"));
    track->open(QIODevice::ReadOnly);
    source->setDevice(track);
    return std::make_unique<PositioningLocationService>(source);
}

TEST(LocationDrivePositionSource, LiveOnlyForAReceiverOrATrack)
{
    // A fixed point, a service without a source, the fake and no service at all each count as not
    // live; only a real positioning source does.
    EXPECT_FALSE(
        LocationDrivePositionSource(std::make_unique<FixedLocationService>(Coordinate{30.27, 120.15})).isLive());
    EXPECT_FALSE(LocationDrivePositionSource(std::make_unique<PositioningLocationService>(nullptr)).isLive());
    EXPECT_FALSE(LocationDrivePositionSource(std::make_unique<testsupport::FakeLocationService>()).isLive());
    EXPECT_FALSE(LocationDrivePositionSource(nullptr).isLive());

    LocationDrivePositionSource track(trackService());
    ASSERT_TRUE(track.isLive());
    QSignalSpy positions(&track, &DrivePositionSource::positionUpdated);
    track.startUpdates();
    ASSERT_TRUE(testsupport::waitUntil([&] { return positions.size() >= 1; }));
    // NMEA gives degrees and minutes, so 3016.4460 N means 30° 16.446', which is 30 + 16.446/60 ≈
    // 30.2741 degrees.
    EXPECT_NEAR(positions.first().at(0).toDouble(), 30 + 16.446 / 60, 1e-6);
    EXPECT_NEAR(positions.first().at(1).toDouble(), 120 + 9.306 / 60, 1e-6);
    track.stopUpdates();
}

TEST(LocationDrivePositionSource, MadeOnFirstUseMakesItsServiceOnlyWhenAsked)
{
    int made = 0;
    // The braces pass a factory that is not called until the service is first needed. Two isLive
    // calls making it once shows the service is kept after the first.
    LocationDrivePositionSource lazy({[&made] {
        ++made;
        return trackService();
    }});
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(lazy.isLive());
    EXPECT_TRUE(lazy.isLive());
    EXPECT_EQ(made, 1);
}

TEST(MapDriveBackdrop, PlacesCoordinatesAtTheScaleItIsAimedAt)
{
    // With a null map the projection still works, so toPoint can be tested without drawing.
    MapDriveBackdrop backdrop(nullptr);
    const DriveCoordinate centre{30.2741, 120.1551};
    // Aiming at a point on a 320×480 size puts that point at the middle, (160, 240).
    backdrop.aim(centre, 2.0, QSize(320, 480));
    const QPointF middle = backdrop.toPoint(centre);
    EXPECT_NEAR(middle.x(), 160, 1);
    EXPECT_NEAR(middle.y(), 240, 1);
    // About 200 m north is about 100 pixels up.
    const DriveCoordinate north{centre.latitude + 200 / 111195.0, centre.longitude};
    const QPointF up = backdrop.toPoint(north);
    EXPECT_NEAR(middle.y() - up.y(), 100, 2);
    EXPECT_NEAR(up.x(), middle.x(), 0.5);

    // zoomFor clamps to the map's limits: a tiny or zero metres-per-pixel gives maxZoom, and a
    // huge one gives minZoom.
    EXPECT_EQ(MapDriveBackdrop::zoomFor(30, 1e-6), MapView::maxZoom);
    EXPECT_EQ(MapDriveBackdrop::zoomFor(30, 1e9), MapView::minZoom);
    EXPECT_EQ(MapDriveBackdrop::zoomFor(30, 0), MapView::maxZoom);
}

} // namespace
