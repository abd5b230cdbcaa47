/*
 * Converts WGS-84 positions to a flat Web-Mercator plane measured in map points (pixels of the
 * zoom-20 world), and from there to widget pixels and XYZ tiles. mapPointForCoordinate and
 * coordinateForMapPoint undo each other between ±maxLatitude, and widgetPoint and mapPointAt undo
 * each other for the same centre, zoom and size. Ground distances run Vincenty's iteration on the
 * ellipsoid and fall back to a great circle on the mean sphere. Nothing is stored between calls.
 */
#include "platform/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEquatorRadius = 6378137.0;      // WGS-84 a
constexpr double kFlattening = 1 / 298.257223563; // WGS-84 f
constexpr double kPolarRadius = kEquatorRadius * (1 - kFlattening);
// Used only by the great-circle fallback.
constexpr double kMeanRadius = 6371008.8;

double radians(double degrees)
{
    return degrees * kPi / 180;
}

double degrees(double radians)
{
    return radians * 180 / kPi;
}

// fmod keeps the dividend's sign, hence the correction below: 190 gives fmod(370, 360) = 10, so
// -170; -190 gives -10, then 350, so 170; 180 itself gives -180.
double wrapLongitude(double longitude)
{
    double wrapped = std::fmod(longitude + 180, 360);
    if (wrapped < 0)
        wrapped += 360;
    return wrapped - 180;
}

// Haversine formula: h is the squared half-chord on the unit sphere.
double greatCircle(const Coordinate& a, const Coordinate& b)
{
    const double dLat = radians(b.latitude - a.latitude);
    const double dLon = radians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(radians(a.latitude)) *
                                                                   std::cos(radians(b.latitude)) * std::sin(dLon / 2) *
                                                                   std::sin(dLon / 2);
    // Rounding can lift sqrt(h) just above 1 for antipodal points, which would make asin return
    // NaN.
    return 2 * kMeanRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace

MapPoint GeoMath::mapPointForCoordinate(const Coordinate& coordinate)
{
    // A position that is not a number lands on 0; an infinite latitude on the world's edge.
    const double latitude =
        std::isnan(coordinate.latitude) ? 0 : std::clamp(coordinate.latitude, -maxLatitude, maxLatitude);
    const double longitude = std::isfinite(coordinate.longitude) ? coordinate.longitude : 0;
    // Longitude -180 gives x = 0 and 0 gives 0.5, the middle of the world.
    const double x = (wrapLongitude(longitude) + 180) / 360;
    const double s = std::sin(radians(latitude));
    // Latitude 0 gives s = 0 and log(1) = 0, so y = 0.5; north gives smaller y.
    const double y = 0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi);
    return {x * worldSize, std::clamp(y, 0.0, 1.0) * worldSize};
}

Coordinate GeoMath::coordinateForMapPoint(const MapPoint& point)
{
    const double x = point.x / worldSize;
    // Only y is clamped: a point past the top or bottom lands on ±maxLatitude, while any x folds
    // back into a longitude through wrapLongitude.
    const double y = std::clamp(point.y / worldSize, 0.0, 1.0);
    const double longitude = wrapLongitude(x * 360 - 180);
    // Inverse Mercator: y = 0.5 gives sinh(0) = 0, so latitude 0.
    const double latitude = degrees(std::atan(std::sinh(kPi * (1 - 2 * y))));
    return {latitude, longitude};
}

double GeoMath::mapPointsPerPixel(double zoom)
{
    // Zoom 20 gives 1 and zoom 18 gives 4; a fractional zoom gives a fractional scale.
    return std::exp2(mapPointZoom - zoom);
}

QPointF GeoMath::widgetPoint(const MapPoint& point, const MapPoint& centre, double zoom, const QSizeF& size)
{
    const double scale = mapPointsPerPixel(zoom);
    // A point equal to centre lands at (width / 2, height / 2).
    return {(point.x - centre.x) / scale + size.width() / 2, (point.y - centre.y) / scale + size.height() / 2};
}

MapPoint GeoMath::mapPointAt(const QPointF& widgetPoint, const MapPoint& centre, double zoom, const QSizeF& size)
{
    const double scale = mapPointsPerPixel(zoom);
    return {centre.x + (widgetPoint.x() - size.width() / 2) * scale,
            centre.y + (widgetPoint.y() - size.height() / 2) * scale};
}

TileKey GeoMath::tileAt(const MapPoint& point, int z)
{
    // Map points across one tile: zoom 0 spans the whole world, zoom 20 spans 256.
    const double span = worldSize / std::exp2(z);
    const int last = (1 << z) - 1;
    // Clamping keeps points outside the world, and one exactly on its east or south edge, inside
    // tile indices 0 to 2^z - 1.
    const int x = std::clamp(static_cast<int>(std::floor(point.x / span)), 0, last);
    const int y = std::clamp(static_cast<int>(std::floor(point.y / span)), 0, last);
    return {z, x, y};
}

MapPoint GeoMath::tileOrigin(const TileKey& tile)
{
    const double span = worldSize / std::exp2(tile.z);
    return {tile.x * span, tile.y * span};
}

double GeoMath::metersBetween(const Coordinate& a, const Coordinate& b)
{
    // Vincenty's inverse formula on the WGS-84 ellipsoid.
    const double f = kFlattening;
    const double L = radians(b.longitude - a.longitude);
    const double U1 = std::atan((1 - f) * std::tan(radians(a.latitude)));
    const double U2 = std::atan((1 - f) * std::tan(radians(b.latitude)));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    // Iterates the longitude on the auxiliary sphere until it changes by less than 1e-12 radians,
    // giving up after 200 rounds.
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
        // Returning here also keeps sinAlpha below from dividing by zero.
        if (sinSigma == 0)
            return 0; // the same point
        const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        const double sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
        // cosSqAlpha is 0 when both points lie on the equator, where this term would divide by
        // zero.
        const double cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0; // on the equator
        const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sinAlpha *
                         (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::abs(lambda - previous) < 1e-12) {
            const double uSq = cosSqAlpha * (kEquatorRadius * kEquatorRadius - kPolarRadius * kPolarRadius) /
                               (kPolarRadius * kPolarRadius);
            const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
            const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
            const double deltaSigma = B * sinSigma *
                                      (cos2SigmaM + B / 4 *
                                                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                                                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                                                             (-3 + 4 * cos2SigmaM * cos2SigmaM)));
            return kPolarRadius * A * (sigma - deltaSigma);
        }
    }
    // Only reached when the iteration never settles.
    return greatCircle(a, b); // nearly antipodal: no convergence
}

double GeoMath::metersBetween(const MapPoint& a, const MapPoint& b)
{
    // Converts back to coordinates first, so the result is ground distance and not map distance.
    return metersBetween(coordinateForMapPoint(a), coordinateForMapPoint(b));
}

double GeoMath::metersPerPixel(double latitude, double zoom)
{
    // Equator circumference over the world's width in pixels: zoom 0 gives about 156543 m per
    // pixel, halved with each zoom step and shrunk by the latitude's cosine.
    const double equatorPerPixel = 2 * kPi * kEquatorRadius / (tileSize * std::exp2(zoom));
    return equatorPerPixel * std::cos(radians(std::clamp(latitude, -maxLatitude, maxLatitude)));
}

} // namespace platform
