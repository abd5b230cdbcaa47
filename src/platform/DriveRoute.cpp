/*
 * Reads the map server's driving answer into a route, measures distance along its path once, and
 * answers where on that path a car is. parse checks the body, reading point lists with readPath
 * and building the steps, then calls measure to fill along (metres from the start at each path
 * point) and stepStart. pointAt, locate and stepAt all search those arrays, so they expect a route
 * that went through parse, or at least one whose along has one entry per path point and rises with
 * it.
 */
#include "platform/DriveRoute.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PlaceSearchWire.h"

namespace platform {

namespace {

constexpr double kEarthRadius = 6371008.8;
// Multiplying degrees by this gives radians; dividing radians by it gives degrees.
constexpr double kRadians = M_PI / 180.0;

// Appends each [latitude, longitude] pair to path without clearing it first. It returns false at
// the first pair that is malformed or out of range, leaving the points read so far in place.
bool readPath(const QJsonValue& value, QVector<DriveCoordinate>* path)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& pair : value.toArray()) {
        const QJsonArray numbers = pair.toArray();
        if (numbers.size() != 2 || !numbers[0].isDouble() || !numbers[1].isDouble())
            return false;
        const DriveCoordinate point{numbers[0].toDouble(), numbers[1].toDouble()};
        if (std::abs(point.latitude) > 90 || std::abs(point.longitude) > 180)
            return false;
        // Only back-to-back repeats are dropped, so [[1,2],[1,2],[3,4]] gives two points and no
        // segment of zero length.
        if (path->isEmpty() || !(path->last() == point))
            path->append(point);
    }
    return true;
}

// Measures the path, and places each step where its own path begins (steps follow one another).
void measure(DriveRoute* route)
{
    // along[i] is the running total of segment lengths, so points 100 m and then 50 m apart give
    // 0, 100, 150.
    route->along.clear();
    route->along.reserve(route->path.size());
    double total = 0;
    for (qsizetype i = 0; i < route->path.size(); ++i) {
        if (i > 0)
            total += DriveRoute::distance(route->path[i - 1], route->path[i]);
        route->along.append(total);
    }
    route->stepStart.clear();
    double start = 0;
    for (const DriveStep& step : route->steps) {
        // Clamped to the path's total, so no step begins past the route's end even when the step
        // lengths add up to more than the path.
        route->stepStart.append(std::min(start, total));
        double length = 0;
        for (qsizetype i = 1; i < step.path.size(); ++i)
            length += DriveRoute::distance(step.path[i - 1], step.path[i]);
        // A step with a path of two or more points moves on by its measured length. Otherwise it
        // moves on by the distance the server stated for it.
        start += step.path.size() > 1 ? length : step.length;
    }
}

} // namespace

double DriveRoute::distance(const DriveCoordinate& a, const DriveCoordinate& b)
{
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadians) *
                                                                   std::cos(b.latitude * kRadians) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // The min keeps rounding from pushing the asin argument above 1 for nearly opposite points.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

bool DriveRoute::parse(const QByteArray& body, DriveRoute* route, QString* error)
{
    QJsonObject root;
    if (!mapWire::readAnswer(body, &root, error))
        return false;
    DriveRoute result;
    // Missing or non-numeric distance and duration read as 0.
    result.length = root.value(QStringLiteral("distance")).toInt();
    result.duration = root.value(QStringLiteral("duration")).toInt();
    // ok only gathers results, so the loop still runs after a failure; the whole result is then
    // thrown away below.
    bool ok = readPath(root.value(QStringLiteral("path")), &result.path) && result.path.size() >= 2 &&
              root.value(QStringLiteral("steps")).isArray();
    for (const QJsonValue& item : root.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject object = item.toObject();
        DriveStep step;
        step.road = object.value(QStringLiteral("road")).toString();
        step.length = object.value(QStringLiteral("distance")).toInt();
        step.duration = object.value(QStringLiteral("duration")).toInt();
        step.turn = object.value(QStringLiteral("turn")).toString();
        // A step with no "path" keeps an empty path and is placed by its distance. A "path" that
        // is present but malformed fails the whole parse.
        ok = ok && item.isObject() && step.length >= 0 &&
             (object.value(QStringLiteral("path")).isUndefined() ||
              readPath(object.value(QStringLiteral("path")), &step.path));
        result.steps.append(step);
    }
    // route is written only on success, so on failure the caller's route is left as it was.
    if (!ok || result.steps.isEmpty() || result.length < 0 || result.duration < 0) {
        *error = mapWire::badAnswer();
        return false;
    }
    measure(&result);
    *route = result;
    return true;
}

