#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

namespace platform {

// A point handed to the driving manager, in single precision as the screens hold it.
struct NaviPoint
{
    float latitude = 0;
    float longitude = 0;
    static NaviPoint locationWithLatitude(float latitude, float longitude) { return {latitude, longitude}; }
};

struct DriveCoordinate
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const DriveCoordinate&) const = default;
};

// One stretch of a route on one road, ending where the next turn is made.
struct DriveStep
{
    QString road;
    int length = 0;   // metres
    int duration = 0; // seconds
    QString turn;     // how the step begins: "start", "straight", "left", "right", "slight-left",
                      // "slight-right", "u-turn"; the last step is "arrive"
    QVector<DriveCoordinate> path;
};

// A driving route as the map server answers it, with its geometry measured once.
struct DriveRoute
{
    int length = 0;   // metres
    int duration = 0; // seconds
    QVector<DriveCoordinate> path;
    QList<DriveStep> steps;

    // Along the path: the distance from the start of each path point, and where each step begins.
    QVector<double> along;
    QVector<double> stepStart;

    bool isEmpty() const { return path.size() < 2; }
    double pathLength() const { return along.isEmpty() ? 0 : along.last(); }

    // Where the car is after `travelled` metres along the path, and which way it heads (degrees
    // clockwise from north).
    DriveCoordinate pointAt(double travelled, double* heading = nullptr) const;
    // How far along the path the point nearest to `position` is, and how far off the path it lies;
    // only the stretch from `from` on is searched.
    double locate(const DriveCoordinate& position, double from, double* offPath) const;
    int stepAt(double travelled) const; // the step the car is on

    // The answer body read as a route; the failure text when it is not one.
    static bool parse(const QByteArray& body, DriveRoute* route, QString* error);

    // Metres between two points on the earth (haversine, mean radius).
    static double distance(const DriveCoordinate& a, const DriveCoordinate& b);
};

} // namespace platform
