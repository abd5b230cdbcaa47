// The map services over HTTP: tiles, place search and driving routes of the demo city, and the key.
#include "DevServerClient.h"

#include "maps/GeoPoint.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <cmath>
#include <numbers>

namespace {

// The key every request sends unless a case overrides it. The refusal cases show the tile route
// wants exactly these 32 lowercase hex characters: an upper-case copy, one character short, one
// character over and a non-hex letter all get 403.
const std::string kKey = "0123456789abcdef0123456789abcdef";

// The z/x/y of the tile holding a position.
std::string tileAt(int z, double lat, double lon)
{
    // Standard Web Mercator tile numbering: n = 2^z tiles per side, x is the longitude's share of
    // 360 degrees, and y is the projected latitude; int() truncates both. For z = 16 at (30.2741,
    // 120.1551), n = 65536, x = int(0.833764 * 65536) = 54641 and y = int(0.411696 * 65536) =
    // 26980, giving "16/54641/26980".
    const double n = std::ldexp(1.0, z);
    const double rad = lat * std::numbers::pi / 180.0;
    const int x = int((lon + 180.0) / 360.0 * n);
    // y counts down from the top edge, so northern latitudes give y below n/2.
    const int y = int((1.0 - std::asinh(std::tan(rad)) / std::numbers::pi) / 2.0 * n);
    return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
}

// Builds the query string for search() and drive(). Each value is percent-encoded before it is
// added, so the Chinese keywords, the '|' separated type and way-point lists and the ',' inside
// positions go out as %XX escapes. FullyEncoded keeps those escapes in the output text.
std::string query(const QList<std::pair<QString, QString>>& items)
{
    QUrlQuery q;
    for (const auto& [name, value] : items)
        q.addQueryItem(name, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return q.toString(QUrl::FullyEncoded).toStdString();
}

// Counts distinct pixel values on every second row and column, a quarter of the pixels. That is
// enough to tell a drawn city tile (more than 20 colours) from plain land (exactly 1).
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

// Fixture helpers that send map requests through the DevServerTest client. tile() returns the raw
// result so tests can check status, headers and PNG bytes; search() and drive() return the parsed
// JSON answer.
class MapRoutesTest : public DevServerTest
{
protected:
    httplib::Result tile(const std::string& zxy, const std::string& key = kKey)
    {
        // An empty key leaves out the whole query string, so the "" case below tests a missing
        // key, not an empty one.
        return client->Get("/map/tiles/" + zxy + ".png" + (key.empty() ? "" : "?key=" + key));
    }
    QJsonObject search(const QList<std::pair<QString, QString>>& items)
    {
        return parse(client->Get("/map/place/search?" + query(items)));
    }
    QJsonObject drive(const QList<std::pair<QString, QString>>& items)
    {
        return parse(client->Get("/map/route/drive?" + query(items)));
    }
    // The exact parameters the search screen sends: the demo city, a fixed '|' list of type codes,
    // 20 places per page, results kept inside the city and the full set of fields.
    static QList<std::pair<QString, QString>> screenSearch(const QString& keywords, int page)
    {
        return {{"key", QString::fromStdString(kKey)},
                {"keywords", keywords},
                {"city", QStringLiteral("澄岚市")},
                {"types", "050000|060000|070000|080000|090000|100000|110000|120000|130000|140000|150000|160000|"
                          "170000"},
                {"page", QString::number(page)},
                {"size", "20"},
                {"citylimit", "1"},
                {"extensions", "all"}};
    }
};

} // namespace

TEST_F(MapRoutesTest, TilesOfTheCityAndPlainLandElsewhere)
{
    // The zoom-16 tile holding the city point must be a 256 by 256 PNG with real drawing on it.
    const auto city = tile(tileAt(16, 30.2741, 120.1551));
    ASSERT_TRUE(city);
    EXPECT_EQ(city->status, 200);
    EXPECT_EQ(city->get_header_value("Content-Type"), "image/png");
    const QImage streets = QImage::fromData(QByteArray::fromStdString(city->body), "PNG");
    ASSERT_EQ(streets.size(), QSize(256, 256));
    EXPECT_GT(distinctColours(streets), 20); // roads, blocks, a park and names

    // The second time it comes from the cache, byte for byte.
    const auto again = tile(tileAt(16, 30.2741, 120.1551));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, city->body);

