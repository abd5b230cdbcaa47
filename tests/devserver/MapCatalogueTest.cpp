// The demo city's data as built into the server, the place search over it, and the tile cache.
#include "maps/CityMap.h"
#include "maps/PlaceCatalogue.h"
#include "maps/TileCache.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Thirteen top-level type codes, each ending in "0000". The first test checks that every one of
// them is the kind of at least one demo place, and the search tests send them as a whole-screen
// type filter.
const QStringList kScreenTypes =
    QStringLiteral("050000|060000|070000|080000|090000|100000|110000|120000|130000|140000|150000|"
                   "160000|170000")
        .split(QLatin1Char('|'));

// Keeps the ids in the order the search returned its places, so tests can compare rankings and
// check that two pages share no place.
QStringList ids(const PlaceCatalogue::Page& page)
{
    QStringList out;
    for (const auto* place : page.places)
        out.append(place->id);
    return out;
}

} // namespace

// The demo city must have more than 50 roads, at least 300 places and unique place ids. Each of
// the screen's top-level kinds must appear, and every place in the city itself must lie within
// 4300 m of the centre.
TEST(MapCatalogue, DemoDataIsWholeAndInsideTheCity)
{
    const CityMap& city = CityMap::demo();
    EXPECT_EQ(city.name, QStringLiteral("澄岚市"));
    EXPECT_GT(city.network.roads.size(), 50u);
    EXPECT_FALSE(city.water.empty());
    EXPECT_FALSE(city.parks.empty());
    EXPECT_FALSE(city.blocks.empty());

    const auto& places = PlaceCatalogue::demo().places();
    EXPECT_GE(places.size(), 300u);
    QSet<QString> seen;
    QSet<QString> kinds;
    for (const auto& place : places) {
        // The check runs before the insert, so a repeated id fails on its second appearance.
        EXPECT_FALSE(seen.contains(place.id)) << place.id.toStdString();
        seen.insert(place.id);
        // Turns a full code into its level code, for example "090100" becomes "09" plus "0000",
        // which is "090000".
        kinds.insert(place.typecode.left(2) + QStringLiteral("0000"));
        // Only places in this city are held to the distance bound; places of other cities are
        // skipped.
        if (place.city == QStringLiteral("澄岚市")) { // within the map, about 3 km around the centre
            EXPECT_LT(GeoPoint::distance({place.lat, place.lon}, city.centre), 4300) << place.name.toStdString();
        }
    }
    for (const QString& type : kScreenTypes)
        EXPECT_TRUE(kinds.contains(type)) << type.toStdString();
}

