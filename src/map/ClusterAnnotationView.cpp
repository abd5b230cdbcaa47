/*
 * Draws a lot marker as a square whose side grows with the count. Until the map screen gives it an
 * image it paints an orange disc with a white rim. Each time it moves to a map it replays a scale
 * bounce. setCount sets the size and the layout of the hidden label. The bounce animation is owned
 * by the view and is tracked through a guarded pointer, so it deletes itself when it stops.
 */
#include "map/ClusterAnnotationView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "platform/Animation.h"

ClusterAnnotationView::ClusterAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation,
                                             const QString& reuseIdentifier)
    : MapAnnotationView(std::move(annotation), reuseIdentifier)
{
    // Gives a new view its size before any real count arrives: a side of 25 for a count of 1.
    setCount(1);
}

std::unique_ptr<ClusterAnnotationView>
ClusterAnnotationView::initWithAnnotation(std::shared_ptr<platform::MapAnnotation> annotation,
                                          const QString& reuseIdentifier)
{
    return std::make_unique<ClusterAnnotationView>(std::move(annotation), reuseIdentifier);
}

int ClusterAnnotationView::sideForCount(unsigned count)
{
    // A logistic curve in count^0.4 keeps every side between 22 and 44. Count 0 gives 0.5 × 44 =
    // 22, count 1 gives about 0.574 × 44 ≈ 25, and count 100 gives 1 / (1 + e^−1.89) ≈ 0.869, so a
    // side of 38.
    const float scale = 1.0f / (1.0f + std::exp(-0.3f * std::pow(float(count), 0.4f)));
    return int(std::lround(44.0f * scale));
}

void ClusterAnnotationView::setCount(unsigned count)
{
    m_count = count;
    const double side = sideForCount(count);
    // The map centres a view on its point, so resizing keeps the centre.
    setSize(QSizeF(side, side));
    // The label square is the side divided by 1.3, centred in the view. A side of 25 gives a label
    // of about 19.2 starting about 2.9 in.
    const double label = side / 1.3;
    m_countLabelFrame = QRectF((side - label) / 2, (side - label) / 2, label, label);
    m_countLabelText = QString::number(count);
    setNeedsDisplay();
}

void ClusterAnnotationView::paint(QPainter& painter, const QRectF& rect) const
{
    // An image from the map screen takes over the drawing entirely; the disc is only the fallback.
    if (!image().isNull()) {
        MapAnnotationView::paint(painter, rect);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc is inset by 4 so the 5-wide dark pen stays within the bounds. The 4-wide white pen
    // drawn over the same ellipse leaves half a pixel of the dark pen showing on each side as a
    // shadow edge.
    const QRectF disc = rect.adjusted(4, 4, -4, -4);
    painter.setBrush(QColor(255, 95, 42));
    painter.setPen(QPen(QColor(0, 0, 0, 64), 5));
    painter.drawEllipse(disc);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(disc);
    painter.restore();
}

bool ClusterAnnotationView::pointInside(const QPointF& point) const
{
    // Points on the border count as outside, so touches on the edge of two adjacent markers reach
    // neither.
    return point.x() > 0 && point.y() > 0 && point.x() < size().width() && point.y() < size().height();
}

bool ClusterAnnotationView::isBouncing() const
{
    // The guarded pointer turns null once the animation deletes itself on stopping, so a finished
    // bounce reads as not bouncing.
    return m_bounce && m_bounce->state() == QAbstractAnimation::Running;
}

void ClusterAnnotationView::willMoveToMap(platform::MapView* map)
{
    MapAnnotationView::willMoveToMap(map);
    // Every call restarts the bounce, after the base class has handled the move.
    bounce();
}

void ClusterAnnotationView::bounce()
{
    // Stopping the earlier bounce also deletes it, because it was started with DeleteWhenStopped,
    // so two bounces never set the scale at once.
    if (m_bounce)
        m_bounce->stop();
    const int duration = platform::Animation::duration(bounceMs);
    // With animations turned off (a duration of zero or less), the view is put straight back to
    // full scale instead of being left at a partial scale.
    if (duration <= 0) {
        setScale(1);
        return;
    }
    // Owned by the view: it ends with the view, and a view gone mid-bounce leaves nothing behind.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(duration);
    animation->setKeyValueAt(0.0, 0.05);
    animation->setKeyValueAt(1.0 / 3, 1.1);
    animation->setKeyValueAt(2.0 / 3, 0.9);
    animation->setKeyValueAt(1.0, 1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScale(value.toDouble()); });
    m_bounce = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
