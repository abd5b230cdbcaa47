/*
 * Renders a map against a scripted tile server and checks one screenshot of it. The 25 zoom-16
 * tiles around the centre are answered with a street grid, and a fake location service supplies
 * the user's position. LotDelegate draws each untitled point annotation as a round image showing a
 * free count. The test waits until tiles, the destination's view and a position have all arrived,
 * then samples pixels and saves the picture.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

#include "MapTestSupport.h"
#include "platform/Config.h"
#include "platform/MapPointAnnotation.h"
#include "platform/MapTileCache.h"
#include "support/FakeLocationService.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::Coordinate;
using platform::GeoMath;
using platform::MapView;
using platform::TileKey;
using testsupport::FakeLocationService;

namespace {

const Coordinate kCentre{30.2741, 120.1551};
const QColor kRoad(255, 255, 255);
const QColor kBlock(232, 228, 218);
const QColor kWater(160, 200, 235);
const QColor kPark(196, 226, 180);
const QColor kMarker(45, 166, 236);

// A street grid drawn in world pixels, so that it runs on across tiles: blocks 160 pixels apart with
// roads between them, some blocks parks, and a river crossing near `middle`.
QByteArray streetTile(const TileKey& tile, const TileKey& middle)
{
    // Blocks repeat every 160 world pixels, and each is inset 8 pixels on every side, which leaves
    // 16-pixel white roads between neighbours.
    constexpr int step = 160;
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(kRoad);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // This is the tile's top-left corner in world pixels, so tile x 3 starts at world x 768.
    // Translating by its negative lets every shape below be drawn in world coordinates and clipped
    // to this tile.
    const int ox = tile.x * 256, oy = tile.y * 256;
    painter.translate(-ox, -oy);
    // The loop starts one block early and ends at the block covering the far edge, so a block
    // straddling a tile edge is painted on both tiles.
    for (int bx = ox / step - 1; bx <= (ox + 256) / step; ++bx) {
        for (int by = oy / step - 1; by <= (oy + 256) / step; ++by) {
            // A fixed formula keeps neighbouring tiles in agreement. Block (0, 3) gives 9, so it
            // is a park. Any block with bx 1 gives 7 plus a multiple of 3, which is never a park.
            const bool park = (bx * 7 + by * 3) % 9 == 0;
            painter.fillRect(QRect(bx * step + 8, by * step + 8, step - 16, step - 16), park ? kPark : kBlock);
        }
    }
    // The crossing is anchored on the middle tile, 40 pixels in and 300 down, so it already lies
    // in the tile below. The 6000-pixel line rises half a pixel per pixel to the right and runs
    // through many tiles.
    const QPointF crossing(middle.x * 256 + 40, middle.y * 256 + 300);
    painter.setPen(QPen(kWater, 36));
    painter.drawLine(crossing + QPointF(-3000, 1500), crossing + QPointF(3000, -1500));
    return maptest::png(image);
}

QPixmap lotImage(int free)
{
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(free > 0 ? kMarker : QColor(230, 80, 60));
    painter.drawEllipse(QRectF(2, 2, 26, 26));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 30, 30), Qt::AlignCenter, QString::number(free));
    return pixmap;
}

struct LotDelegate : platform::MapViewDelegate
{
    std::unique_ptr<platform::MapAnnotationView>
    viewForAnnotation(MapView* map, const std::shared_ptr<platform::MapAnnotation>& annotation) override
    {
        const auto lot = std::dynamic_pointer_cast<platform::MapPointAnnotation>(annotation);
        // Anything that is not a point annotation, or that has a title, is not a lot.
        if (!lot || !lot->title().isEmpty())
            return nullptr; // the map's own pin and dot
        auto view = map->dequeueReusableAnnotationView(QStringLiteral("lot"));
        if (!view)
            view = std::make_unique<platform::MapAnnotationView>(annotation, QStringLiteral("lot"));
        // A queued view still carries its previous lot, so the annotation and image are always set
        // again. The free count travels in the subtitle.
        view->setAnnotation(annotation);
        view->setImage(lotImage(lot->subtitle().toInt()));
        return view;
    }
};

} // namespace

TEST(MapScreenshot, StreetsWithMarkersAndTheUserPosition)
{
    testsupport::ScriptedServer server;
    platform::Config::shared().setMapTiles(server.url() + QStringLiteral("/map/tiles/{z}/{x}/{y}.png"));
    // This is the zoom-16 tile under the centre. Every tile within two of it in each direction, 25
    // in all, gets a scripted answer.
    const TileKey middle = GeoMath::tileAt(GeoMath::mapPointForCoordinate(kCentre), 16);
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const TileKey tile{16, middle.x + dx, middle.y + dy};
            server.setAnswer(QStringLiteral("/map/tiles/16/%1/%2.png").arg(tile.x).arg(tile.y).toLatin1(),
                             testsupport::ScriptedAnswer::bytes(streetTile(tile, middle), "image/png"));
        }
    }
    FakeLocationService::install();
    FakeLocationService::setPosition(Coordinate{kCentre.latitude - 0.0012, kCentre.longitude - 0.0004}, 60);

    LotDelegate delegate;
    MapView map(QRect(0, 0, 320, 568));
    map.setDelegate(&delegate);
    map.setShowsScale(true);
    map.setShowsCompass(false);
    map.setCenterCoordinate(kCentre);
    map.setZoomLevel(16.1f);
    map.setShowsUserLocation(true);

    const struct
    {
        double dLat, dLon;
        int free;
    } lots[] = {{0.0021, -0.0011, 12}, {0.0009, 0.0017, 3},   {-0.0004, -0.0019, 0}, {-0.0031, 0.0008, 7},
                {0.0035, 0.0012, 1},   {-0.0018, 0.0022, 25}, {0.0002, 0.0001, 5}};
    QList<std::shared_ptr<platform::MapAnnotation>> markers;
    for (const auto& lot : lots) {
        markers.append(std::make_shared<platform::MapPointAnnotation>(
            Coordinate{kCentre.latitude + lot.dLat, kCentre.longitude + lot.dLon}, QString(),
            QString::number(lot.free)));
    }
    // The destination has a title, so LotDelegate returns nullptr for it. It is selected before
    // the wait, so the picture is taken with it selected.
    const auto destination = std::make_shared<platform::MapPointAnnotation>(
        Coordinate{kCentre.latitude - 0.0026, kCentre.longitude - 0.0016}, QStringLiteral("澄岚市民中心"),
        QStringLiteral("文三路 88 号"));
    markers.append(destination);
    map.addAnnotations(markers);
    map.selectAnnotation(destination);

    // Each grab paints the map, which requests tiles and creates views. The wait ends once some
    // tile was requested, none is still in flight, the destination has a view and the user's
    // position is known.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        map.grab();
        return server.requestCount() > 0 && map.tiles().fetchesUnderWay() == 0 &&
               map.viewForAnnotation(destination) != nullptr && map.userLocation()->location().has_value();
    }));
    testsupport::spin(50);
    const QImage picture = map.grab().toImage();

    // The first lot's marker sits on its point; the streets show around.
    const QPoint first = map.pointForCoordinate(markers[0]->coordinate()).toPoint();
    // Lot 0 shows 12 free, so its disc is blue. Six pixels left of the view's centre lies inside
    // the 26-pixel disc, within its 3-pixel white rim.
    EXPECT_EQ(picture.pixelColor(first + QPoint(-6, 0)), kMarker);
    int road = 0;
    // This counts pure road-white pixels along row 100. At least 12 shows that street tiles, not
    // the bare background, were painted there.
    for (int x = 0; x < picture.width(); ++x)
        road += picture.pixelColor(x, 100) == kRoad ? 1 : 0;
    EXPECT_GE(road, 12);
    testsupport::Screenshots::save(&map, QStringLiteral("platform/map_with_markers"));
    FakeLocationService::uninstall();
}