TEST(MapCatalogue, KeywordsTypesCityAndPages)
{
    const PlaceCatalogue& catalogue = PlaceCatalogue::demo();
    PlaceCatalogue::Query query;
    query.keywords = QStringLiteral("医院");
    query.city = QStringLiteral("澄岚市");
    query.cityLimit = true;
    query.types = kScreenTypes;

    // A full first page has 20 places. For the second page to hold exactly total − 20 places, the
    // total must lie between 21 and 40.
    const auto first = catalogue.search(query);
    ASSERT_GT(first.total, 20); // more than one page of hospitals
    ASSERT_EQ(first.places.size(), 20u);
    query.page = 2;
    const auto second = catalogue.search(query);
    EXPECT_EQ(second.total, first.total);
    EXPECT_EQ(int(second.places.size()), first.total - 20);
    const QStringList firstIds = ids(first);
    const QSet<QString> all(firstIds.begin(), firstIds.end());
    for (const QString& id : ids(second))
        EXPECT_FALSE(all.contains(id));
    for (const auto* place : first.places) {
        EXPECT_TRUE(place->name.contains(query.keywords) || place->address.contains(query.keywords));
        EXPECT_EQ(place->city, QStringLiteral("澄岚市"));
    }
    // A page beyond the end still reports the full total; only its place list is empty.
    query.page = 99; // past the last page: nothing, the same total
    EXPECT_TRUE(catalogue.search(query).places.empty());
    EXPECT_EQ(catalogue.search(query).total, first.total);

    // Each case names a test that every returned place must pass. When none is set, the case
    // expects a total of 0, and its test is null and never called.
    struct Case
    {
        const char* name;
        QString keywords;
        QString city;
        bool limit;
        QStringList types;
        std::function<bool(const PlaceCatalogue::Place&)> each;
        bool none = false;
    };
    const auto inCity = [](const QString& city) {
        return [city](const PlaceCatalogue::Place& p) { return p.city == city; };
    };
    // A level code such as "090000" takes every typecode starting "09", while a full code takes
    // only itself. A city name given without its "市" suffix, such as "临江", still limits results to
    // "临江市".
    const Case cases[] = {
        {"a level's code takes its sub-types",
         QString(),
         QString(),
         false,
         {QStringLiteral("090000")},
         [](const auto& p) { return p.typecode.startsWith(QStringLiteral("09")); }},
        {"a full code only itself",
         QString(),
         QString(),
         false,
         {QStringLiteral("090100")},
         [](const auto& p) { return p.typecode == QStringLiteral("090100"); }},
        {"several codes",
         QString(),
         QString(),
         false,
         {QStringLiteral("100000"), QStringLiteral("150300")},
         [](const auto& p) {
             return p.typecode.startsWith(QStringLiteral("10")) || p.typecode == QStringLiteral("150300");
         }},
        {"city limit",
         QStringLiteral("人民医院"),
         QStringLiteral("澄岚市"),
         true,
         {},
         inCity(QStringLiteral("澄岚市"))},
        {"city without its suffix",
         QStringLiteral("医院"),
         QStringLiteral("临江"),
         true,
         {},
         inCity(QStringLiteral("临江市"))},
        {"types the screen does not send", QStringLiteral("厕所"), QStringLiteral("澄岚市"), true, kScreenTypes,
         nullptr, true},
        {"keyword in the address only",
         QStringLiteral("健康路1号"),
         QString(),
         false,
         {},
         [](const auto& p) { return p.address.contains(QStringLiteral("健康路1号")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCatalogue::Query q;
        q.keywords = c.keywords;
        q.city = c.city;
        q.cityLimit = c.limit;
        q.types = c.types;
        // A page size of 50 lets one page show more matches to the per-place test.
        q.size = 50;
        const auto page = catalogue.search(q);
        if (c.none) {
            EXPECT_EQ(page.total, 0);
            continue;
        }
        EXPECT_GT(page.total, 0);
        for (const auto* place : page.places)
            EXPECT_TRUE(c.each(*place)) << place->name.toStdString() << ' ' << place->typecode.toStdString();
    }

    // Without the city limit, the neighbouring city's hospital is found too; with it, not.
    PlaceCatalogue::Query wide;
    wide.keywords = QStringLiteral("人民医院");
    wide.city = QStringLiteral("澄岚市");
    wide.size = 50;
    const auto everywhere = catalogue.search(wide);
    wide.cityLimit = true;
    // Lifting the city limit must add exactly one match for "人民医院", found in another city.
    EXPECT_EQ(everywhere.total, catalogue.search(wide).total + 1);
}

TEST(MapCatalogue, NameMatchesComeFirst)
{
    // P2 matches "医院" by name and P1 only by address, and P2 must come first. " abc " finds "ABC
    // Hotel", so spaces around the keyword and letter case make no difference to the match.
    const auto json = QByteArray(R"([
        {"id":"P1","name":"东站","address":"医院路1号","lat":30,"lon":120,"typecode":"150100","city":"澄岚市"},
        {"id":"P2","name":"第一医院","address":"北路2号","lat":30,"lon":120,"typecode":"090100","city":"澄岚市"},
        {"id":"P3","name":"ABC Hotel","address":"北路3号","lat":30,"lon":120,"typecode":"100100","city":"澄岚市"}])");
    QString error;
    const auto catalogue = PlaceCatalogue::fromJson(json, &error);
    ASSERT_TRUE(catalogue) << error.toStdString();
    PlaceCatalogue::Query query;
    query.keywords = QStringLiteral("医院");
    EXPECT_EQ(ids(catalogue->search(query)), QStringList({QStringLiteral("P2"), QStringLiteral("P1")}));
    query.keywords = QStringLiteral(" abc ");
    EXPECT_EQ(ids(catalogue->search(query)), QStringList({QStringLiteral("P3")}));

    // Both a bare entry without address, coordinates or city and a top-level object instead of an
    // array must be refused.
    EXPECT_FALSE(PlaceCatalogue::fromJson(R"([{"id":"P1","name":"x","typecode":"09"}])", &error));
    EXPECT_FALSE(PlaceCatalogue::fromJson("{}", &error));
}

TEST(MapCatalogue, TileCacheDropsTheLeastRecentlyUsed)
{
    // The bound is 30 bytes. Three 10-byte tiles fill it exactly. The find makes (16, 1, 1) the
    // most recent, so the fourth insert, which reaches 40 bytes, drops (16, 1, 2) and leaves 30.
    TileCache cache(30);
    const QByteArray ten(10, 'x');
    cache.insert(TileCache::keyOf(16, 1, 1), ten);
    cache.insert(TileCache::keyOf(16, 1, 2), ten);
    cache.insert(TileCache::keyOf(16, 2, 1), ten);
    EXPECT_TRUE(cache.find(TileCache::keyOf(16, 1, 1))); // now the most recent
    cache.insert(TileCache::keyOf(17, 1, 1), ten);       // over the bound: (16, 1, 2) goes
    EXPECT_FALSE(cache.find(TileCache::keyOf(16, 1, 2)));
    EXPECT_TRUE(cache.find(TileCache::keyOf(16, 1, 1)));
    EXPECT_TRUE(cache.find(TileCache::keyOf(17, 1, 1)));
    EXPECT_EQ(cache.bytes(), 30);
    // Replacing a 10-byte tile with 5 bytes brings the total from 30 to 25.
    cache.insert(TileCache::keyOf(17, 1, 1), QByteArray(5, 'y')); // replaced, not counted twice
    EXPECT_EQ(cache.bytes(), 25);
    cache.insert(TileCache::keyOf(18, 1, 1), QByteArray(31, 'z')); // larger than the whole cache: not kept
    EXPECT_FALSE(cache.find(TileCache::keyOf(18, 1, 1)));
    EXPECT_EQ(cache.count(), 3u);
    // Swapping x and y must give a different key, even at zoom 19 with the largest index there,
    // 2^19 − 1.
    EXPECT_NE(TileCache::keyOf(3, 0, 1), TileCache::keyOf(3, 1, 0));
    EXPECT_NE(TileCache::keyOf(19, 524287, 0), TileCache::keyOf(19, 0, 524287));
}
