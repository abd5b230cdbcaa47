#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform {

// What a map draws over its content: the accuracy ring of the user's position, the callout of the
// selected marker, the scale bar and the compass.
class MapDecorations
{
public:
    static void accuracyRing(QPainter& painter, const QPointF& centre, double radius);
    // Above `anchor` (the marker's frame); texts drawn as plain text, elided to maxWidth.
    static void callout(QPainter& painter, const QRectF& anchor, const QString& title, const QString& subtitle,
                        const QFont& font, int maxWidth);
    // A round length in metres or kilometres at most 90 pixels long, from `origin` (its left end).
    static void scaleBar(QPainter& painter, double metersPerPixel, const QPointF& origin);
    static void compass(QPainter& painter, const QPointF& centre);
};

} // namespace platform
