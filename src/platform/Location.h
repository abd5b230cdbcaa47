#pragma once

#include <QDateTime>

#include "platform/GeoMath.h"

namespace platform {

// One fix of the positioning service.
struct Location
{
    Coordinate coordinate;
    double horizontalAccuracy = -1; // metres; negative when unknown
    double altitude = 0;            // metres
    double course = -1;             // degrees clockwise from north; negative when unknown
    double speed = -1;              // metres per second; negative when unknown
    QDateTime timestamp;
};

} // namespace platform