    // Three tiles away from the city: the top-left corner tile at zoom 3, a zoom-16 tile to the
    // north-east and a zoom-19 tile to the south-west. Each must still come back as a 256 by 256
    // PNG, but of a single colour.
    for (const std::string& zxy : {std::string("3/0/0"), tileAt(16, 31.5, 121.0), tileAt(19, 29.0, 118.0)}) {
        SCOPED_TRACE(zxy);
        const auto far = tile(zxy);
        ASSERT_TRUE(far);
        EXPECT_EQ(far->status, 200);
        const QImage land = QImage::fromData(QByteArray::fromStdString(far->body), "PNG");
        ASSERT_EQ(land.size(), QSize(256, 256));
        EXPECT_EQ(distinctColours(land), 1);
    }
}

TEST_F(MapRoutesTest, TilesRefusedOrMissing)
{
    const std::string inCity = tileAt(16, 30.2741, 120.1551);
    struct Case
    {
        std::string zxy;
        std::string key;
        int status;
    };
    // Key problems answer 403 and unserved coordinates answer 404, both with an empty body. The
    // 404 cases cover zooms 2 and 20 (3 and 19 are served elsewhere in these tests), x or y equal
    // to 2^z at zoom 3, a negative or non-numeric x, a path with only two numbers, and a zoom too
    // large for an int.
    const Case cases[] = {
        {inCity, "", 403},
        {inCity, "0123456789ABCDEF0123456789ABCDEF", 403},
        {inCity, "0123456789abcdef0123456789abcde", 403},
        {inCity, "0123456789abcdef0123456789abcdeg", 403},
        {inCity, kKey + "0", 403},
        {"2/1/1", kKey, 404},
        {"20/0/0", kKey, 404},
        {"3/8/0", kKey, 404},
        {"3/0/8", kKey, 404},
        {"16/-1/0", kKey, 404},
        {"16/a/0", kKey, 404},
        {"16/54641", kKey, 404},
        {"99999999999/0/0", kKey, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zxy + " key " + c.key);
        const auto result = tile(c.zxy, c.key);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_TRUE(result->body.empty()) << result->body;
    }
    // 3/7/7 is the last tile inside zoom 3. Together with the refused 3/8/0 and 3/0/8, this puts
    // the bound exactly at 2^z.
    const auto top = tile("3/7/7");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->status, 200);
}

TEST_F(MapRoutesTest, SearchAsTheSearchScreenAsks)
{
    // The screen's own search for "医院" (hospital). The total must exceed one page of 20, so a
    // second page is needed.
    const QJsonObject first = search(screenSearch(QStringLiteral("医院"), 1));
    ASSERT_EQ(first.value("status").toString(), QStringLiteral("1")) << QJsonDocument(first).toJson().toStdString();
    const int total = first.value("total").toInt();
    ASSERT_GT(total, 20);
    const QJsonArray page1 = first.value("places").toArray();
    ASSERT_EQ(page1.size(), 20);
    const QJsonObject place = page1.first().toObject();
    // Every field the screen shows must be filled in on a place.
    for (const char* text : {"id", "name", "address", "typecode", "city", "district"})
        EXPECT_FALSE(place.value(text).toString().isEmpty()) << text;
    // The first place must lie within 0.05 degrees of the city point in each direction.
    EXPECT_NEAR(place.value("lat").toDouble(), 30.27, 0.05);
    EXPECT_NEAR(place.value("lon").toDouble(), 120.155, 0.05);

    const QJsonArray page2 = search(screenSearch(QStringLiteral("医院"), 2)).value("places").toArray();
    // The two pages hold every match, so with 20 per page the total is between 21 and 40. The id
    // set below then proves that no place appears on both pages.
    EXPECT_EQ(page1.size() + page2.size(), total);
    QSet<QString> ids;
    for (const QJsonArray& page : {page1, page2}) {
        for (const QJsonValue& p : page) {
            // A match may come from the address as well as the name.
            EXPECT_TRUE(p["name"].toString().contains(QStringLiteral("医院")) ||
                        p["address"].toString().contains(QStringLiteral("医院")));
            // citylimit 1 keeps every place inside the asked city.
            EXPECT_EQ(p["city"].toString(), QStringLiteral("澄岚市"));
            ids.insert(p["id"].toString());
        }
    }
    EXPECT_EQ(ids.size(), total);

    // A page past the end is not an error: it keeps the total and returns no places.
    const QJsonObject past = search(screenSearch(QStringLiteral("医院"), 3));
    EXPECT_EQ(past.value("total").toInt(), total);
    EXPECT_TRUE(past.value("places").toArray().isEmpty());

    // Empty keywords with types: every place of those types; the neighbouring city counts without a limit.
    const QJsonObject parks = search({{"key", QString::fromStdString(kKey)}, {"types", "110000"}, {"size", "50"}});
    EXPECT_GT(parks.value("total").toInt(), 5);
    for (const QJsonValue& p : parks.value("places").toArray())
        EXPECT_TRUE(p["typecode"].toString().startsWith(QStringLiteral("11")));
}

