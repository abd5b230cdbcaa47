/*
 * Draws one centred row of round dots, one per page, with the current page's dot in its own
 * colour; each setter clamps its value and schedules a repaint.
 */
#include "platform/PageControl.h"

#include <QPainter>

#include <algorithm>

namespace platform {

namespace {
constexpr qreal kDot = 6;
constexpr qreal kGap = 6;
} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent)
{
    // The dots only show state, so clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    // A smaller page count pulls the current page back into range; with zero pages it becomes 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color)
{
    m_currentTint = color;
    update();
}

void PageControl::paintEvent(QPaintEvent*)
{
    if (m_pages <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Row width: three pages give 3*6 + 2*6 = 30, so in a 100-wide widget the first dot starts at
    // x = 35.
    const qreal total = m_pages * kDot + (m_pages - 1) * kGap;
    qreal x = (width() - total) / 2;
    const qreal y = (height() - kDot) / 2;
    for (int page = 0; page < m_pages; ++page) {
        painter.setBrush(page == m_current ? m_currentTint : m_tint);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kGap;
    }
}

} // namespace platform
