#pragma once

#include <QRect>
#include <QStringList>

#include <functional>

class QScrollArea;
class QWidget;

namespace testsupport {

// Scrolls the area so that the widget's far edges, then its near ones, lie in its viewport.
void scrollTo(QScrollArea* area, QWidget* widget);

// Whether the widget lies whole within the window, and within every parent up to it, once each scroll area
// it lies in has scrolled it into view (inner first, a pager's other page included). A list or a text view
// scrolls its own rows and counts as showing them. shown: what of the widget the window shows, in window
// coordinates.
bool wholeInWindow(QWidget* widget, QWidget* window, QRect* shown);

// The visible widgets of the screen that pass the test and that no scrolling brings whole into the window,
// one description each: name or text, size, place in the window and the size shown.
QStringList cutOff(QWidget* screen, QWidget* window, const std::function<bool(QWidget*)>& which);

} // namespace testsupport
