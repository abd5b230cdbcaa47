#pragma once

#include <QString>

#include <memory>

#include "map/ClusterAnnotation.h"
#include "platform/MapView.h"

namespace testsupport {

// The marker the nearby map shows for the lot with that code, or null.
inline std::shared_ptr<ClusterAnnotation> markerOf(platform::MapView* map, const QString& code)
{
    for (const auto& annotation : map->annotations()) {
        auto marker = std::dynamic_pointer_cast<ClusterAnnotation>(annotation);
        if (marker && marker->park().code.toString() == code)
            return marker;
    }
    return nullptr;
}

} // namespace testsupport
