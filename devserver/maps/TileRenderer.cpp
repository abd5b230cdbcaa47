/*
 * Turns a city map into tile images. The constructor projects every block, park, water area and
 * road once into Web-Mercator world units in [0, 1], keeping bounds per shape and junction indices
 * per road. render then maps those points through a Frame for one tile and paints in a fixed order
 * (land, blocks, parks, water, road casings then fills, arrows, names), so later layers cover
 * earlier ones, with the layers chosen by zoom. Arrow and name positions are worked out in world
 * pixels from each road's first node, so neighbouring tiles pick the same spots and each draws the
 * part that reaches it. Rendering reads the shared data without changing it.
 */
#include "maps/TileRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

const QColor kLand(0xf3, 0xf0, 0xe8);
const QColor kBlock(0xe3, 0xdd, 0xd1);
const QColor kBlockEdge(0xd3, 0xcb, 0xbd);
const QColor kPark(0xc9, 0xe6, 0xb1);
const QColor kParkText(0x2f, 0x6b, 0x22);
const QColor kWater(0xa6, 0xcf, 0xf2);
const QColor kWaterText(0x23, 0x5e, 0x9c);
const QColor kMainFill(0xff, 0xd3, 0x7c);
const QColor kMainCasing(0xd4, 0x9c, 0x3a);
const QColor kStreetFill(0xff, 0xff, 0xff);
const QColor kStreetCasing(0xc4, 0xbc, 0xae);
const QColor kBridgeCasing(0x7d, 0x7d, 0x7d);
const QColor kArrow(0x8c, 0x8c, 0x8c);
const QColor kRoadText(0x33, 0x33, 0x33);

// drawRoads divides these by metres per pixel and keeps a minimum pixel width, so roads grow with
// zoom but never vanish.
constexpr double kMainWidth = 20.0; // metres
constexpr double kStreetWidth = 11.0;

