/*
 * A content widget slides left over action buttons stacked at the row's right edge. m_offset runs
 * from 0 (closed) to minus the buttons' total width (open). setOffset clamps it, moves the content
 * and shows or hides the buttons. The mouse handlers tell a drag from a tap by kTapSlop and snap
 * the row open or shut on release.
 */
#include "ui/SwipeRow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

// A press that moves less than this is a tap.
constexpr int kTapSlop = 6;

} // namespace

SwipeRow::SwipeRow(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    m_content->setObjectName(QStringLiteral("swipeRowContent"));
    setFocusPolicy(Qt::ClickFocus);
}

QPushButton* SwipeRow::addRightUtilityButton(const QString& title, const QColor& background)
{
    // Taken before the append, so the index equals the button's position in m_buttons.
    const int index = int(m_buttons.size());
    auto* button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("rightUtilityButton%1").arg(index));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; font-size: 15px; }")
                              .arg(background.name()));
    // The click closes the row before reporting which button it was.
    connect(button, &QPushButton::clicked, this, [this, index] {
        hideUtilityButtons();
        emit rightUtilityButtonTriggered(index);
    });
    m_buttons.append(button);
    // Relayout places the new button and re-clamps the offset to the new total width.
    layoutButtons();
    return button;
}

void SwipeRow::showRightUtilityButtons()
{
    setOffset(-buttonsWidth());
}

void SwipeRow::hideUtilityButtons()
{
    setOffset(0);
}

void SwipeRow::setOffset(int offset)
{
    // With two buttons (160px), -200 clamps to -160 and +30 clamps to 0.
    m_offset = qBound(-buttonsWidth(), offset, 0);
    m_content->setGeometry(m_offset, 0, width(), height());
    // Closed, the buttons stay out of reach of clicks and of the keyboard.
    for (const auto& button : m_buttons) {
        if (button)
            button->setVisible(m_offset != 0);
    }
}

void SwipeRow::layoutButtons()
{
    int x = width() - buttonsWidth();
    for (const auto& button : m_buttons) {
        if (button)
            button->setGeometry(x, 0, kButtonWidth, height());
        // x advances even past a deleted button, so each button keeps the slot of its index.
        x += kButtonWidth;
    }
    // The content stays above the buttons, so it covers them wherever it does not slide aside.
    m_content->raise();
    // This resizes the content to the current width at the kept offset.
    setOffset(m_offset);
}

void SwipeRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        showRightUtilityButtons();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_moved = false;
    m_pressX = qRound(event->position().x());
    // The drag is measured from the offset at the press, so an open row can be dragged shut.
    m_pressOffset = m_offset;
    event->accept();
}

void SwipeRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int dx = qRound(event->position().x()) - m_pressX;
    // Once the press has moved 6px or more it counts as a drag until release, even if it comes
    // back.
    if (qAbs(dx) >= kTapSlop)
        m_moved = true;
    if (m_moved)
        setOffset(m_pressOffset + dx);
    event->accept();
}

void SwipeRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
    if (m_moved) {
        // Past half the buttons' width the row snaps open, otherwise shut.
        if (-m_offset > buttonsWidth() / 2)
            showRightUtilityButtons();
        else
            hideUtilityButtons();
        return;
    }
    // A tap on an open row only closes it. tapped is emitted only while closed.
    if (isOpen()) {
        hideUtilityButtons();
        return;
    }
    emit tapped();
}

void SwipeRow::contextMenuEvent(QContextMenuEvent* event)
{
    showRightUtilityButtons();
    event->accept();
}

void SwipeRow::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed only when open, otherwise it goes to the parent handling.
    if (event->key() == Qt::Key_Escape && isOpen()) {
        hideUtilityButtons();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwipeRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}
