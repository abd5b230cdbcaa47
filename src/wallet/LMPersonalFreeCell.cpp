/*
 * Draws a table row by hand. paintEvent fills it white, or grey while pressed, and draws a
 * hairline under the text. When set, it also draws a check mark in the right-hand 40 pixels.
 * textLabel makes the label lazily, and resizeEvent keeps it in the band between the 15-pixel
 * inset and that accessory area. A press followed by a release inside the row emits tapped; a
 * release outside only clears the pressed look.
 */
#include "wallet/LMPersonalFreeCell.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kTextInset = 15;
constexpr int kAccessoryWidth = 40;
} // namespace

LMPersonalFreeCell::LMPersonalFreeCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(reuseIdentifier);
    // The row paints its own background in paintEvent, so no styled background is drawn.
    setAttribute(Qt::WA_StyledBackground, false);
}

QLabel* LMPersonalFreeCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new QLabel(this);
        m_textLabel->setObjectName(QStringLiteral("textLabel"));
        m_textLabel->setTextFormat(Qt::PlainText);
        m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label lets mouse events through, so presses on the text still reach the row and
        // count as a tap.
        m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textLabel->setGeometry(kTextInset, 0, width() - kTextInset - kAccessoryWidth, height());
        m_textLabel->show();
    }
    return m_textLabel;
}

void LMPersonalFreeCell::setCheckmark(bool on)
{
    if (m_checkmark == on)
        return;
    m_checkmark = on;
    update();
}

void LMPersonalFreeCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_pressed ? QColor(0xd9, 0xd9, 0xd9) : Qt::white);
    painter.fillRect(QRect(kTextInset, height() - 1, width() - kTextInset, 1), QColor(0xe0, 0xe0, 0xe0));
    if (!m_checkmark)
        return;
    // The platform's check mark: a short and a long stroke in the tint blue.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x00, 0x7a, 0xff), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - kAccessoryWidth / 2.0, height() / 2.0);
    const QPointF points[] = {centre + QPointF(-6, 0), centre + QPointF(-2, 5), centre + QPointF(7, -6)};
    painter.drawPolyline(points, 3);
}

void LMPersonalFreeCell::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    update();
    event->accept();
}

void LMPersonalFreeCell::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    event->accept();
    if (inside)
        emit tapped();
}

void LMPersonalFreeCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_textLabel)
        m_textLabel->setGeometry(kTextInset, 0, width() - kTextInset - kAccessoryWidth, height());
}
