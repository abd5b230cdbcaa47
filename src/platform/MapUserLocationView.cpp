/*
 * Paints the user-position dot in a 22-pixel square. When the heading is not negative, a cone
 * pointing that way is drawn under the dot. setHeading stores the value and asks for a repaint.
 */
#include "platform/MapUserLocationView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

QString MapUserLocationView::identifier()
{
    return QStringLiteral("platform.MapUserLocation");
}

MapUserLocationView::MapUserLocationView(std::shared_ptr<MapAnnotation> annotation)
    : MapAnnotationView(std::move(annotation), identifier())
{
    setSize(QSizeF(22, 22));
}

void MapUserLocationView::setHeading(double degrees)
{
    m_heading = degrees;
    setNeedsDisplay();
}

void MapUserLocationView::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    const qreal r = rect.width() / 2;
    // A negative heading means there is none. With y pointing down, rotate() turns clockwise, so 0
    // points up and 90 points right.
    if (m_heading >= 0) {
        painter.save();
        painter.translate(c);
        painter.rotate(m_heading);
        QPainterPath cone;
        // The cone's tip sits 1.7 r above the centre and its base 0.7 r above it, so the base is
        // hidden under the dot. With r = 11, the tip is 18.7 pixels up, outside the view's own
        // frame.
        cone.moveTo(0, -r * 1.7);
        cone.lineTo(r * 0.6, -r * 0.7);
        cone.lineTo(-r * 0.6, -r * 0.7);
        cone.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 130, 240));
        painter.drawPath(cone);
        painter.restore();
    }
    painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 130, 240));
    // The blue centre's radius is 0.68 of the white rim's, so the rim shows as a ring.
    painter.drawEllipse(c, r * 0.68, r * 0.68);
    painter.restore();
}

} // namespace platform
