#pragma once

#include <optional>

#include "platform/Location.h"
#include "platform/MapAnnotation.h"

namespace platform {

// The marker of the user's own position. A map has one; it is among the map's markers while the
// map shows the user's position and knows it.
class MapUserLocation : public MapAnnotation
{
public:
    // The newest position the map heard of (kept after the map stops showing it), if any.
    std::optional<Location> location() const { return m_location; }
    // Whether the map is receiving updates of the position now.
    bool isUpdating() const { return m_updating; }

    Coordinate coordinate() const override { return m_location ? m_location->coordinate : Coordinate{}; }
    QString title() const override { return QStringLiteral("我的位置"); }

    void setLocation(const std::optional<Location>& location) { m_location = location; }
    void setUpdating(bool updating) { m_updating = updating; }

private:
    std::optional<Location> m_location;
    bool m_updating = false;
};

} // namespace platform
