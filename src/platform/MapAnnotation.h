#pragma once

#include <QString>

#include "platform/GeoMath.h"

namespace platform {

// Anything a map can mark: a coordinate and an optional title and subtitle (shown by the map's own
// callout). A map reads the coordinate when the marker is added; to move a marker, remove it and
// add it again.
class MapAnnotation
{
public:
    virtual ~MapAnnotation() = default;
    virtual Coordinate coordinate() const = 0;
    virtual QString title() const { return {}; }
    virtual QString subtitle() const { return {}; }
};

} // namespace platform
