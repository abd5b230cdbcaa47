#pragma once

#include <QRectF>

#include <unordered_map>
#include <vector>

#include "platform/MapMarker.h"

namespace platform {

// A uniform grid over the map-point plane: markers are found by the cells a rectangle covers, so a
// query costs the markers near it rather than all of them. Insert and remove are O(1).
class MapMarkerIndex
{
public:
    static constexpr int cellZoom = 14; // a cell is one 256-pixel tile of zoom 14

    void insert(MapMarker* marker); // at marker->point
    void remove(MapMarker* marker);
    void clear();
    std::size_t size() const;

    // Appends the markers whose point lies in rect (map points, edges included).
    void query(const QRectF& rect, std::vector<MapMarker*>& found) const;

private:
    static std::uint64_t cellOf(long long cx, long long cy);
    std::unordered_map<std::uint64_t, std::vector<MapMarker*>> m_cells;
    std::size_t m_size = 0;
};

} // namespace platform
