/*
 * Checks GeoMath's conversions between coordinates, map points, widget pixels and XYZ tiles, along
 * with its ellipsoid distances and ground scale, against known values. Round trips run at
 * fractional zooms on a 414 by 736 widget. Tile rows count from the north and clamp to the top and
 * bottom of the square world. Distances must agree within a metre whether taken from coordinates
 * or from map points, and map points stay inside the world even for infinite or NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/GeoMath.h"

using platform::Coordinate;
using platform::GeoMath;
using platform::MapPoint;
using platform::TileKey;

namespace {

Coordinate dms(int d, int m, double s, int sign = 1)
{
    // Only the latitude is set, and the longitude is left at 0. The sign applies to the whole
    // value, so dms(37, 57, 3.7203, -1) is about -37.9510.
    return {sign * (d + m / 60.0 + s / 3600.0), 0};
}

} // namespace

TEST(GeoMath, CoordinateMapPointAndWidgetPointRoundTripAtFractionalZoom)
{
    const std::vector<Coordinate> coordinates = {
        {30.2741, 120.1551}, {0, 0}, {-33.8688, 151.2093}, {85.05, -179.99}, {-85.05, 179.99}, {51.4779, -0.0015},
    };
    const std::vector<double> zooms = {3, 10.5, 16.1, 18.75, 19};
    const QSizeF size(414, 736);
    for (const Coordinate& c : coordinates) {
        const MapPoint p = GeoMath::mapPointForCoordinate(c);
        const Coordinate back = GeoMath::coordinateForMapPoint(p);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9) << c.latitude << "," << c.longitude;
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9) << c.latitude << "," << c.longitude;
        for (const double zoom : zooms) {
            // The centre is put 1% away from the point, so the point lies off the widget's middle
            // and the round trip covers more than the centre.
            const MapPoint centre = GeoMath::mapPointForCoordinate({c.latitude * 0.99, c.longitude * 0.99});
            const QPointF w = GeoMath::widgetPoint(p, centre, zoom, size);
            const MapPoint again = GeoMath::mapPointAt(w, centre, zoom, size);
            // The tolerance scales with worldSize, so it does not depend on the units that map
            // points use.
            EXPECT_NEAR(again.x, p.x, 1e-6 * GeoMath::worldSize / (1 << 20));
            EXPECT_NEAR(again.y, p.y, 1e-6 * GeoMath::worldSize / (1 << 20));
        }
        // The centre shows in the middle of the widget, one map point per pixel at zoom 20.
        EXPECT_EQ(GeoMath::widgetPoint(p, p, 16.1, size), QPointF(207, 368));
        EXPECT_DOUBLE_EQ(GeoMath::widgetPoint({p.x + 1, p.y}, p, 20, size).x(), 208);
    }
}

TEST(GeoMath, TilesOfTheXyzScheme)
{
    const struct
    {
        Coordinate coordinate;
        TileKey tile;
    } rows[] = {
        {{30.2741, 120.1551}, {16, 54641, 26980}}, // the demo centre
        {{85.0, -180.0}, {3, 0, 0}},
        {{-85.0, 179.9}, {3, 7, 7}},
        {{0.0001, 0.0001}, {1, 1, 0}},
        {{-0.0001, -0.0001}, {1, 0, 1}},
        {{89.9, 0}, {5, 16, 0}},   // beyond the square world: its top row
        {{-89.9, 0}, {5, 16, 31}}, // and its bottom row
    };
    // Rows count from the north: at zoom 1, (0.0001, 0.0001) lies east and north, giving column 1,
    // row 0, while the negative pair gives column 0, row 1. At zoom 5, longitude 0 falls in column
    // 16 of 32.
    for (const auto& row : rows) {
        const MapPoint point = GeoMath::mapPointForCoordinate(row.coordinate);
        // Each row is checked at the zoom of its expected tile.
        const TileKey tile = GeoMath::tileAt(point, row.tile.z);
        EXPECT_EQ(tile, row.tile) << row.coordinate.latitude << "," << row.coordinate.longitude << " -> " << tile.x
                                  << "/" << tile.y;
        // The tile's corner lies north-west of the point, within one tile.
        const MapPoint origin = GeoMath::tileOrigin(tile);
        // span is the width of one tile in map points; at zoom 3 it is an eighth of worldSize.
        const double span = GeoMath::worldSize / (1 << tile.z);
        EXPECT_LE(origin.x, point.x);
        EXPECT_LE(origin.y, point.y);
        EXPECT_LE(point.x - origin.x, span);
        EXPECT_LE(point.y - origin.y, span);
    }
}

TEST(GeoMath, DistancesOnTheEllipsoidWithinAMetre)
{
    const struct
    {
        Coordinate a;
        Coordinate b;
        double metres;
    } rows[] = {
        {{0, 0}, {0, 1}, 111319.491},    // a degree along the equator
        {{0, 0}, {1, 0}, 110574.389},    // the first degree of the meridian
        {{0, 0}, {90, 0}, 10001965.729}, // equator to pole
        {{30.2741, 120.1551}, {30.2741, 120.1551}, 0},
        // A classic geodesy test pair (Flinders Peak to Buninyong).
        {{dms(37, 57, 3.72030, -1).latitude, 144 + 25 / 60.0 + 29.52440 / 3600},
         {dms(37, 39, 10.15610, -1).latitude, 143 + 55 / 60.0 + 35.38390 / 3600},
         54972.271},
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(GeoMath::metersBetween(row.a, row.b), row.metres, 1.0) << row.a.latitude << "," << row.a.longitude;
        EXPECT_NEAR(GeoMath::metersBetween(row.b, row.a), row.metres, 1.0);
        // Through map points the same, inside the square world.
        if (std::abs(row.a.latitude) < GeoMath::maxLatitude && std::abs(row.b.latitude) < GeoMath::maxLatitude) {
            EXPECT_NEAR(
                GeoMath::metersBetween(GeoMath::mapPointForCoordinate(row.a), GeoMath::mapPointForCoordinate(row.b)),
                row.metres, 1.0);
        }
    }
}

TEST(GeoMath, NearlyAntipodalPointsStillGiveADistance)
{
    const double metres = GeoMath::metersBetween(Coordinate{0, 0}, Coordinate{0.5, 179.7});
    EXPECT_TRUE(std::isfinite(metres));
    // The second point is close to the antipode of the first. The test asks only for a finite
    // value within 60 km of 19.95 million metres.
    EXPECT_NEAR(metres, 19.95e6, 0.06e6);
}

TEST(GeoMath, PositionsThatAreNotNumbersStayInsideTheWorld)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The inputs are infinite, NaN and wrapped values; 540 is 180 plus one full turn.
    const Coordinate rows[] = {{inf, 120}, {-inf, 120}, {30, inf}, {nan, nan}, {30, 540}};
    for (const Coordinate& c : rows) {
        const MapPoint p = GeoMath::mapPointForCoordinate(c);
        EXPECT_TRUE(p.x >= 0 && p.x <= GeoMath::worldSize) << c.latitude << "," << c.longitude;
        EXPECT_TRUE(p.y >= 0 && p.y <= GeoMath::worldSize) << c.latitude << "," << c.longitude;
    }
    // Longitude 540 comes back as 180 - 360 = -180, so the wrapped value lands on the west edge.
    EXPECT_NEAR(GeoMath::coordinateForMapPoint(GeoMath::mapPointForCoordinate({30, 540})).longitude, 180 - 360, 1e-9);
}

TEST(GeoMath, MetresPerPixelShrinksWithZoomAndLatitude)
{
    EXPECT_NEAR(GeoMath::metersPerPixel(0, 0), 156543.034, 0.01);
    // Latitude 60 halves the scale through cos 60° = 0.5, and zoom 1 halves it again, which gives
    // a quarter of the zoom-0 value at the equator.
    EXPECT_NEAR(GeoMath::metersPerPixel(60, 1), 156543.034 / 4, 0.01);
}
