#pragma once

#include <cmath>
#include <numbers>

// A WGS-84 position in degrees, with the two measures the map services need.
struct GeoPoint
{
    double lat = 0;
    double lon = 0;

    static constexpr double kEarthRadius = 6371008.8; // metres, the mean radius

    // Great-circle distance in metres (haversine).
    static double distance(const GeoPoint& a, const GeoPoint& b)
    {
        const double toRad = std::numbers::pi / 180.0;
        const double dLat = (b.lat - a.lat) * toRad;
        const double dLon = (b.lon - a.lon) * toRad;
        const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                         std::cos(a.lat * toRad) * std::cos(b.lat * toRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
        return 2 * kEarthRadius * std::asin(std::sqrt(std::fmin(1.0, h)));
    }

    // Initial bearing from a to b, degrees clockwise from north in [0, 360).
    static double bearing(const GeoPoint& a, const GeoPoint& b)
    {
        const double toRad = std::numbers::pi / 180.0;
        const double lat1 = a.lat * toRad;
        const double lat2 = b.lat * toRad;
        const double dLon = (b.lon - a.lon) * toRad;
        const double y = std::sin(dLon) * std::cos(lat2);
        const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
        const double degrees = std::atan2(y, x) / toRad;
        return degrees < 0 ? degrees + 360.0 : degrees;
    }

    bool operator==(const GeoPoint&) const = default;
};
