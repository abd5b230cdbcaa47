#pragma once

#include <QPointF>
#include <QSizeF>

namespace platform {

// A position in WGS-84 degrees.
struct Coordinate
{
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// A position on the flat Web-Mercator world, in pixels of the world at zoom 20 (2^28 pixels
// across), x growing east and y south. Distances on the ground come from GeoMath::metersBetween.
struct MapPoint
{
    double x = 0;
    double y = 0;

    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// One 256-pixel tile of the XYZ scheme (y counted from the north).
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;

    friend bool operator==(const TileKey&, const TileKey&) = default;
};

// Web-Mercator arithmetic at a fractional zoom: coordinate <-> map point <-> widget point <-> tile,
// and distances on the WGS-84 ellipsoid. Pure functions, no state.
class GeoMath
{
public:
    static constexpr double tileSize = 256;
    static constexpr int mapPointZoom = 20;
    static constexpr double worldSize = tileSize * (1 << mapPointZoom); // map points across the world
    static constexpr double maxLatitude = 85.051128779806589;           // the square world's edge

    // Latitudes beyond the square world are held at its edge; longitudes wrap into [-180, 180).
    static MapPoint mapPointForCoordinate(const Coordinate& coordinate);
    static Coordinate coordinateForMapPoint(const MapPoint& point);

    // Map points per widget pixel at a zoom (1 at zoom 20, 2^(20 - zoom) below it).
    static double mapPointsPerPixel(double zoom);

    // A widget of the given size shows `centre` in its middle at `zoom`.
    static QPointF widgetPoint(const MapPoint& point, const MapPoint& centre, double zoom, const QSizeF& size);
    static MapPoint mapPointAt(const QPointF& widgetPoint, const MapPoint& centre, double zoom, const QSizeF& size);

    // The tile of zoom z holding the point (clamped into the world).
    static TileKey tileAt(const MapPoint& point, int z);
    // The tile's north-west corner as a map point.
    static MapPoint tileOrigin(const TileKey& tile);

    // Metres along the ellipsoid between two positions (Vincenty's inverse formula; the great
    // circle on the mean sphere where it does not converge, near antipodes).
    static double metersBetween(const Coordinate& a, const Coordinate& b);
    static double metersBetween(const MapPoint& a, const MapPoint& b);

    // Metres on the ground covered by one widget pixel at a latitude and zoom (for the scale bar
    // and the accuracy ring).
    static double metersPerPixel(double latitude, double zoom);
};

} // namespace platform
