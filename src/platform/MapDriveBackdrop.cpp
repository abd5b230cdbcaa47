/*
 * Renders the driving view's map underlay with a hidden MapView. Each aim() call points that view
 * at the driving view's centre, scale and size, and paint() copies its rendered pixels. toPoint()
 * converts coordinates through the same camera, so call aim() before toPoint() and paint() or they
 * will disagree with each other. When a tile arrives in the hidden map's cache, the repaint target
 * is updated.
 */
#include "platform/MapDriveBackdrop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/MapTileCache.h"
#include "platform/MapView.h"

namespace platform {

MapDriveBackdrop::MapDriveBackdrop(QWidget* repaintTarget)
    : m_map(std::make_unique<MapView>())
{
    m_map->setAttribute(Qt::WA_DontShowOnScreen);
    m_map->setShowsScale(false);
    m_map->setShowsCompass(false);
    if (repaintTarget)
        QObject::connect(&m_map->tiles(), &MapTileCache::tileReady, repaintTarget,
                         [target = QPointer<QWidget>(repaintTarget)] {
                             // The target is held through a QPointer, so a tile that arrives after
                             // the target widget is destroyed does nothing.
                             if (target)
                                 target->update();
                         });
}

MapDriveBackdrop::~MapDriveBackdrop() = default;

double MapDriveBackdrop::zoomFor(double latitude, double metresPerPixel)
{
    // Zero, negative and NaN scales all fail this test, because NaN compares false, and they get
    // the closest zoom.
    if (!(metresPerPixel > 0))
        return MapView::maxZoom;
    // Zoom z shows 2^z times fewer metres per pixel than zoom 0, so the zoom is log2 of the ratio.
    // If zoom 0 shows 8 times the wanted metres per pixel, the result is 3.
    const double zoom = std::log2(GeoMath::metersPerPixel(latitude, 0) / metresPerPixel);
    return std::clamp(zoom, MapView::minZoom, MapView::maxZoom);
}

void MapDriveBackdrop::aim(const DriveCoordinate& centre, double metresPerPixel, const QSize& size)
{
    if (m_map->size() != size)
        m_map->resize(size);
    m_map->setZoomLevel(zoomFor(centre.latitude, metresPerPixel), false);
    m_map->setCenterCoordinate(Coordinate{centre.latitude, centre.longitude}, false);
}

QPointF MapDriveBackdrop::toPoint(const DriveCoordinate& coordinate) const
{
    return m_map->pointForCoordinate(Coordinate{coordinate.latitude, coordinate.longitude});
}

void MapDriveBackdrop::paint(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, QColor(0xee, 0xec, 0xe6));
    // The hidden widget is grabbed and drawn from the painter's origin. The fill shows through
    // wherever that pixmap does not cover `rect`.
    painter.drawPixmap(QPoint(0, 0), m_map->grab());
}

} // namespace platform
