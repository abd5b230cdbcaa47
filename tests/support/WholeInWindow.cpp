/*
 * Checks whether widgets fit the window. scrollTo moves an area's two bars so a widget comes into
 * its viewport. wholeInWindow scrolls every enclosing area first, then cuts the widget by the
 * window and each parent. cutOff runs that check over a screen and describes each widget still
 * cut.
 */
#include "support/WholeInWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <tuple>

namespace testsupport {

void scrollTo(QScrollArea* area, QWidget* widget)
{
    if (!area->widget())
        return;
    const QRect at(widget->mapTo(area->widget(), QPoint()), widget->size());
    const QSize view = area->viewport()->size();
    // Both axes alike. Example: view height 100, bar at 0, widget rows 150..169: 170 > 100 sets
    // 70, 150 is not below 70, so rows 70..169 show the widget.
    for (auto [bar, low, high, span] : {std::tuple{area->horizontalScrollBar(), at.left(), at.right(), view.width()},
                                        std::tuple{area->verticalScrollBar(), at.top(), at.bottom(), view.height()}}) {
        int value = bar->value();
        if (high + 1 > value + span)
            value = high + 1 - span;
        // The near edge is checked last, so a widget larger than the view keeps its top or left
        // edge in sight.
        if (low < value)
            value = low;
        bar->setValue(value);
    }
}

bool wholeInWindow(QWidget* widget, QWidget* window, QRect* shown)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        // Any other scroll area, such as a list or text view, scrolls its own rows, so the widget
        // counts as shown whole.
        if (auto* area = qobject_cast<QScrollArea*>(up))
            scrollTo(area, widget);
        else if (qobject_cast<QAbstractScrollArea*>(up))
            return (*shown = widget->rect(), true);
    }
    const QRect whole(widget->mapTo(window, QPoint()), widget->size());
    *shown = whole & window->rect();
    // Each parent up to the window may clip the widget further.
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        *shown &= QRect(up->mapTo(window, QPoint()), up->size());
    return *shown == whole;
}

QStringList cutOff(QWidget* screen, QWidget* window, const std::function<bool(QWidget*)>& which)
{
    QStringList cut;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!which(widget) || !widget->isVisible() || widget->size().isEmpty())
            continue;
        QRect shown;
        if (wholeInWindow(widget, window, &shown))
            continue;
        QString name = widget->objectName();
        if (const auto* button = qobject_cast<QAbstractButton*>(widget); name.isEmpty() && button)
            name = button->text();
        if (const auto* label = qobject_cast<QLabel*>(widget); name.isEmpty() && label)
            name = label->text();
        const QPoint at = widget->mapTo(window, QPoint());
        cut.append(QStringLiteral("%1 (%2x%3 at %4,%5, %6x%7 shown)")
                       .arg(name)
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(shown.width())
                       .arg(shown.height()));
    }
    return cut;
}

} // namespace testsupport
