/*
 * Draws a ring as two arcs with flat ends: a track over the whole sweep, then a progress arc over
 * the stored fraction of it. Each setter stores its value and schedules a repaint.
 */
#include "platform/ProgressRingView.h"

#include <QPainter>

#include <cmath>

namespace platform {

ProgressRingView::ProgressRingView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgressRingView::setTrackColor(const QColor& color)
{
    m_trackColor = color;
    update();
}

void ProgressRingView::setProgressColor(const QColor& color)
{
    m_progressColor = color;
    update();
}

void ProgressRingView::setStartAngle(double degrees)
{
    m_startAngle = degrees;
    update();
}

void ProgressRingView::setEndAngle(double degrees)
{
    m_endAngle = degrees;
    update();
}

void ProgressRingView::setLineWidth(double width)
{
    // Negative widths become 0.
    m_lineWidth = std::max(0.0, width);
    update();
}

void ProgressRingView::setProgress(double progress)
{
    // NaN is mapped first, since it fails every comparison; 1.4 becomes 1 and -0.2 becomes 0.
    m_progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    update();
}

void ProgressRingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half the pen width keeps the stroke inside the widget.
    const double inset = m_lineWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
    const double sweep = m_endAngle - m_startAngle;
    const auto arc = [&](const QColor& colour, double span) {
        QPen pen(colour, m_lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Negated because these angles grow clockwise: a start of -90 gives 1440 (the top), and a
        // 360 sweep gives -5760, a whole ring drawn clockwise.
        painter.drawArc(box, int(std::lround(-m_startAngle * 16)), int(std::lround(-span * 16)));
    };
    arc(m_trackColor, sweep);
    // No progress arc is drawn at zero progress.
    if (m_progress > 0)
        arc(m_progressColor, sweep * m_progress);
}

} // namespace platform
