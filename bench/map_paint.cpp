// Painting a 414x736 map holding 10,000 markers of which about 200 are in sight, against painting the
// same tiles and the same 200 marker images at the same places with a bare QPainter on a widget of
// that size. Target: a map frame costs at most 1.5 times the bare one; the program exits non-zero when
// it is over.
// Method: both widgets render into the same kind of image through QWidget::render, in interleaved
// rounds (31 rounds of 20 frames after 3 rounds of warm-up; the side going first alternates); the
// median of the per-round ratios and its 10th-90th percentile spread are printed.
// The markers' own cost, apart from the tiles': a second map with the same tiles and no markers, and a
// bare widget drawing only the tiles, join the two in rounds of four (61 rounds after 3 of warm-up; a
// round paints one frame of each of the four in turn, 20 times over, the order turning each round, and
// keeps each one's median frame, so that a stall of the machine, tens of milliseconds on a shared one,
// does not land in a difference); a round's marker cost on each side is its median frame less its
// tiles-only one. The medians of both sides' tiles and markers are printed, with the median ratio of the
// markers' costs and its 10th-90th percentile spread.
// The maps' tiles come from a loopback server and are in their memory before timing starts.
// Run: build/release/bench/bench_map_paint
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchStats.h"
#include "MapBenchSupport.h"
#include "platform/Config.h"
#include "platform/MapAnnotationView.h"
#include "platform/MapPointAnnotation.h"
#include "platform/MapTileCache.h"
#include "platform/MapView.h"
#include "platform/MapViewDelegate.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using namespace platform;

namespace {

const QSize kSize(414, 736);
const Coordinate kCentre{30.2741, 120.1551};

QPixmap markerImage(const QColor& colour)
{
    QPixmap pixmap(30, 38);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(2, 2, 26, 26));
    return pixmap;
}

struct ImageDelegate : MapViewDelegate
{
    std::vector<QPixmap> images{markerImage(QColor(45, 166, 236)), markerImage(QColor(250, 160, 40)),
                                markerImage(QColor(230, 70, 60))};
    int next = 0;
    std::unique_ptr<MapAnnotationView> viewForAnnotation(MapView* map,
                                                         const std::shared_ptr<MapAnnotation>& annotation) override
    {
        auto view = map->dequeueReusableAnnotationView(QStringLiteral("lot"));
        if (!view)
            view = std::make_unique<MapAnnotationView>(annotation, QStringLiteral("lot"));
        view->setAnnotation(annotation);
        view->setImage(images[static_cast<std::size_t>(next++ % 3)]);
        return view;
    }
};

// What the bare side paints: images at rects, in order.
struct Drawing
{
    std::vector<std::pair<QRect, QImage>> tiles;
    std::vector<std::pair<QRectF, QPixmap>> markers;
};

class BareWidget : public QWidget
{
public:
    explicit BareWidget(const Drawing& drawing)
        : m_drawing(drawing)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf2, 0xef, 0xe9));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const auto& [rect, image] : m_drawing.tiles)
            painter.drawImage(rect, image);
        for (const auto& [rect, pixmap] : m_drawing.markers)
            painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
    }

private:
    const Drawing& m_drawing;
};

// Nanoseconds of each side's median frame in each round. A round paints one frame of each side in turn,
// `frames` times over, the order turning by one each round: a stall of the machine falls on one frame of
// one side, which the median drops, and a slower spell falls on all the sides alike.
std::vector<std::vector<double>> framesPerRound(const std::vector<std::function<void()>>& sides, int rounds, int frames,
                                                int warmUpRounds)
{
    std::vector<std::vector<double>> times(sides.size());
    std::vector<std::vector<double>> round(sides.size());
    for (int r = -warmUpRounds; r < rounds; ++r) {
        for (auto& frameTimes : round)
            frameTimes.clear();
        for (int frame = 0; frame < frames; ++frame) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t side = (k + std::size_t(r + warmUpRounds)) % sides.size();
                round[side].push_back(mapbench::nanosPerCall(sides[side], 1));
            }
        }
        if (r < 0)
            continue;
        for (std::size_t side = 0; side < sides.size(); ++side)
            times[side].push_back(benchstats::median(round[side]));
    }
    return times;
}

