#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// The mouse as a desktop's window system hands it to the app: through Qt's entry for the window system's
// events, delivered at once, stamped with a time of the caller's choosing (by default the time now, in
// milliseconds of a steady clock). Two presses at one spot within the double-click interval then make a
// double click, as they do under a real hand: the second press reaches the widget as a double click only.
// (QTest's own clicks move their time on by the interval after every release, so they never make one.)
class DesktopMouse
{
public:
    // Now, on the clock the presses are stamped with. It starts far past QTest's own stamps, so that a click of
    // QTest's never seems to follow one of these closely.
    static ulong now()
    {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return ulong(clock.elapsed()) + 100'000'000;
    }

    // At a point of the window: the window routes it to the widget under the point.
    static void press(QWindow* window, QPoint at, ulong time = now()) { send(window, at, true, time); }
    static void release(QWindow* window, QPoint at, ulong time = now()) { send(window, at, false, time); }
    static void click(QWindow* window, QPoint at, ulong time = now())
    {
        press(window, at, time);
        release(window, at, time);
    }
    // At a point of the widget (its centre by default), through its window.
    static void click(QWidget* widget, QPoint at = QPoint(-1, -1), ulong time = now())
    {
        QWidget* top = widget->window();
        const QPoint inWidget = at == QPoint(-1, -1) ? widget->rect().center() : at;
        click(top->windowHandle(), widget->mapTo(top, inWidget), time);
    }

private:
    static void send(QWindow* window, QPoint at, bool down, ulong time)
    {
        const QPointF global = window->mapToGlobal(at);
        qt_handleMouseEvent(window, at, global, down ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                            down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Qt::NoModifier, int(time));
    }
};

} // namespace testsupport
