/*
 * A row of checkable push buttons in one exclusive button group, whose ids are the segment
 * indices. Every change of selection or colour runs restyle, which rebuilds each button's style
 * sheet, and resizeEvent places the buttons side by side.
 */
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QResizeEvent>

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : QWidget(parent)
{
    // An exclusive group unchecks the previous button when another is checked, so at most one
    // segment is selected.
    m_group.setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QPushButton(items.at(i), this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        m_group.addButton(button, i);
    }
    // With no items no button is checked, and selectedSegmentIndex then reports the group's -1.
    if (!items.isEmpty())
        m_group.button(0)->setChecked(true);
    // idClicked comes only from user clicks, not from setChecked. The restyle runs before the
    // signal because the click changed which button is filled.
    connect(&m_group, &QButtonGroup::idClicked, this, [this](int id) {
        restyle();
        emit valueChanged(id);
    });
    restyle();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index with no button leaves the selection as it was, but the restyle still runs.
    if (QAbstractButton* button = m_group.button(index))
        button->setChecked(true);
    restyle();
}

void SegmentedControl::setTintColor(const QColor& color)
{
    m_tint = color;
    restyle();
}

void SegmentedControl::setBackgroundColor(const QColor& color)
{
    m_background = color;
    restyle();
}

void SegmentedControl::restyle()
{
    const QString tint = m_tint.name(QColor::HexArgb);
    // name() without a format drops the alpha, so a zero-alpha colour would otherwise come out as
    // an opaque colour.
    const QString background = m_background.alpha() == 0 ? QStringLiteral("transparent") : m_background.name();
    const QList<QAbstractButton*> buttons = m_group.buttons();
    for (QAbstractButton* button : buttons) {
        const int id = m_group.id(button);
        const bool first = id == 0;
        // Only the outer ends get the 4px corners. With a single segment, both sides are rounded.
        const bool last = id == buttons.size() - 1;
        const QString radius = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                                              "border-top-right-radius: %2px; border-bottom-right-radius: %2px;")
                                   .arg(first ? 4 : 0)
                                   .arg(last ? 4 : 0);
        // A checked button swaps fill and text colours, and the border stays the tint.
        const bool on = button->isChecked();
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 "
                                             "font-size: 13px; padding: 0; }")
                                  .arg(on ? tint : background, on ? background : tint, tint, radius));
    }
}

void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QList<QAbstractButton*> buttons = m_group.buttons();
    if (buttons.isEmpty())
        return;
    const int w = event->size().width();
    const int h = event->size().height();
    for (QAbstractButton* button : buttons) {
        const int id = m_group.id(button);
        // Integer edges leave no gaps. For example, w=100 and 3 buttons give 0–33, 33–66 and
        // 66–100, so the widths are 33, 33 and 34.
        const int left = w * id / int(buttons.size());
        const int right = w * (id + 1) / int(buttons.size());
        button->setGeometry(left, 0, right - left, h);
    }
}
