/*
 * Draws the default marker pin. Its 22 by 34 frame is lifted by half its height, so the bottom tip
 * lands on the marker's point. The shape is a teardrop with a circular head and a white dot.
 */
#include "platform/MapPinAnnotationView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

QString MapPinAnnotationView::identifier()
{
    return QStringLiteral("platform.MapPin");
}

MapPinAnnotationView::MapPinAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier)
    : MapAnnotationView(std::move(annotation), reuseIdentifier)
{
    setSize(QSizeF(22, 34));
    setCenterOffset(QPointF(0, -17)); // the tip on the point
    setCanShowCallout(true);
}

void MapPinAnnotationView::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // r is half the frame's width, so the head circle spans the full width at the top of the
    // frame.
    const qreal r = rect.width() / 2;
    const QPointF head(rect.center().x(), rect.top() + r);
    QPainterPath pin;
    pin.moveTo(rect.center().x(), rect.bottom());
    // Qt measures angles counter-clockwise from three o'clock. The arc runs 300 degrees from -60
    // to 240, leaving a gap at the bottom. arcTo draws a line from the tip to the arc's start, and
    // closeSubpath draws the line back to the tip.
    pin.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), -60, 300);
    pin.closeSubpath();
    painter.setPen(QPen(QColor(150, 20, 20), 1));
    painter.setBrush(QColor(230, 60, 50));
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The white dot's radius is r / 2.8, centred in the head.
    painter.drawEllipse(head, r / 2.8, r / 2.8);
    painter.restore();
}

} // namespace platform
