/*
 * Keeps markers in a hash of grid cells keyed by packed cell coordinates. Each marker stores its
 * cell and its slot in that cell's bucket, so removal swaps the marker with the bucket's last
 * entry instead of searching. query() either walks every cell the rectangle covers or every
 * occupied cell, whichever is fewer, and tests each marker's exact point against the rectangle.
 */
#include "platform/MapMarkerIndex.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// There are 2^14 cells per side, so kCellSpan is the world's width divided by 16384.
constexpr long long kCells = 1LL << MapMarkerIndex::cellZoom;
constexpr double kCellSpan = GeoMath::worldSize / kCells;

long long cellCoordinate(double value)
{
    // A NaN coordinate falls into cell 0. Values outside the world are clamped to the edge cells,
    // so any point or rectangle edge maps to a valid cell.
    if (std::isnan(value))
        return 0;
    return std::clamp(static_cast<long long>(std::floor(value / kCellSpan)), 0LL, kCells - 1);
}

} // namespace

std::uint64_t MapMarkerIndex::cellOf(long long cx, long long cy)
{
    // cx goes in the high 32 bits and cy in the low 32. Cell (3, 5) becomes 0x0000000300000005,
    // and the query loop unpacks it the same way.
    return (static_cast<std::uint64_t>(cx) << 32) | static_cast<std::uint64_t>(cy);
}

void MapMarkerIndex::insert(MapMarker* marker)
{
    marker->cell = cellOf(cellCoordinate(marker->point.x), cellCoordinate(marker->point.y));
    std::vector<MapMarker*>& bucket = m_cells[marker->cell];
    marker->slot = bucket.size();
    bucket.push_back(marker);
    ++m_size;
}

void MapMarkerIndex::remove(MapMarker* marker)
{
    const auto it = m_cells.find(marker->cell);
    // A marker that is not indexed, was already removed or has a stale slot is ignored, so a
    // second remove cannot take out another marker.
    if (it == m_cells.end() || marker->slot >= it->second.size() || it->second[marker->slot] != marker)
        return;
    std::vector<MapMarker*>& bucket = it->second;
    // The bucket's last marker moves into the freed slot and learns its new slot. If the removed
    // marker was itself the last, it overwrites itself and pop_back drops it.
    bucket[marker->slot] = bucket.back();
    bucket[marker->slot]->slot = marker->slot;
    bucket.pop_back();
    // Empty buckets are erased, so m_cells.size() counts only occupied cells, which is what
    // query() compares against.
    if (bucket.empty())
        m_cells.erase(it);
    --m_size;
}

void MapMarkerIndex::clear()
{
    m_cells.clear();
    m_size = 0;
}

std::size_t MapMarkerIndex::size() const
{
    return m_size;
}

void MapMarkerIndex::query(const QRectF& rect, std::vector<MapMarker*>& found) const
{
    // A rectangle with negative width or height finds nothing.
    if (rect.width() < 0 || rect.height() < 0)
        return;
    const auto take = [&](const std::vector<MapMarker*>& bucket) {
        for (MapMarker* marker : bucket) {
            const MapPoint& p = marker->point;
            if (p.x >= rect.left() && p.x <= rect.right() && p.y >= rect.top() && p.y <= rect.bottom())
                found.push_back(marker);
        }
    };
    const long long x0 = cellCoordinate(rect.left()), x1 = cellCoordinate(rect.right());
    const long long y0 = cellCoordinate(rect.top()), y1 = cellCoordinate(rect.bottom());
    // A rectangle spanning 10 by 4 cells covers 40. If only 30 cells are occupied, scanning the
    // hash is cheaper than 40 lookups.
    const double covered = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    if (covered > static_cast<double>(m_cells.size())) {
        // Zoomed far out: fewer occupied cells than covered ones.
        for (const auto& [cell, bucket] : m_cells) {
            // Unpacks the cell key the same way cellOf packed it.
            const long long cx = static_cast<long long>(cell >> 32), cy = static_cast<long long>(cell & 0xffffffffU);
            if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
                take(bucket);
        }
        return;
    }
    for (long long cx = x0; cx <= x1; ++cx) {
        for (long long cy = y0; cy <= y1; ++cy) {
            const auto it = m_cells.find(cellOf(cx, cy));
            if (it != m_cells.end())
                take(it->second);
        }
    }
}

} // namespace platform
