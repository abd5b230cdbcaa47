/*
 * Draws the map's overlay pieces straight onto a QPainter: a translucent accuracy ring, a callout
 * bubble above a marker, a scale bar with a rounded length, and a compass. Each function that
 * paints saves and restores the painter, so the caller's pen, brush, font and hints are left as
 * they were.
 */
#include "platform/MapDecorations.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace platform {

void MapDecorations::accuracyRing(QPainter& painter, const QPointF& centre, double radius)
{
    if (radius < 4)
        return; // hidden under the dot
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 130, 240, 110), 1));
    painter.setBrush(QColor(30, 130, 240, 40));
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void MapDecorations::callout(QPainter& painter, const QRectF& anchor, const QString& title, const QString& subtitle,
                             const QFont& font, int maxWidth)
{
    if (title.isEmpty())
        return;
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QFontMetrics subtitleMetrics(font);
    // The bubble is as wide as the longer of the two lines, capped at maxWidth; longer text is cut
    // to that width with an ellipsis.
    const int textWidth =
        std::min(maxWidth, std::max(titleMetrics.horizontalAdvance(title),
                                    subtitle.isEmpty() ? 0 : subtitleMetrics.horizontalAdvance(subtitle)));
    const int textHeight = titleMetrics.height() + (subtitle.isEmpty() ? 0 : subtitleMetrics.height());
    QRectF bubble(0, 0, textWidth + 20, textHeight + 12);
    // Centred horizontally on the anchor, with its bottom edge 8 pixels above the anchor's top.
    bubble.moveCenter(QPointF(anchor.center().x(), anchor.top() - 8 - bubble.height() / 2));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(bubble, 6, 6);
    const QRectF text = bubble.adjusted(10, 6, -10, -6);
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(QRectF(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft,
                     titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    if (!subtitle.isEmpty()) {
        painter.setFont(font);
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(
            QRectF(text.left(), text.top() + titleMetrics.height(), text.width(), subtitleMetrics.height()),
            Qt::AlignLeft, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
    }
    painter.restore();
}

void MapDecorations::scaleBar(QPainter& painter, double metersPerPixel, const QPointF& origin)
{
    // Picks the longest of 1, 2 or 5 times a power of ten that fits in 90 pixels. For example, at
    // 3 metres per pixel the bar may reach 270 m: the power is 100, 500 is too long, and 200 fits,
    // so the bar shows 200 m and is about 67 pixels wide.
    const double most = metersPerPixel * 90;
    double length = std::pow(10.0, std::floor(std::log10(most)));
    for (const double step : {5.0, 2.0}) {
        if (length * step <= most) {
            length *= step;
            break;
        }
    }
    const double pixels = length / metersPerPixel;
    // From 1000 metres up the label counts kilometres, so 2000 metres shows as 2 with the
    // kilometre unit.
    const QString label =
        length >= 1000 ? QStringLiteral("%1公里").arg(length / 1000) : QStringLiteral("%1米").arg(length);
    painter.save();
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.drawLine(origin, origin + QPointF(pixels, 0));
    // Ticks 5 pixels tall rise at both ends of the bar, and the label sits just above the line.
    painter.drawLine(origin, origin + QPointF(0, -5));
    painter.drawLine(origin + QPointF(pixels, 0), origin + QPointF(pixels, -5));
    painter.drawText(QPointF(origin.x() + 2, origin.y() - 6), label);
    painter.restore();
}

void MapDecorations::compass(QPainter& painter, const QPointF& centre)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(centre, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 50, 40));
    // Nothing here rotates the compass: the red half always points to the top of the painter and
    // the grey half to the bottom.
    painter.drawPolygon(QPolygonF({centre + QPointF(0, -10), centre + QPointF(4, 0), centre + QPointF(-4, 0)}));
    painter.setBrush(QColor(120, 120, 120));
    painter.drawPolygon(QPolygonF({centre + QPointF(0, 10), centre + QPointF(4, 0), centre + QPointF(-4, 0)}));
    painter.restore();
}

} // namespace platform
