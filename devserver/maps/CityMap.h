#pragma once

#include "maps/GeoPoint.h"
#include "maps/RoadNetwork.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The demo city's street map, as drawn by devserver/tools/make_citymap.py into data/citymap.json (built
// into the server): the road network, and the areas drawn under it.
struct CityMap
{
    struct Area
    {
        QString name; // empty for the blocks
        std::vector<GeoPoint> outline;
    };

    QString name;
    GeoPoint centre;
    RoadNetwork network;
    std::vector<Area> water;
    std::vector<Area> parks;
    std::vector<Area> blocks;

    // None, with the reason, when the text is not a city map of this form.
    static std::optional<CityMap> fromJson(const QByteArray& json, QString* error);

    // The built-in demo city, read once; an empty map (logged) if it cannot be read.
    static const CityMap& demo();
};
