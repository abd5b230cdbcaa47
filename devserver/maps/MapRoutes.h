#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "maps/GeoPoint.h"

namespace httplib {
class Server;
}

// The map services under "/map/": tiles of the demo city, keyword place search and driving routes, each
// refused without a well-formed services key (32 lower-case hex digits).
class MapRoutes
{
public:
    static constexpr const char* kPrefix = "/map/";

    static void install(httplib::Server& server);

    static bool isValidKey(const std::string& key);
    // "LAT,LON" in degrees, within range; none otherwise.
    static std::optional<GeoPoint> parsePoint(const QString& text);
    // Way points "LAT,LON|LAT,LON"; empty text gives none; none when one is malformed.
    static std::optional<std::vector<GeoPoint>> parsePoints(const QString& text);
};
