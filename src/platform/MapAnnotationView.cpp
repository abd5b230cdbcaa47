/*
 * Holds the look of one map marker: the annotation it shows, its image and size, offset, scale and
 * callout flag. After each visible change it asks the map holding it to repaint. The map sets
 * which map holds the view through moveToMap, which calls the willMoveToMap hook first and clears
 * the selection when the view is taken off. frame reads as empty while no map holds the view.
 */
#include "platform/MapAnnotationView.h"

#include <QPainter>

#include "platform/MapAnnotation.h"
#include "platform/MapView.h"

namespace platform {

MapAnnotationView::MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier)
    : m_annotation(std::move(annotation))
    , m_reuseIdentifier(reuseIdentifier)
{}

MapAnnotationView::~MapAnnotationView() = default;

std::shared_ptr<MapAnnotation> MapAnnotationView::annotation() const
{
    return m_annotation;
}

void MapAnnotationView::setAnnotation(std::shared_ptr<MapAnnotation> annotation)
{
    m_annotation = std::move(annotation);
}

QString MapAnnotationView::reuseIdentifier() const
{
    return m_reuseIdentifier;
}

QPixmap MapAnnotationView::image() const
{
    return m_image;
}

void MapAnnotationView::setImage(const QPixmap& image)
{
    m_image = image;
    // A null image leaves the current size in place, so a size set earlier survives clearing the
    // image.
    if (!image.isNull())
        m_size = image.deviceIndependentSize();
    setNeedsDisplay();
}

QSizeF MapAnnotationView::size() const
{
    return m_size;
}

void MapAnnotationView::setSize(const QSizeF& size)
{
    m_size = size;
    setNeedsDisplay();
}

QPointF MapAnnotationView::centerOffset() const
{
    return m_centerOffset;
}

void MapAnnotationView::setCenterOffset(const QPointF& offset)
{
    m_centerOffset = offset;
    setNeedsDisplay();
}

qreal MapAnnotationView::scale() const
{
    return m_scale;
}

void MapAnnotationView::setScale(qreal scale)
{
    m_scale = scale;
    setNeedsDisplay();
}

bool MapAnnotationView::canShowCallout() const
{
    return m_canShowCallout;
}

void MapAnnotationView::setCanShowCallout(bool shows)
{
    m_canShowCallout = shows;
    setNeedsDisplay();
}

bool MapAnnotationView::isSelected() const
{
    return m_selected;
}

MapView* MapAnnotationView::mapView() const
{
    return m_map;
}

QRectF MapAnnotationView::frame() const
{
    return m_map ? m_frame : QRectF();
}

void MapAnnotationView::setNeedsDisplay()
{
    // Off a map the change is only stored.
    if (m_map)
        m_map->update();
}

void MapAnnotationView::paint(QPainter& painter, const QRectF& rect) const
{
    // The whole pixmap is stretched into rect, so a rect of another size resizes the image.
    if (!m_image.isNull())
        painter.drawPixmap(rect, m_image, QRectF(QPointF(0, 0), m_image.size()));
}

bool MapAnnotationView::pointInside(const QPointF& point) const
{
    // Tests against the unscaled size, ignoring scale and centerOffset.
    return QRectF(QPointF(0, 0), m_size).contains(point);
}

void MapAnnotationView::willMoveToMap(MapView* map)
{
    (void)map;
}

void MapAnnotationView::prepareForReuse() {}

void MapAnnotationView::moveToMap(MapView* map)
{
    willMoveToMap(map);
    m_map = map;
    if (!map)
        m_selected = false;
}

} // namespace platform