TEST_F(MapRoutesTest, SearchRefusals)
{
    const QString key = QString::fromStdString(kKey);
    // 101 characters, refused below as too long.
    const QString longText(101, QChar(u'医'));
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> query;
        const char* info;
    };
    // Each refusal is the whole answer object, status "0" and the info code with no other field.
    // The cases show the rules: a full 32-character key, a numeric page from 1, a size from 1 to
    // 50, full-length '|' type codes, citylimit as a digit rather than a word, and keywords under
    // 101 characters.
    const Case cases[] = {
        {"no key", {{"keywords", "医院"}}, "INVALID_KEY"},
        {"short key", {{"key", key.left(31)}, {"keywords", "医院"}}, "INVALID_KEY"},
        {"page 0", {{"key", key}, {"keywords", "医院"}, {"page", "0"}}, "INVALID_PARAMS"},
        {"page not a number", {{"key", key}, {"keywords", "医院"}, {"page", "1x"}}, "INVALID_PARAMS"},
        {"size 51", {{"key", key}, {"keywords", "医院"}, {"size", "51"}}, "INVALID_PARAMS"},
        {"size 0", {{"key", key}, {"keywords", "医院"}, {"size", "0"}}, "INVALID_PARAMS"},
        {"short type", {{"key", key}, {"keywords", "医院"}, {"types", "090000|09"}}, "INVALID_PARAMS"},
        {"city limit word", {{"key", key}, {"keywords", "医院"}, {"citylimit", "yes"}}, "INVALID_PARAMS"},
        {"keywords too long", {{"key", key}, {"keywords", longText}}, "INVALID_PARAMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject answer = search(c.query);
        EXPECT_EQ(answer, QJsonObject({{"status", "0"}, {"info", c.info}}));
    }
}

