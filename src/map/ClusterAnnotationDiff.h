#pragma once

#include <QList>

#include <memory>

#include "map/ClusterAnnotation.h"

namespace platform {
class MapView;
}

// What turns the markers on a map into a new set: new markers without an equal one on the map are
// added, markers on the map without an equal new one are removed, the rest stay with their views.
// Several equal new markers (two lots at one spot with one count) make one marker.
struct ClusterAnnotationDiff
{
    QList<std::shared_ptr<platform::MapAnnotation>> toAdd;
    QList<std::shared_ptr<platform::MapAnnotation>> toRemove;
    int kept = 0;

    // `onMap` may hold markers of other kinds (the user's position): they are left alone.
    static ClusterAnnotationDiff between(const QList<std::shared_ptr<platform::MapAnnotation>>& onMap,
                                         const QList<std::shared_ptr<ClusterAnnotation>>& wanted);
    // The difference between the map's markers and `wanted`, applied to the map: adds, then removes.
    static ClusterAnnotationDiff apply(platform::MapView& map, const QList<std::shared_ptr<ClusterAnnotation>>& wanted);
};
