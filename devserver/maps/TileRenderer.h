#pragma once

#include "maps/CityMap.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

// Draws 256-pixel Web-Mercator tiles ("{z}/{x}/{y}", y from the north) of a city map: blocks, parks,
// water, roads by class with bridges and one-way arrows, and the names of roads, parks and water at the
// higher zooms. Labels are placed in world pixels, so a name across a tile edge joins up with its
// neighbour. Tiles away from the city are plain land. Thread-safe: each call paints its own image.
class TileRenderer
{
public:
    static constexpr int kTileSize = 256;
    static constexpr int kMinZoom = 3;
    static constexpr int kMaxZoom = 19;

    explicit TileRenderer(const CityMap& city);

    // z within the served zooms and x, y within that zoom's grid.
    static bool isValidTile(int z, qint64 x, qint64 y);
    bool coversCity(int z, int x, int y) const;

    QImage render(int z, int x, int y) const;
    QByteArray png(int z, int x, int y) const;

private:
    struct Shape
    {
        QString name;
        std::vector<QPointF> points; // world units: Web Mercator scaled to [0, 1]
        QRectF bounds;
    };
    struct Line
    {
        QString name;
        bool main = false;
        bool oneway = false;
        bool bridge = false;
        std::vector<QPointF> points;
        std::vector<size_t> junctions;     // indices into points where another road meets, with both ends
        std::vector<size_t> mainJunctions; // the same for main roads only: where names go at low zooms
        QRectF bounds;
    };
    struct Frame; // one tile's scale and origin

    // The stretch of a road from one of its junctions to the next, in the tile's pixels.
    static QPolygonF pieceOf(const Line& line, const std::vector<size_t>& junctions, size_t junction,
                             const Frame& frame);
    void drawAreas(class QPainter& painter, const Frame& frame, const std::vector<Shape>& shapes, bool outline) const;
    void drawRoads(QPainter& painter, const Frame& frame) const;
    void drawArrows(QPainter& painter, const Frame& frame) const;
    void drawRoadNames(QPainter& painter, const Frame& frame) const;
    void drawAreaNames(QPainter& painter, const Frame& frame) const;

    std::vector<Shape> m_blocks;
    std::vector<Shape> m_parks;
    std::vector<Shape> m_water;
    std::vector<Line> m_lines;
    QRectF m_bounds;            // of everything drawn
    double m_metresPerUnit = 0; // ground metres per world unit at the city's latitude
};
