#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Runs an action once, on the event loop's next turn after the first paint of a widget or of anything
// inside it. Start-up measurements use it to stop at the first painted screen.
class FirstPaintWatch : public QObject
{
    Q_OBJECT
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> action, QObject* parent = nullptr);

    // The action of start-up measurements: prints "first-paint-us <microseconds since the epoch>" on
    // stdout (the wall clock the measuring script reads before it starts the process) and quits.
    static void reportAndQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_action;
    bool m_fired = false;
};
