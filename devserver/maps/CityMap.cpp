/*
 * Parses a city map from JSON text into a CityMap: a centre, a list of node positions, roads that
 * index into that list, and three lists of outlined areas. fromJson reads the parts in a fixed
 * order and stops at the first broken one, leaving a short reason in *error. readPoint and
 * readAreas do the checking of positions and outlines for it. demo reads the built-in resource on
 * its first call and keeps the result for the rest of the process.
 */
#include "maps/CityMap.h"

#include "Console.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Accepts only a [lat, lon] pair of two numbers within ±90 and ±180. The point is written before
// the range test, so after a false return *point may hold out-of-range values.
bool readPoint(const QJsonValue& value, GeoPoint* point)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        return false;
    point->lat = pair[0].toDouble();
    point->lon = pair[1].toDouble();
    return point->lat >= -90 && point->lat <= 90 && point->lon >= -180 && point->lon <= 180;
}

// Appends each outline in turn and returns false at the first bad one. Areas pushed before that
// stay in *areas, but fromJson then drops the whole map.
bool readAreas(const QJsonArray& array, std::vector<CityMap::Area>* areas)
{
    for (const QJsonValue& value : array) {
        CityMap::Area area;
        // Blocks are bare outlines; named areas are objects.
        const QJsonArray outline = value.isArray() ? value.toArray() : value[QLatin1String("polygon")].toArray();
        area.name = value[QLatin1String("name")].toString();
        for (const QJsonValue& corner : outline) {
            GeoPoint point;
            if (!readPoint(corner, &point))
                return false;
            area.outline.push_back(point);
        }
        // Fewer than three corners enclose nothing; a two-corner line, for example, fails the
        // whole map.
        if (area.outline.size() < 3)
            return false;
        areas->push_back(std::move(area));
    }
    return true;
}

} // namespace

std::optional<CityMap> CityMap::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Both text that fails to parse and a well-formed document whose top level is an array or a
    // scalar are refused here.
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    CityMap map;
    map.name = root[QLatin1String("name")].toString();
    // The centre is the only part that must be present. A missing name reads as empty, and missing
    // "nodes", "roads", "water", "parks" or "blocks" read as empty arrays.
    if (!readPoint(root[QLatin1String("centre")], &map.centre)) {
        *error = QStringLiteral("no centre");
        return std::nullopt;
    }
    for (const QJsonValue& value : root[QLatin1String("nodes")].toArray()) {
        GeoPoint point;
        if (!readPoint(value, &point)) {
            *error = QStringLiteral("a node is not a position");
            return std::nullopt;
        }
        map.network.nodes.push_back(point);
    }
    for (const QJsonValue& value : root[QLatin1String("roads")].toArray()) {
        RoadNetwork::Road road;
        road.name = value[QLatin1String("name")].toString();
        // Any class other than "main", including a missing one, makes the road a Street.
        road.roadClass = value[QLatin1String("class")].toString() == QLatin1String("main")
                             ? RoadNetwork::RoadClass::Main
                             : RoadNetwork::RoadClass::Street;
        road.oneway = value[QLatin1String("oneway")].toBool();
        road.bridge = value[QLatin1String("bridge")].toBool();
        for (const QJsonValue& node : value[QLatin1String("nodes")].toArray())
            road.nodes.push_back(node.isDouble() ? node.toInt(-1) : -1);
        map.network.roads.push_back(std::move(road));
    }
    // This runs only after every road is read, so each index is tested against the complete node
    // list.
    if (!map.network.isValid()) {
        *error = QStringLiteral("a road refers to a missing node or has fewer than two");
        return std::nullopt;
    }
    if (!readAreas(root[QLatin1String("water")].toArray(), &map.water) ||
        !readAreas(root[QLatin1String("parks")].toArray(), &map.parks) ||
        !readAreas(root[QLatin1String("blocks")].toArray(), &map.blocks)) {
        *error = QStringLiteral("an area outline is broken");
        return std::nullopt;
    }
    return map;
}

const CityMap& CityMap::demo()
{
    // A function-local static is initialised once, even under concurrent first calls, and every
    // call returns the same object. If the file opens but fails to parse, fromJson replaces the
    // "cannot open it" text with its own reason.
    static const CityMap city = [] {
        QFile file(QStringLiteral(":/devserver/citymap.json"));
        QString error = QStringLiteral("cannot open it");
        if (file.open(QIODevice::ReadOnly)) {
            if (auto map = fromJson(file.readAll(), &error))
                return std::move(*map);
        }
        Console::error(QStringLiteral("the demo city map is unusable (%1): no roads, tiles of plain land").arg(error));
        // The empty map has no nodes. A router built on it snaps no stop to a node, so every route
        // request finds nothing.
        return CityMap{};
    }();
    return city;
}
