/*
 * Clips a push button to a shape whose chosen corners are rounded. setStyle maps a style number to
 * a set of corners, outline traces that shape, and updateMask turns it into the widget's mask. The
 * mask is rebuilt on every resize and style change, so it always follows the current size.
 */
#include "parking/APRoundedButton.h"

#include <QRegion>

namespace {

enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, All = 15 };

// Styles 0–3 round one corner, 4–7 the two corners of one side, and 8 and 9 all but one; any other
// number rounds all four.
unsigned cornersOf(int style)
{
    switch (style) {
    case 0:
        return BottomLeft;
    case 1:
        return BottomRight;
    case 2:
        return TopLeft;
    case 3:
        return TopRight;
    case 4:
        return BottomLeft | BottomRight;
    case 5:
        return TopLeft | TopRight;
    case 6:
        return TopLeft | BottomLeft;
    case 7:
        return TopRight | BottomRight;
    case 8:
        return All & ~BottomLeft;
    case 9:
        return All & ~TopLeft;
    default:
        return All;
    }
}

} // namespace

APRoundedButton::APRoundedButton(QWidget* parent)
    : QPushButton(parent)
{}

void APRoundedButton::setStyle(int style)
{
    m_style = style;
    updateMask();
    update();
}

QPainterPath APRoundedButton::outline(const QRectF& r, int style)
{
    const unsigned corners = cornersOf(style);
    // The radii are 20 wide and 30 high, halved for small buttons: a 30 × 40 button gets 15 × 20.
    const double rx = qMin(20.0, r.width() / 2);
    const double ry = qMin(30.0, r.height() / 2);
    QPainterPath path;
    // Clockwise from the top edge; each named corner is a quarter ellipse.
    path.moveTo(r.left() + ((corners & TopLeft) ? rx : 0), r.top());
    if (corners & TopRight) {
        path.lineTo(r.right() - rx, r.top());
        // arcTo angles are in degrees, counter-clockwise from three o'clock, so the negative
        // sweeps run clockwise along with the path.
        path.arcTo(QRectF(r.right() - 2 * rx, r.top(), 2 * rx, 2 * ry), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (corners & BottomRight) {
        path.lineTo(r.right(), r.bottom() - ry);
        path.arcTo(QRectF(r.right() - 2 * rx, r.bottom() - 2 * ry, 2 * rx, 2 * ry), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (corners & BottomLeft) {
        path.lineTo(r.left() + rx, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * ry, 2 * rx, 2 * ry), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    if (corners & TopLeft) {
        path.lineTo(r.left(), r.top() + ry);
        path.arcTo(QRectF(r.left(), r.top(), 2 * rx, 2 * ry), 180, -90);
    } else {
        path.lineTo(r.topLeft());
    }
    path.closeSubpath();
    return path;
}

void APRoundedButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    updateMask();
}

void APRoundedButton::updateMask()
{
    // Skipped while the button has no size; resizeEvent calls it again once it has one.
    if (size().isEmpty())
        return;
    // The path is flattened to a polygon of whole pixels, so the arc edges are stepped rather than
    // smooth.
    setMask(QRegion(outline(QRectF(rect()), m_style).toFillPolygon().toPolygon()));
}
