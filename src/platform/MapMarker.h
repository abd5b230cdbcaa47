#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/GeoMath.h"
#include "platform/MapAnnotationView.h"

namespace platform {

class MapAnnotation;

// One marker held by a map: the annotation, where it lies, its view while it is in sight, and the
// index's bookkeeping.
struct MapMarker
{
    std::shared_ptr<MapAnnotation> annotation;
    MapPoint point;
    std::unique_ptr<MapAnnotationView> view;
    std::uint64_t cell = 0; // MapMarkerIndex only
    std::size_t slot = 0;   // MapMarkerIndex only
    std::uint64_t seen = 0; // the map's last layout pass that found it in sight
    std::size_t listed = 0; // its place in the map's list of added markers
};

} // namespace platform