TEST_F(MapRoutesTest, DrivingRouteAcrossTheCity)
{
    // South-west to north-east: over the river and through the centre.
    const QJsonObject route = drive({{"key", QString::fromStdString(kKey)},
                                     {"from", "30.252000,120.130000"},
                                     {"to", "30.296000,120.181000"},
                                     {"strategy", "0"}});
    ASSERT_EQ(route.value("status").toString(), QStringLiteral("1")) << QJsonDocument(route).toJson().toStdString();
    // The straight-line length bounds the driven one. The two points are about 4.9 km apart
    // north-south and 4.9 km east-west, so roughly 7 km apart.
    const double straight = GeoPoint::distance({30.252, 120.130}, {30.296, 120.181});
    const int distance = route.value("distance").toInt();
    EXPECT_GE(distance, straight - 300); // snapping may save a little at either end
    EXPECT_LE(distance, straight * 1.5);
    // A duration above distance/12 means an average below 12 m/s, which is 43.2 km/h. For a 7000 m
    // route, that is more than 583 s.
    EXPECT_GT(route.value("duration").toInt(), distance / 12); // no faster than 43 km/h

    // Path points are [lat, lon] arrays. The first and last points must lie within 200 m of the
    // asked ends, where the route is snapped to roads.
    const QJsonArray path = route.value("path").toArray();
    ASSERT_GT(path.size(), 50);
    EXPECT_LT(GeoPoint::distance({30.252, 120.130}, {path.first()[0].toDouble(), path.first()[1].toDouble()}), 200);
    EXPECT_LT(GeoPoint::distance({30.296, 120.181}, {path.last()[0].toDouble(), path.last()[1].toDouble()}), 200);

    // The steps open with "start" and close with "arrive", whose distance is 0.
    const QJsonArray steps = route.value("steps").toArray();
    ASSERT_GE(steps.size(), 3);
    EXPECT_EQ(steps.first()["turn"].toString(), QStringLiteral("start"));
    EXPECT_EQ(steps.last()["turn"].toString(), QStringLiteral("arrive"));
    EXPECT_EQ(steps.last()["distance"].toInt(), 0);
    const QSet<QString> turns{"straight", "left", "right", "slight-left", "slight-right", "u-turn"};
    int sum = 0;
    bool bridge = false;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QJsonObject step = steps[i].toObject();
        EXPECT_FALSE(step["road"].toString().isEmpty());
        // Only the inner steps are checked for a turn word and for continuity. Each inner step's
        // path must begin at the exact point where the previous step's path ended, so the steps
        // join into one line.
        if (i > 0 && i + 1 < steps.size()) {
            EXPECT_TRUE(turns.contains(step["turn"].toString())) << step["turn"].toString().toStdString();
            EXPECT_EQ(step["path"].toArray().first(), steps[i - 1]["path"].toArray().last());
        }
        // "桥" in a road name marks a bridge, which a route over the river must use.
        bridge = bridge || step["road"].toString().contains(QStringLiteral("桥"));
        sum += step["distance"].toInt();
    }
    EXPECT_TRUE(bridge);
    // The sum of the step distances may differ from the route distance by up to one metre per
    // step.
    EXPECT_NEAR(sum, distance, steps.size());
}

TEST_F(MapRoutesTest, RouteRefusals)
{
    const QString key = QString::fromStdString(kKey);
    const QString from = QStringLiteral("30.274100,120.155100");
    const QString to = QStringLiteral("30.268000,120.149000");
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> query;
        const char* info;
    };
    // Positions are "lat,lon" text, and way points are '|' separated positions. Malformed or
    // out-of-range input gets INVALID_PARAMS. Well-formed positions with no road near them, at an
    // end or as a way point, get NO_ROUTE.
    const Case cases[] = {
        {"no key", {{"from", from}, {"to", to}}, "INVALID_KEY"},
        {"no start", {{"key", key}, {"to", to}}, "INVALID_PARAMS"},
        {"start not a position", {{"key", key}, {"from", "30.27"}, {"to", to}}, "INVALID_PARAMS"},
        {"latitude out of range", {{"key", key}, {"from", "91.000000,120.155100"}, {"to", to}}, "INVALID_PARAMS"},
        {"words", {{"key", key}, {"from", "north,east"}, {"to", to}}, "INVALID_PARAMS"},
        {"broken way point", {{"key", key}, {"from", from}, {"to", to}, {"via", "30.27,120.15|x"}}, "INVALID_PARAMS"},
        {"strategy not a number", {{"key", key}, {"from", from}, {"to", to}, {"strategy", "fast"}}, "INVALID_PARAMS"},
        // An app without a position fix asks from 0, 0: no road there.
        {"off the map", {{"key", key}, {"from", "0.000000,0.000000"}, {"to", to}}, "NO_ROUTE"},
        {"way point off the map",
         {{"key", key}, {"from", from}, {"to", to}, {"via", "31.000000,121.000000"}},
         "NO_ROUTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drive(c.query), QJsonObject({{"status", "0"}, {"info", c.info}}));
    }
    // A way point the route passes through.
    const QJsonObject via = drive({{"key", key}, {"from", from}, {"to", to}, {"via", "30.280000,120.150000"}});
    EXPECT_EQ(via.value("status").toString(), QStringLiteral("1"));
    EXPECT_GT(via.value("distance").toInt(),
              drive({{"key", key}, {"from", from}, {"to", to}}).value("distance").toInt());
}
