/*
 * Serves the map endpoints over HTTP: PNG tiles, paged place search and driving routes. install
 * builds one Services bundle, holding the demo city, the place catalogue, a tile renderer and
 * cache, and a router over the city's roads. Each handler lambda keeps a shared_ptr to that
 * bundle, so it lives as long as the server's routes. Every handler first checks the "key"
 * parameter and then its other parameters. The JSON handlers answer status "1" with data, or
 * status "0" with a short info code; tiles answer a bare 403 or 404 instead. Coordinates go out
 * rounded to six decimals.
 */
#include "maps/MapRoutes.h"

#include "maps/CityMap.h"
#include "maps/PlaceCatalogue.h"
#include "maps/RoadRouter.h"
#include "maps/TileCache.h"
#include "maps/TileRenderer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

#include <cmath>
#include <memory>

namespace {

// The byte bound handed to the tile cache: 48 MiB.
constexpr qint64 kTileCacheBytes = 48 * 1024 * 1024;
constexpr int kMaxKeywords = 100;
constexpr int kMaxTypes = 32;
constexpr int kMaxPage = 100000;
constexpr int kMaxSize = 50;
// This bound counts only the "via" points, so a route has at most 18 stops including "from" and
// "to".
constexpr int kMaxWayPoints = 16;

// Members are initialised in declaration order, so city is bound before renderer and router are
// built from it. city and places refer to function-local statics, which outlive this bundle. The
// router takes the network by value, so it works on its own copy.
struct Services
{
    const CityMap& city = CityMap::demo();
    const PlaceCatalogue& places = PlaceCatalogue::demo();
    TileRenderer renderer{city};
    TileCache tiles{kTileCacheBytes};
    RoadRouter router{city.network};
};

void answer(httplib::Response& response, const QJsonObject& body)
{
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

// The failure goes in the body as status "0" with an info code; this function sets no HTTP status.
void failure(httplib::Response& response, const char* info)
{
    answer(response, QJsonObject{{QStringLiteral("status"), QStringLiteral("0")},
                                 {QStringLiteral("info"), QString::fromLatin1(info)}});
}

QString param(const httplib::Request& request, const char* name)
{
    return QString::fromStdString(request.get_param_value(name));
}

// Rounds to millionths of a degree, about a tenth of a metre; for example 31.2345678 becomes
// 31.234568.
double sixDecimals(double degrees)
{
    return std::round(degrees * 1e6) / 1e6;
}

QJsonArray pathJson(const std::vector<GeoPoint>& path)
{
    QJsonArray array;
    for (const GeoPoint& p : path)
        array.append(QJsonArray{sixDecimals(p.lat), sixDecimals(p.lon)});
    return array;
}

// A whole number within [low, high], or the fallback when the parameter is absent.
std::optional<int> integerParam(const httplib::Request& request, const char* name, int fallback, int low, int high)
{
    // An absent parameter yields the fallback without any range check.
    if (!request.has_param(name))
        return fallback;
    // One to nine digits only. This refuses signs, spaces and an empty value, and keeps toInt
    // below overflow, since the largest accepted text is 999999999. "0" passes the pattern but
    // then fails a low bound of 1.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString text = param(request, name);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

void serveTile(Services& services, const httplib::Request& request, httplib::Response& response)
{
    // Unlike the JSON routes, a bad key gets a bare 403 with no body.
    if (!MapRoutes::isValidKey(request.get_param_value("key"))) {
        response.status = 403;
        return;
    }
    bool zOk = false, xOk = false, yOk = false;
    // The captures come from the route pattern (z at most 2 digits, x and y at most 7), so the
    // conversions succeed; isValidTile decides whether the numbers name a real tile.
    const int z = QString::fromStdString(request.matches[1]).toInt(&zOk);
    const qint64 x = QString::fromStdString(request.matches[2]).toLongLong(&xOk);
    const qint64 y = QString::fromStdString(request.matches[3]).toLongLong(&yOk);
    if (!zOk || !xOk || !yOk || !TileRenderer::isValidTile(z, x, y)) {
        response.status = 404;
        return;
    }
    // Every tile away from the city is the same plain one.
    const bool city = services.renderer.coversCity(z, int(x), int(y));
    // Every tile outside the city is stored under one key, so the plain tile is drawn once and
    // then reused.
    const auto key = city ? TileCache::keyOf(z, int(x), int(y)) : TileCache::keyOf(0, 0, 0);
    std::optional<QByteArray> png = services.tiles.find(key);
    // On a miss the tile is drawn and stored under the same key, so later requests skip the
    // renderer.
    if (!png) {
        png = services.renderer.png(z, int(x), int(y));
        services.tiles.insert(key, *png);
    }
    // Clients may reuse a tile for one day.
    response.set_header("Cache-Control", "max-age=86400");
    response.set_content(png->toStdString(), "image/png");
}

void servePlaceSearch(const Services& services, const httplib::Request& request, httplib::Response& response)
{
    if (!MapRoutes::isValidKey(request.get_param_value("key")))
        return failure(response, "INVALID_KEY");
    PlaceCatalogue::Query query;
    query.keywords = param(request, "keywords");
    // The city is trimmed here; the keywords are left as sent, and search trims them itself.
    query.city = param(request, "city").trimmed();
    const QString cityLimit = param(request, "citylimit");
    const auto page = integerParam(request, "page", 1, 1, kMaxPage);
    const auto size = integerParam(request, "size", 20, 1, kMaxSize);
    static const QRegularExpression typeCode(QStringLiteral("^\\d{6}$"));
    const QString types = param(request, "types");
    if (!types.isEmpty())
        query.types = types.split(QLatin1Char('|'));
    const bool typesOk = query.types.size() <= kMaxTypes &&
                         std::all_of(query.types.begin(), query.types.end(),
                                     [](const QString& code) { return typeCode.match(code).hasMatch(); });
    // Five spellings are accepted. Only "1" and "true" turn the city limit on; an empty value, "0"
    // or "false" leave it off.
    const bool limitOk = cityLimit.isEmpty() || cityLimit == QLatin1String("0") || cityLimit == QLatin1String("1") ||
                         cityLimit == QLatin1String("true") || cityLimit == QLatin1String("false");
    // The length limits count UTF-16 units of the QStrings.
    if (!page || !size || !typesOk || !limitOk || query.keywords.size() > kMaxKeywords || query.city.size() > 50)
        return failure(response, "INVALID_PARAMS");
    query.cityLimit = cityLimit == QLatin1String("1") || cityLimit == QLatin1String("true");
    query.page = *page;
    query.size = *size;

    // The results are pointers into the catalogue static and stay valid while the reply is built.
    const PlaceCatalogue::Page found = services.places.search(query);
    QJsonArray places;
    for (const PlaceCatalogue::Place* place : found.places) {
        places.append(QJsonObject{{QStringLiteral("id"), place->id},
                                  {QStringLiteral("name"), place->name},
                                  {QStringLiteral("address"), place->address},
                                  {QStringLiteral("lat"), sixDecimals(place->lat)},
                                  {QStringLiteral("lon"), sixDecimals(place->lon)},
                                  {QStringLiteral("typecode"), place->typecode},
                                  {QStringLiteral("city"), place->city},
                                  {QStringLiteral("district"), place->district}});
    }
    // total counts every match over all pages, not just those returned.
    answer(response, QJsonObject{{QStringLiteral("status"), QStringLiteral("1")},
                                 {QStringLiteral("total"), found.total},
                                 {QStringLiteral("places"), places}});
}

void serveRoute(const Services& services, const httplib::Request& request, httplib::Response& response)
{
    if (!MapRoutes::isValidKey(request.get_param_value("key")))
        return failure(response, "INVALID_KEY");
    const auto from = MapRoutes::parsePoint(param(request, "from"));
    const auto to = MapRoutes::parsePoint(param(request, "to"));
    const auto via = MapRoutes::parsePoints(param(request, "via"));
    // Every strategy gets the shortest route by length.
    const auto strategy = integerParam(request, "strategy", 0, 0, 99);
    // The count of via points is checked only after all of them parse; a single malformed one
    // already fails the request.
    if (!from || !to || !via || via->size() > size_t(kMaxWayPoints) || !strategy)
        return failure(response, "INVALID_PARAMS");

    // The stops run in order: from, then the via points as given, then to.
    std::vector<GeoPoint> stops{*from};
    stops.insert(stops.end(), via->begin(), via->end());
    stops.push_back(*to);
    // No route means a stop has no road node near enough, or some leg between snapped nodes has no
    // drivable path.
    const auto route = services.router.route(stops);
    if (!route)
        return failure(response, "NO_ROUTE");

    QJsonArray steps;
    for (const RoadRouter::Step& step : route->steps) {
        // Lengths are metres and durations seconds, each rounded to a whole number.
        steps.append(QJsonObject{{QStringLiteral("road"), step.road},
                                 {QStringLiteral("distance"), qint64(std::llround(step.distance))},
                                 {QStringLiteral("duration"), qint64(std::llround(step.duration))},
                                 {QStringLiteral("turn"), step.turn},
                                 {QStringLiteral("path"), pathJson(step.path)}});
    }
    answer(response, QJsonObject{{QStringLiteral("status"), QStringLiteral("1")},
                                 {QStringLiteral("distance"), qint64(std::llround(route->distance))},
                                 {QStringLiteral("duration"), qint64(std::llround(route->duration))},
                                 {QStringLiteral("path"), pathJson(route->path)},
                                 {QStringLiteral("steps"), steps}});
}

} // namespace

bool MapRoutes::isValidKey(const std::string& key)
{
    // Exactly 32 characters from 0–9 and a–f; for example, an upper-case "A" anywhere refuses the
    // key.
    return key.size() == 32 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<GeoPoint> MapRoutes::parsePoint(const QString& text)
{
    // Each coordinate has an optional minus, one to three integer digits and at most twelve
    // decimals. No spaces, plus signs or exponents are allowed. Three digits allow values such as
    // 999, so the range is checked afterwards: "91,0" matches the pattern but is refused.
    static const QRegularExpression form(
        QStringLiteral("^(-?\\d{1,3}(?:\\.\\d{1,12})?),(-?\\d{1,3}(?:\\.\\d{1,12})?)$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const GeoPoint point{match.captured(1).toDouble(), match.captured(2).toDouble()};
    if (std::fabs(point.lat) > 90 || std::fabs(point.lon) > 180)
        return std::nullopt;
    return point;
}

std::optional<std::vector<GeoPoint>> MapRoutes::parsePoints(const QString& text)
{
    std::vector<GeoPoint> points;
    // Empty text means no way points, which is an empty list rather than none. A trailing "|"
    // leaves an empty piece, which fails to parse.
    if (text.isEmpty())
        return points;
    for (const QString& part : text.split(QLatin1Char('|'))) {
        const auto point = parsePoint(part);
        if (!point)
            return std::nullopt;
        points.push_back(*point);
    }
    return points;
}

void MapRoutes::install(httplib::Server& server)
{
    // One bundle is shared by the three handlers.
    const auto services = std::make_shared<Services>();
    server.Get(R"(/map/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
               [services](const httplib::Request& request, httplib::Response& response) {
                   serveTile(*services, request, response);
               });
    server.Get("/map/place/search", [services](const httplib::Request& request, httplib::Response& response) {
        servePlaceSearch(*services, request, response);
    });
    server.Get("/map/route/drive", [services](const httplib::Request& request, httplib::Response& response) {
        serveRoute(*services, request, response);
    });
}