DriveCoordinate DriveRoute::pointAt(double travelled, double* heading) const
{
    // With fewer than two points this returns the one point or a zero coordinate, and heading is
    // left unchanged.
    if (path.size() < 2)
        return path.value(0);
    // upper_bound finds the first point beyond the clamped distance. With along 0, 100, 150 and
    // travelled 120 it gives index 2, so the segment runs from point 1 to point 2 and part is
    // 20/50 = 0.4. At or past the end, the next clamp pulls the index back to the last segment.
    const auto it = std::upper_bound(along.cbegin(), along.cend(), std::clamp(travelled, 0.0, pathLength()));
    const qsizetype next = std::clamp<qsizetype>(it - along.cbegin(), 1, path.size() - 1);
    const DriveCoordinate& a = path[next - 1];
    const DriveCoordinate& b = path[next];
    const double span = along[next] - along[next - 1];
    const double part = span > 0 ? std::clamp((travelled - along[next - 1]) / span, 0.0, 1.0) : 0;
    if (heading) {
        const double north = b.latitude - a.latitude;
        // East is scaled by cos(latitude) so that a degree of longitude counts as the same ground
        // as a degree of latitude. atan2(east, north) gives 0 for north and 90 for east, and
        // adding 360 before fmod maps its -180..180 into 0..360.
        const double east = (b.longitude - a.longitude) * std::cos(a.latitude * kRadians);
        *heading = std::fmod(std::atan2(east, north) / kRadians + 360, 360);
    }
    return {a.latitude + (b.latitude - a.latitude) * part, a.longitude + (b.longitude - a.longitude) * part};
}

double DriveRoute::locate(const DriveCoordinate& position, double from, double* offPath) const
{
    // If no segment reaches from, this stays at from and offPath is infinity.
    double best = from;
    double bestOff = std::numeric_limits<double>::infinity();
    // A local flat projection in metres around the position is exact enough over a city.
    const double cosLat = std::cos(position.latitude * kRadians);
    auto metres = [&](const DriveCoordinate& c) {
        return std::pair{(c.longitude - position.longitude) * kRadians * kEarthRadius * cosLat,
                         (c.latitude - position.latitude) * kRadians * kEarthRadius};
    };
    for (qsizetype i = 1; i < path.size(); ++i) {
        // Segments that end before from are skipped, so the car is never matched back onto a
        // stretch already passed.
        if (along[i] < from)
            continue;
        const auto [ax, ay] = metres(path[i - 1]);
        const auto [bx, by] = metres(path[i]);
        const double dx = bx - ax;
        const double dy = by - ay;
        const double lengthSquared = dx * dx + dy * dy;
        // t projects the position, which is the origin here, onto the segment and is clamped to
        // its ends. A straddling segment can still project before from, which the at >= from test
        // rejects.
        double t = lengthSquared > 0 ? -(ax * dx + ay * dy) / lengthSquared : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double off = std::hypot(ax + t * dx, ay + t * dy);
        const double at = along[i - 1] + t * (along[i] - along[i - 1]);
        if (off < bestOff && at >= from) {
            bestOff = off;
            best = at;
        }
    }
    if (offPath)
        *offPath = bestOff;
    return best;
}

int DriveRoute::stepAt(double travelled) const
{
    // Picks the last step starting at or before travelled. With stepStart 0, 120, 300 and
    // travelled 200 it gives 1; it gives 0 before every start or when there are no steps.
    int step = 0;
    for (int i = 0; i < stepStart.size(); ++i) {
        if (stepStart[i] <= travelled)
            step = i;
    }
    return step;
}

} // namespace platform
