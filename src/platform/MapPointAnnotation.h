/*
 * Stores a marker's coordinate, title and subtitle as plain values that the map reads through the
 * MapAnnotation overrides. MapView computes a marker's map point only when the annotation is
 * added. After that, setCoordinate changes only what coordinate() returns; the marker does not
 * move on the map until it is removed and added again.
 */
#pragma once

#include "platform/MapAnnotation.h"

namespace platform {

// A plain marker: a coordinate with a title and subtitle.
class MapPointAnnotation : public MapAnnotation
{
public:
    MapPointAnnotation() = default;
    // Title and subtitle default to empty strings; these are the texts the map's callout shows for
    // a selected marker.
    explicit MapPointAnnotation(const Coordinate& coordinate, const QString& title = {}, const QString& subtitle = {})
        : m_coordinate(coordinate)
        , m_title(title)
        , m_subtitle(subtitle)
    {}

    Coordinate coordinate() const override { return m_coordinate; }
    QString title() const override { return m_title; }
    QString subtitle() const override { return m_subtitle; }
    void setCoordinate(const Coordinate& coordinate) { m_coordinate = coordinate; }
    void setTitle(const QString& title) { m_title = title; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

private:
    Coordinate m_coordinate;
    QString m_title;
    QString m_subtitle;
};

} // namespace platform