// Renders the map until every tile it shows is in its memory.
bool tilesArrive(MapView& map, QImage& target, const testsupport::ScriptedServer& server)
{
    return testsupport::waitUntil([&] {
        map.render(&target);
        return server.requestCount() > 0 && map.tiles().fetchesUnderWay() == 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    mapbench::Application app(argc, argv);

    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(232, 228, 218));
    {
        QPainter painter(&tile);
        painter.fillRect(QRect(0, 120, 256, 16), Qt::white);
        painter.fillRect(QRect(120, 0, 16, 256), Qt::white);
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }
    testsupport::ScriptedServer server;
    server.setDefaultAnswer(testsupport::ScriptedAnswer::bytes(png, "image/png"));
    Config::shared().setMapTiles(server.url() + QStringLiteral("/map/tiles/{z}/{x}/{y}.png"));

    ImageDelegate delegate;
    MapView map(QRect(QPoint(0, 0), kSize));
    map.setDelegate(&delegate);
    map.setShowsScale(false);
    map.setShowsCompass(false);
    map.setCenterCoordinate(kCentre);
    map.setZoomLevel(16.1f);
    MapView tilesOnly(QRect(QPoint(0, 0), kSize));
    tilesOnly.setShowsScale(false);
    tilesOnly.setShowsCompass(false);
    tilesOnly.setCenterCoordinate(kCentre);
    tilesOnly.setZoomLevel(16.1f);

    // 10,000 markers spread evenly over 50 times the area in sight: about 200 in sight.
    const double perPixel = GeoMath::mapPointsPerPixel(16.1);
    const double spread = std::sqrt(50.0);
    const MapPoint centre = GeoMath::mapPointForCoordinate(kCentre);
    QRandomGenerator random(11);
    QList<std::shared_ptr<MapAnnotation>> markers;
    for (int i = 0; i < 10000; ++i) {
        const MapPoint p{centre.x + (random.generateDouble() - 0.5) * kSize.width() * perPixel * spread,
                         centre.y + (random.generateDouble() - 0.5) * kSize.height() * perPixel * spread};
        markers.append(std::make_shared<MapPointAnnotation>(GeoMath::coordinateForMapPoint(p)));
    }
    map.addAnnotations(markers);

    QImage target(kSize, QImage::Format_ARGB32_Premultiplied);
    tilesArrive(map, target, server);
    tilesArrive(tilesOnly, target, server);
    testsupport::spin(100);
    map.render(&target);
    tilesOnly.render(&target);

    // The bare side draws exactly what the map drew.
    Drawing drawing;
    const int z = 16;
    const double tilePixels = 256 * std::exp2(16.1 - z);
    const TileKey first = GeoMath::tileAt(GeoMath::mapPointAt(QPointF(0, 0), centre, 16.1, kSize), z);
    const TileKey last =
        GeoMath::tileAt(GeoMath::mapPointAt(QPointF(kSize.width(), kSize.height()), centre, 16.1, kSize), z);
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            const QPointF o = GeoMath::widgetPoint(GeoMath::tileOrigin({z, x, y}), centre, 16.1, kSize);
            const QImage image = map.tiles().image({z, x, y});
            if (image.isNull() || tilesOnly.tiles().image({z, x, y}).isNull()) {
                std::fprintf(stderr, "tile %d/%d/%d did not arrive\n", z, x, y);
                return 1;
            }
            drawing.tiles.emplace_back(
                QRect(QPoint(std::lround(o.x()), std::lround(o.y())),
                      QPoint(std::lround(o.x() + tilePixels) - 1, std::lround(o.y() + tilePixels) - 1)),
                image);
        }
    }
    int inSight = 0;
    for (const auto& annotation : map.annotationsInView()) {
        ++inSight;
        (void)annotation;
    }
    for (const auto& annotation : markers) {
        const MapAnnotationView* view = map.viewForAnnotation(annotation);
        if (view && view->frame().intersects(QRectF(QPointF(0, 0), QSizeF(kSize))))
            drawing.markers.emplace_back(view->frame(), view->image());
    }
    BareWidget bare(drawing);
    Drawing tilesDrawing{drawing.tiles, {}};
    BareWidget bareTiles(tilesDrawing);

    std::printf("10,000 markers, %d with their point in sight, %zu images drawn, %zu tiles\n", inSight,
                drawing.markers.size(), drawing.tiles.size());
    const mapbench::Ratio ratio =
        mapbench::compare([&] { map.render(&target); }, [&] { bare.render(&target); }, 31, 20);
    benchstats::Targets targets;
    mapbench::print(targets, "Painting a 414x736 map frame", "map (10,000 markers)", "bare QPainter (same drawing)",
                    ratio, 1.5);

    const auto times = framesPerRound({[&] { map.render(&target); }, [&] { tilesOnly.render(&target); },
                                       [&] { bare.render(&target); }, [&] { bareTiles.render(&target); }},
                                      61, 20, 3);
    std::vector<double> mapMarkers, bareMarkers, markerRatios;
    for (std::size_t round = 0; round < times[0].size(); ++round) {
        mapMarkers.push_back(times[0][round] - times[1][round]);
        bareMarkers.push_back(times[2][round] - times[3][round]);
        markerRatios.push_back(mapMarkers.back() / bareMarkers.back());
    }
    std::printf("The markers apart from the tiles, per frame\n"
                "  map:  tiles %8.1f us, markers %8.1f us (p10 %.1f, p90 %.1f)\n"
                "  bare: tiles %8.1f us, markers %8.1f us (p10 %.1f, p90 %.1f)\n"
                "  markers, map / bare: median %.2f (p10 %.2f, p90 %.2f)\n",
                benchstats::median(times[1]) / 1000, benchstats::median(mapMarkers) / 1000,
                benchstats::percentile(mapMarkers, 0.1) / 1000, benchstats::percentile(mapMarkers, 0.9) / 1000,
                benchstats::median(times[3]) / 1000, benchstats::median(bareMarkers) / 1000,
                benchstats::percentile(bareMarkers, 0.1) / 1000, benchstats::percentile(bareMarkers, 0.9) / 1000,
                benchstats::median(markerRatios), benchstats::percentile(markerRatios, 0.1),
                benchstats::percentile(markerRatios, 0.9));
    return targets.exitCode();
}