// x runs from 0 at 180° west to 1 at 180° east, y from 0 at the north edge to 1 at the south edge;
// latitude is clamped where the square Web-Mercator map ends, since tan grows without bound
// towards the poles. Example: (0°, 0°) maps to (0.5, 0.5).
QPointF toWorld(const GeoPoint& point)
{
    const double lat = std::clamp(point.lat, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
    return {(point.lon + 180.0) / 360.0, (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0};
}

// Padded a hair (4 cm), so that a perfectly straight road still has an area to intersect with.
QRectF padded(const QRectF& rect)
{
    constexpr double pad = 1e-9;
    return rect.adjusted(-pad, -pad, pad, pad);
}

QRectF boundsOf(const std::vector<QPointF>& points)
{
    // Starts inverted at the far ends of world space, so the first point sets every side.
    double left = 1, top = 1, right = 0, bottom = 0;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return padded(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

QFont labelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Text with a white halo, its centre at the painter's origin.
void haloText(QPainter& painter, const QFont& font, const QString& text, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    QPainterPath path;
    // A baseline at (ascent − descent) / 2 centres the glyphs vertically on the origin: with
    // ascent 12 and descent 3 it sits at 4.5, so the text spans −7.5 to 7.5; half the advance to
    // the left centres it horizontally.
    path.addText(QPointF(-metrics.horizontalAdvance(text) / 2, (metrics.ascent() - metrics.descent()) / 2), font, text);
    // The white stroke goes down first and the fill over it, so the halo shows only around the
    // glyphs' edges.
    painter.strokePath(path, QPen(QColor(255, 255, 255, 230), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
}

double lengthOf(const QPolygonF& path)
{
    double length = 0;
    for (qsizetype i = 1; i < path.size(); ++i)
        length += std::hypot(path[i].x() - path[i - 1].x(), path[i].y() - path[i - 1].y());
    return length;
}

// The point at a distance along a path, and the path's direction there (a unit vector).
QPointF pointAlong(const QPolygonF& path, double distance, QPointF* direction = nullptr)
{
    // Walks segment by segment, taking each length off the distance until it falls within one; a
    // distance past the end stops at the last point. For (0,0), (10,0), (10,10) and distance 15
    // the result is (10,5) with direction (0,1). Zero-length segments keep the previous direction,
    // (1, 0) at first.
    QPointF unit(1, 0);
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPointF d = path[i] - path[i - 1];
        const double step = std::hypot(d.x(), d.y());
        if (step > 0)
            unit = d / step;
        if (step >= distance || i + 1 == path.size()) {
            if (direction)
                *direction = unit;
            return path[i - 1] + unit * std::min(distance, step);
        }
        distance -= step;
    }
    if (direction)
        *direction = unit;
    // Reached only with fewer than two points: the single point, or a null point for an empty
    // path.
    return path.isEmpty() ? QPointF() : path.first();
}

} // namespace

struct TileRenderer::Frame
{
    double scale;   // world pixels per world unit
    QPointF origin; // world pixel of the tile's top left
    double metresPerPixel;
    int zoom;

    // At zoom 1 the scale is 512, so world (0.5, 0.5) is world pixel (256, 256), and tile (1, 1),
    // whose origin is (256, 256), maps it to its top-left pixel (0, 0).
    QPointF map(const QPointF& world) const { return world * scale - origin; }
    // The tile in world units, grown by a margin of pixels.
    QRectF reach(double margin) const
    {
        // Pixel margins become world units by dividing by the scale, so culling compares directly
        // with the world-unit bounds built once.
        return QRectF((origin.x() - margin) / scale, (origin.y() - margin) / scale, (kTileSize + 2 * margin) / scale,
                      (kTileSize + 2 * margin) / scale);
    }
};

QPolygonF TileRenderer::pieceOf(const Line& line, const std::vector<size_t>& junctions, size_t junction,
                                const Frame& frame)
{
    QPolygonF piece;
    // Both junction indices are inclusive, so neighbouring pieces share their junction point;
    // junction + 1 must be a valid index.
    for (size_t i = junctions[junction]; i <= junctions[junction + 1]; ++i)
        piece.append(frame.map(line.points[i]));
    return piece;
}

TileRenderer::TileRenderer(const CityMap& city)
{
    const auto shapes = [](const std::vector<CityMap::Area>& areas) {
        std::vector<Shape> out;
        for (const auto& area : areas) {
            Shape shape{area.name, {}, {}};
            for (const GeoPoint& p : area.outline)
                shape.points.push_back(toWorld(p));
            shape.bounds = boundsOf(shape.points);
            out.push_back(std::move(shape));
        }
        return out;
    };
    m_blocks = shapes(city.blocks);
    m_parks = shapes(city.parks);
    m_water = shapes(city.water);

    // Counts every occurrence of each node across all roads, and separately on main roads; a count
    // above one marks a junction.
    std::unordered_map<int, int> uses;
    std::unordered_map<int, int> mainUses;
    for (const auto& road : city.network.roads) {
        for (int node : road.nodes) {
            ++uses[node];
            if (road.roadClass == RoadNetwork::RoadClass::Main)
                ++mainUses[node];
        }
    }
    for (const auto& road : city.network.roads) {
        Line line;
        line.name = road.name;
        line.main = road.roadClass == RoadNetwork::RoadClass::Main;
        line.oneway = road.oneway;
        line.bridge = road.bridge;
        for (size_t i = 0; i < road.nodes.size(); ++i) {
            line.points.push_back(toWorld(city.network.nodes[size_t(road.nodes[i])]));
            const bool end = i == 0 || i + 1 == road.nodes.size();
            if (end || uses[road.nodes[i]] > 1)
                line.junctions.push_back(i);
            // A main road needs a second main use at the node, since its own counts once; a street
            // needs any main road through it. Both ends are always included.
            if (end || mainUses[road.nodes[i]] > (line.main ? 1 : 0))
                line.mainJunctions.push_back(i);
        }
        line.bounds = boundsOf(line.points);
        m_lines.push_back(std::move(line));
    }

    // coversCity tests against this union; it stays null when the map has no shapes or roads.
    for (const auto* group : {&m_blocks, &m_parks, &m_water}) {
        for (const Shape& shape : *group)
            m_bounds = m_bounds.isNull() ? shape.bounds : m_bounds.united(shape.bounds);
    }
    for (const Line& line : m_lines)
        m_bounds = m_bounds.isNull() ? line.bounds : m_bounds.united(line.bounds);
    // Ground metres across the full world width at the city's latitude, the equator's
    // circumference scaled by cos(latitude); render divides it by the scale to get metres per
    // pixel.
    m_metresPerUnit =
        2 * std::numbers::pi * GeoPoint::kEarthRadius * std::cos(city.centre.lat * std::numbers::pi / 180);
}

bool TileRenderer::isValidTile(int z, qint64 x, qint64 y)
{
    if (z < kMinZoom || z > kMaxZoom)
        return false;
    // A zoom-z grid has 2^z tiles per side, so at zoom 3 x and y run from 0 to 7; the comparison
    // is done in 64 bits.
    const qint64 count = qint64(1) << z;
    return x >= 0 && y >= 0 && x < count && y < count;
}

bool TileRenderer::coversCity(int z, int x, int y) const
{
    const double count = std::ldexp(1.0, z);
    const QRectF tile(x / count, y / count, 1 / count, 1 / count);
    // Road casings and labels reach a little beyond the data's outline.
    const double margin = 64.0 / (kTileSize * count);
    // At zoom 10 the margin is 64 / (256 × 1024) ≈ 0.000244 world units, the width of 64 pixels; a
    // null bounds means nothing is drawn, so no tile covers it.
    return !m_bounds.isNull() && tile.intersects(m_bounds.adjusted(-margin, -margin, margin, margin));
}

void TileRenderer::drawAreas(QPainter& painter, const Frame& frame, const std::vector<Shape>& shapes,
                             bool outline) const
{
    // Two pixels of slack keep outlines just beyond the tile; the fill brush is set by the caller,
    // only the pen here.
    const QRectF reach = frame.reach(2);
    for (const Shape& shape : shapes) {
        if (!reach.intersects(shape.bounds))
            continue;
        QPolygonF polygon;
        polygon.reserve(qsizetype(shape.points.size()));
        for (const QPointF& p : shape.points)
            polygon.append(frame.map(p));
        painter.setPen(outline ? QPen(kBlockEdge, 1.0) : Qt::NoPen);
        painter.drawPolygon(polygon);
    }
}

void TileRenderer::drawRoads(QPainter& painter, const Frame& frame) const
{
    // Main roads keep at least 3 pixels from zoom 13 and 1.5 below; at about 4.8 metres per pixel,
    // zoom 15 at the equator, a 20-metre road is about 4.2 pixels.
    const double mainWidth = std::max(frame.zoom >= 13 ? 3.0 : 1.5, kMainWidth / frame.metresPerPixel);
    const double streetWidth = std::max(1.2, kStreetWidth / frame.metresPerPixel);
    const bool streets = frame.zoom >= 13;
    const bool casings = frame.zoom >= 14;
    // The widest road's width plus 4 pixels lets a stroke whose centreline lies outside the tile
    // but whose width reaches in still be drawn.
    const QRectF reach = frame.reach(mainWidth + 4);

    // Each road as runs of its edges that come near the tile; far pieces are left to other tiles.
    const auto paths = [&](const Line& line) {
        std::vector<QPolygonF> runs;
        QPolygonF run;
        // An edge outside the reach ends the current run, and the next near edge starts a new run
        // with both its points, so no run bridges a gap.
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            if (!reach.intersects(padded(QRectF(line.points[i], line.points[i + 1]).normalized()))) {
                if (!run.isEmpty())
                    runs.push_back(std::exchange(run, {}));
                continue;
            }
            if (run.isEmpty())
                run.append(frame.map(line.points[i]));
            run.append(frame.map(line.points[i + 1]));
        }
        if (!run.isEmpty())
            runs.push_back(run);
        return runs;
    };
    const auto stroke = [&](bool main, bool casing) {
        for (const Line& line : m_lines) {
            if (line.main != main || (!main && !streets) || !reach.intersects(line.bounds))
                continue;
            const double width = main ? mainWidth : streetWidth;
            QColor colour = main ? kMainFill : kStreetFill;
            double penWidth = width;
            if (casing) {
                colour = line.bridge ? kBridgeCasing : (main ? kMainCasing : kStreetCasing);
                // Bridges get a wider grey casing, and flat caps on both passes so the deck ends
                // square instead of rounding into the road beyond.
                penWidth = width + (line.bridge ? 4.0 : 2.0);
            } else if (!casings) {
                colour = main ? kMainCasing : kStreetCasing; // thin lines: the darker colour reads better
            }
            painter.setPen(
                QPen(colour, penWidth, Qt::SolidLine, line.bridge ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin));
            for (const QPolygonF& run : paths(line))
                painter.drawPolyline(run);
        }
    };
    painter.setBrush(Qt::NoBrush);
    // Every casing goes down before any fill, so at crossings the fills join instead of a casing
    // cutting through; in each pass main roads follow streets and lie on top.
    if (casings) {
        stroke(false, true);
        stroke(true, true);
    }
    stroke(false, false);
    stroke(true, false);
}

void TileRenderer::drawArrows(QPainter& painter, const Frame& frame) const
{
    // Arrows are spaced per piece between junctions in world pixels, so a piece across tile edges
    // gets the same positions in every tile it touches.
    const QRectF reach = frame.reach(12);
    const QRectF tile(-12, -12, kTileSize + 24, kTileSize + 24);
    painter.setPen(QPen(kArrow, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Line& line : m_lines) {
        if (!line.oneway || !reach.intersects(line.bounds))
            continue;
        for (size_t j = 0; j + 1 < line.junctions.size(); ++j) {
            const QPolygonF piece = pieceOf(line, line.junctions, j, frame);
            const double length = lengthOf(piece);
            if (length < 60)
                continue;
            // Evenly along the piece, clear of the name in its middle.
            const int count = 2 * std::max(1, int(length / 320));
            for (int k = 0; k < count; ++k) {
                const double at = length * (k + 0.5) / count;
                if (std::fabs(at - length / 2) < 40)
                    continue;
                QPointF u;
                const QPointF tip = pointAlong(piece, at, &u) + u * 5;
                // Only tips within 12 pixels of the tile are drawn here; a neighbouring tile draws
                // the others from the same positions.
                if (!tile.contains(tip))
                    continue;
                // n is the left normal: the shaft runs 10 pixels back from the tip, and the two
                // barbs sit 4 back and 3 to either side.
                const QPointF n(-u.y(), u.x());
                painter.drawLine(tip - u * 10, tip);
                painter.drawPolyline(QPolygonF{tip - u * 4 + n * 3, tip, tip - u * 4 - n * 3});
            }
        }
    }
}

void TileRenderer::drawRoadNames(QPainter& painter, const Frame& frame) const
{
    const QRectF tile(-4, -4, kTileSize + 8, kTileSize + 8);
    for (const Line& line : m_lines) {
        // Main road names from zoom 15, streets from 16.
        const bool shown = line.main ? frame.zoom >= 15 : frame.zoom >= 16;
        if (!shown || line.name.isEmpty() || !frame.reach(120).intersects(line.bounds))
            continue;
        const QFont font = labelFont(line.main ? 13 : 12, line.main);
        const QFontMetricsF metrics(font);
        const double textLength = metrics.horizontalAdvance(line.name);
        // Stacked characters take one cell each, pixel size plus 1: a 5-character street name at
        // 12 pixels stacks to 65 pixels.
        const double charStep = font.pixelSize() + 1.0;
        const double stackLength = charStep * double(line.name.size());
        // Labels on one road are at least 220 pixels apart, or three text lengths for long names.
        const double spacing = std::max(220.0, 3 * textLength);
        // Labels sit in the middle of the pieces between junctions (between main roads below zoom 16,
        // where the streets are too close), far enough apart along the road; the walk starts at the
        // road's first node whatever the tile, so every tile agrees.
        const auto& junctions = frame.zoom >= 16 ? line.junctions : line.mainJunctions;
        // walked measures from the road's first junction; lastLabel starts far below so the first
        // piece long enough is never held back by spacing.
        double walked = 0;
        double lastLabel = -1e300;
        for (size_t j = 0; j + 1 < junctions.size(); ++j) {
            const QPolygonF piece = pieceOf(line, junctions, j, frame);
            const QPointF start = piece.first();
            const QPointF end = piece.last();
            const double pieceLength = lengthOf(piece);
            const double middle = walked + pieceLength / 2;
            walked += pieceLength;
            const QPointF d = end - start;
            // Steeper than 45 degrees gets stacked characters, and its length test then uses the
            // stacked height.
            const bool upright = std::fabs(d.y()) > std::fabs(d.x());
            const double needed = (upright ? stackLength : textLength) + 24;
            // Spacing is decided before the tile test, and lastLabel moves even when the label
            // lands in another tile, so every tile skips the same pieces.
            if (pieceLength < needed || middle - lastLabel < spacing)
                continue;
            lastLabel = middle;
            const QPointF centre = pointAlong(piece, pieceLength / 2);
            const double reach = (upright ? stackLength : textLength) / 2 + 6;
            if (!tile.intersects(QRectF(centre - QPointF(reach, reach), centre + QPointF(reach, reach))))
                continue;
            const double length = std::hypot(d.x(), d.y());
            const QPointF u = length > 0 ? d / length : QPointF(1, 0);
            if (upright) {
                // Chinese names along a north-south road read downwards, each character upright.
                const QPointF down = u.y() < 0 ? -u : u;
                for (qsizetype k = 0; k < line.name.size(); ++k) {
                    painter.save();
                    // Characters are centred on the piece's midpoint: three at step 13 sit at −13,
                    // 0 and +13 pixels along the downward direction.
                    painter.translate(centre + down * (charStep * (double(k) - (double(line.name.size()) - 1) / 2)));
                    haloText(painter, font, line.name.mid(k, 1), kRoadText);
                    painter.restore();
                }
            } else {
                // Angles past ±90 degrees turn by 180 so text never reads upside down; a road
                // drawn westward at 170 degrees gets −10.
                double angle = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
                if (angle > 90)
                    angle -= 180;
                else if (angle < -90)
                    angle += 180;
                painter.save();
                painter.translate(centre);
                painter.rotate(angle);
                haloText(painter, font, line.name, kRoadText);
                painter.restore();
            }
        }
    }
}

void TileRenderer::drawAreaNames(QPainter& painter, const Frame& frame) const
{
    const auto label = [&](const Shape& shape, const QPointF& world, const QColor& colour, int pixels) {
        const QPointF centre = frame.map(world);
        const QFont font = labelFont(pixels);
        const double half = QFontMetricsF(font).horizontalAdvance(shape.name) / 2 + 6;
        // Drawn only when the centre lies within half the label's width plus 6 pixels of the tile,
        // the same margin on both axes.
        if (!QRectF(-half, -half, kTileSize + 2 * half, kTileSize + 2 * half).contains(centre))
            return;
        painter.save();
        painter.translate(centre);
        haloText(painter, font, shape.name, colour);
        painter.restore();
    };
    // The mean of the outline's vertices, which a densely sampled side pulls towards itself.
    const auto middle = [](const Shape& shape) {
        QPointF sum;
        for (const QPointF& p : shape.points)
            sum += p;
        return sum / double(shape.points.size());
    };
    for (const Shape& park : m_parks) {
        // Park names need the park wider than 60 pixels at this zoom.
        if (!park.name.isEmpty() && park.bounds.width() * frame.scale > 60 && frame.reach(80).intersects(park.bounds))
            label(park, middle(park), kParkText, 12);
    }
    for (const Shape& water : m_water) {
        if (water.name.isEmpty() || !frame.reach(80).intersects(water.bounds))
            continue;
        // Shapes at least three times wider than tall are treated as rivers; others get one name
        // at the vertex mean.
        if (water.bounds.width() < 3 * water.bounds.height()) {
            label(water, middle(water), kWaterText, 13);
            continue;
        }
        // A river: its name at a few places along it, midway between its banks.
        for (double at : {0.15, 0.42, 0.71}) { // between the bridges
            // At each fraction of the width, outline vertices within 2% of the width of x give the
            // river's top and bottom there; with none, top stays 1 and bottom 0, and no label is
            // drawn.
            const double x = water.bounds.left() + water.bounds.width() * at;
            const double near = water.bounds.width() * 0.02;
            double top = 1, bottom = 0;
            for (const QPointF& p : water.points) {
                if (std::fabs(p.x() - x) <= near) {
                    top = std::min(top, p.y());
                    bottom = std::max(bottom, p.y());
                }
            }
            if (top < bottom)
                label(water, QPointF(x, (top + bottom) / 2), kWaterText, 14);
        }
    }
}

QImage TileRenderer::render(int z, int x, int y) const
{
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    // Invalid or off-city tiles come back as plain land.
    image.fill(kLand);
    if (!isValidTile(z, x, y) || !coversCity(z, x, y))
        return image;

    // World pixels per world unit: at zoom 2, 256 × 4 = 1024, and tile (1, 2) has its origin at
    // world pixel (256, 512).
    const double scale = kTileSize * std::ldexp(1.0, z);
    const Frame frame{scale, QPointF(double(x) * kTileSize, double(y) * kTileSize), m_metresPerUnit / scale, z};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Blocks from zoom 14, outlined from 16; each area group sets its brush first since drawAreas
    // sets only the pen.
    if (z >= 14) {
        painter.setBrush(kBlock);
        drawAreas(painter, frame, m_blocks, z >= 16);
    }
    painter.setBrush(kPark);
    drawAreas(painter, frame, m_parks, false);
    painter.setBrush(kWater);
    drawAreas(painter, frame, m_water, false);
    drawRoads(painter, frame);
    if (z >= 17)
        drawArrows(painter, frame);
    // Area names go down before road names, so road names lie on top where they meet.
    if (z >= 15) {
        drawAreaNames(painter, frame);
        drawRoadNames(painter, frame);
    }
    return image;
}

QByteArray TileRenderer::png(int z, int x, int y) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the rendered tile as PNG into the returned array through a buffer over it.
    render(z, x, y).save(&buffer, "PNG");
    return bytes;
}
