/*
 * Checks the tile cache and map key against a scripted server that, unless a test says otherwise,
 * answers every tile with one green PNG. Each map is 320 by 568, centred on kCentre at zoom 16.1,
 * and settle repaints it until its tiles are in. The tests cover request paths, keys and headers,
 * reuse from the disk folder, and refetching a file that does not decode. They also cover
 * age-ordered trimming of the disk folder, failed writes, failed or unanswered tiles, and the
 * key's format and place in tile addresses.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

#include "MapTestSupport.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/MapServices.h"
#include "platform/MapTileCache.h"
#include "support/FakeLocationService.h"
#include "support/FullDisk.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::Config;
using platform::Coordinate;
using platform::GeoMath;
using platform::MapServices;
using platform::MapTileCache;
using platform::MapView;
using platform::TileKey;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

const Coordinate kCentre{30.2741, 120.1551};
const QColor kTileColour(90, 160, 90);
// This is the map's bare background, so a centre pixel of this colour means the middle tile has
// not been drawn.
const QColor kLand(0xf2, 0xef, 0xe9);

class MapTilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so every map built afterwards asks this test's server.
        Config::shared().setMapTiles(server.url() + QStringLiteral("/map/tiles/{z}/{x}/{y}.png"));
        server.setDefaultAnswer(ScriptedAnswer::bytes(maptest::plainTile(kTileColour), "image/png"));
    }

    std::unique_ptr<MapView> makeMap()
    {
        auto map = std::make_unique<MapView>(QRect(0, 0, 320, 568));
        map->setShowsScale(false);
        map->setShowsCompass(false);
        map->setCenterCoordinate(kCentre);
        map->setZoomLevel(16.1f);
        return map;
    }

    // Paints until every tile in sight is at hand (or no more will come).
    static QImage settle(MapView& map)
    {
        // (160, 284) is the centre of the 320 by 568 view, so the loop waits for the middle tile
        // as well as for no fetch in flight. EXPECT rather than ASSERT lets a 3-second timeout
        // still hand back a picture.
        QImage picture = map.grab().toImage();
        EXPECT_TRUE(waitUntil(
            [&] {
                picture = map.grab().toImage();
                return map.tiles().fetchesUnderWay() == 0 && picture.pixelColor(160, 284) != kLand;
            },
            3000));
        testsupport::spin(30);
        return map.grab().toImage();
    }

    // Requests go out at zoom 16 for this 16.1 view, as the path pattern below checks, so this key
    // names the centre tile's request path and file.
    TileKey centreTile() const { return GeoMath::tileAt(GeoMath::mapPointForCoordinate(kCentre), 16); }

    ScriptedServer server;
};

} // namespace

TEST_F(MapTilesTest, TilesComeWithTheKeyAndAreKeptOnDiskForTheNextMap)
{
    // The login token kept for the application server never goes to the map host.
    platform::HttpClient::shared().setHeader("X-Token", "code=1;token=secret");
    auto map = makeMap();
    const QImage picture = settle(*map);
    EXPECT_EQ(picture.pixelColor(160, 284), kTileColour);
    EXPECT_EQ(picture.pixelColor(2, 2), kTileColour); // corners too: every tile in sight
    EXPECT_EQ(picture.pixelColor(317, 565), kTileColour);

    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_LE(requests.size(), 12u); // 320x568 at 16.1 covers at most 3x4 tiles
    static const QRegularExpression path(QStringLiteral("^/map/tiles/16/\\d+/\\d+\\.png$"));
    for (const auto& request : requests) {
        EXPECT_TRUE(path.match(QString::fromLatin1(request.path)).hasMatch()) << request.path.constData();
        // The query must hold exactly one item, the default key. Header names are compared in
        // lower case, so the token header is caught in any spelling.
        EXPECT_EQ(request.query, "key=" + Config::defaultMapKey().toLatin1());
        for (const auto& header : request.headers)
            EXPECT_NE(header.first.toLower(), QByteArray("x-token"));
    }
    const TileKey middle = centreTile();
    EXPECT_TRUE(QFileInfo::exists(MapTileCache::filePath(middle)));

    // A new map (an empty memory) paints from the disk without asking again.
    map.reset();
    // Only requests from here on count, so zero below means the second map read every tile from
    // disk.
    server.clearRequests();
    auto again = makeMap();
    EXPECT_EQ(settle(*again).pixelColor(160, 284), kTileColour);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(MapTilesTest, BrokenTileFileIsFetchedAgain)
{
    const QString file = MapTileCache::filePath(centreTile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file begins like a PNG but is cut short, so it exists at the tile's path yet cannot be
    // decoded.
    broken.write("\x89PNG\r\n cut short");
    broken.close();

    auto map = makeMap();
    EXPECT_EQ(settle(*map).pixelColor(160, 284), kTileColour);
    const TileKey middle = centreTile();
    bool asked = false;
    // This looks for a request for exactly the centre tile's path, which shows the unreadable file
    // was not taken as a hit.
    for (const auto& request : server.requests())
        asked |= request.path == QStringLiteral("/map/tiles/16/%1/%2.png").arg(middle.x).arg(middle.y).toLatin1();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QImage(file).isNull()); // replaced by the good tile
}

TEST_F(MapTilesTest, TheDiskCacheIsBoundedAndTheOldestTilesGoFirst)
{
    // Five tiles of 10,000 bytes kept earlier (of another address), a day apart, the first the oldest.
    const QString earlier = MapTileCache::diskFolder() + QStringLiteral("/other/16/1");
    ASSERT_TRUE(QDir().mkpath(earlier));
    QStringList old;
    // Modification times run from ten days ago for file 0 to six days ago for file 4, so the files
    // age in index order.
    for (int i = 0; i < 5; ++i) {
        old.append(QStringLiteral("%1/%2.png").arg(earlier).arg(i));
        QFile file(old.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10000, 'x'));
        ASSERT_TRUE(file.flush());
        file.setFileTime(QDateTime::currentDateTime().addDays(i - 10), QFileDevice::FileModificationTime);
    }

    // Past the limit of 40,000 bytes, the oldest go until three quarters of it are left.
    MapTileCache cache;
    // Trace: 50,000 bytes plus the new small tile exceed 40,000, so files go oldest first until no
    // more than 30,000 remain. After files 0 and 1 go, 30,000 plus the tile is still too much, so
    // file 2 goes as well, and files 3 and 4 stay.
    cache.setDiskLimit(40000);
    // Counting tileReady is how these tests know the single wanted tile has been handled.
    QSignalSpy ready(&cache, &MapTileCache::tileReady);
    cache.want({centreTile()});
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(MapTileCache::filePath(centreTile())));
    QStringList kept;
    for (const QString& path : old)
        kept.append(QFileInfo::exists(path) ? QStringLiteral("kept") : QStringLiteral("gone"));
    EXPECT_EQ(kept, (QStringList{"gone", "gone", "gone", "kept", "kept"}));
}

TEST_F(MapTilesTest, ATileThatCannotBeWrittenLeavesNoEmptyFile)
{
    MapTileCache cache;
    QSignalSpy ready(&cache, &MapTileCache::tileReady);
    {
        // The FullDisk helper lives only for this block, which covers the fetch and its write. It
        // is gone before the checks run.
        testsupport::FullDisk full;
        cache.want({centreTile()});
        ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }));
    }
    EXPECT_FALSE(cache.image(centreTile()).isNull()) << "shown all the same";
    EXPECT_FALSE(QFileInfo::exists(MapTileCache::filePath(centreTile())));
}

TEST_F(MapTilesTest, MissingTilesLeaveAPlainBackgroundAndAreNotStored)
{
    // Each tile in sight is asked for once: the answered ones all fail, the unanswered ones fill the fetches
    // and wait for their answers.
    const struct
    {
        const char* name;
        ScriptedAnswer answer;
        int underWay; // fetches once every tile in sight has been asked for
    } rows[] = {
        {"refused key", ScriptedAnswer::bytes(QByteArray(), "image/png", 403), 0},
        {"not a picture", ScriptedAnswer::bytes("<html>busy</html>", "text/html"), 0},
        {"no answer", ScriptedAnswer::never(), MapTileCache::maxFetches},
    };
    // Each row gets a new map and a cleared request log. Failed answers should leave nothing in
    // flight, while a server that never answers keeps all maxFetches slots busy.
    for (const auto& row : rows) {
        server.setDefaultAnswer(row.answer);
        server.clearRequests();
        auto map = makeMap();
        ASSERT_TRUE(waitUntil([&] {
            map->grab();
            // In the unanswered case, the second count check makes sure the busy fetches really
            // reached the server.
            return server.requestCount() > 0 && map->tiles().fetchesUnderWay() == row.underWay &&
                   server.requestCount() >= row.underWay;
        })) << row.name;
        const int asked = server.requestCount();
        const QImage picture = map->grab().toImage();
        EXPECT_EQ(picture.pixelColor(160, 284), kLand) << row.name;
        EXPECT_FALSE(QFileInfo::exists(MapTileCache::filePath(centreTile()))) << row.name;
        // Repainting does not hammer the server with the tiles that just failed.
        for (int i = 0; i < 5; ++i)
            map->grab();
        // The count was taken before these repaints, so an unchanged count means failed tiles are
        // not asked for again on each paint and unanswered ones are not asked twice.
        testsupport::spin(50);
        EXPECT_EQ(server.requestCount(), asked) << row.name;
    }
}

TEST(MapServices, KeyIsCheckedAndSentWithEveryRequest)
{
    const struct
    {
        const char* key;
        bool valid;
    } rows[] = {
        {"0123456789abcdef0123456789abcdef", true},  {"0123456789ABCDEF0123456789ABCDEF", false},
        {"0123456789abcdef0123456789abcde", false},  {"0123456789abcdef0123456789abcdef0", false},
        {"0123456789abcdeg0123456789abcdef", false}, {"", false},
    };
    // Only the first row passes. The same 32 characters in upper case, one character short, one
    // character long, a 'g', or nothing are all refused.
    for (const auto& row : rows)
        EXPECT_EQ(MapServices::isValidKey(QString::fromLatin1(row.key)), row.valid) << row.key;

    EXPECT_EQ(MapServices::apiKey(), Config::defaultMapKey());
    Config::shared().setMapTiles(QStringLiteral("http://127.0.0.1:9/t/{z}/{x}/{y}.png?style=day"));
    MapServices::setApiKey(QStringLiteral("ffffffffffffffffffffffffffffffff"));
    // The template's own query item stays first, and the key is appended after it.
    EXPECT_EQ(
        MapServices::tileUrl({17, 109283, 53961}).toString(),
        QStringLiteral("http://127.0.0.1:9/t/17/109283/53961.png?style=day&key=ffffffffffffffffffffffffffffffff"));
    // A key with query characters cannot add items of its own.
    MapServices::setApiKey(QStringLiteral("a&b=c"));
    // Fully encoded, the & and = in the key become %26 and %3D, so the query keeps one item.
    EXPECT_EQ(MapServices::withKey(QUrl(QStringLiteral("http://h/p"))).query(QUrl::FullyEncoded),
              QStringLiteral("key=a%26b%3Dc"));

    // The default tile address is the place server's.
    Config::shared().setMapTiles(QString());
    // An empty tile template falls back to the place server. Its trailing slash is not doubled,
    // which gives ":8360/map/tiles".
    Config::shared().setPlaceServer(QStringLiteral("http://127.0.0.1:8360/"));
    EXPECT_EQ(Config::shared().mapTiles(), QStringLiteral("http://127.0.0.1:8360/map/tiles/{z}/{x}/{y}.png"));
}
