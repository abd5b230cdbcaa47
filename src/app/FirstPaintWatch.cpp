/*
 * Installs an application-wide event filter that sees every event until a paint reaches the
 * watched widget or any widget inside it. It then removes the filter and queues the action once
 * for the event loop's next turn.
 */
#include "app/FirstPaintWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

FirstPaintWatch::FirstPaintWatch(QWidget* widget, std::function<void()> action, QObject* parent)
    : QObject(parent)
    , m_widget(widget)
    , m_action(std::move(action))
{
    qApp->installEventFilter(this);
}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_fired && event->type() == QEvent::Paint && m_widget && watched->isWidgetType()) {
        auto* painted = static_cast<QWidget*>(watched);
        if (painted == m_widget || m_widget->isAncestorOf(painted)) {
            m_fired = true;
            qApp->removeEventFilter(this);
            // The action is queued so it runs after this paint has been delivered. Because the
            // timer is tied to this watch, destroying the watch drops the call.
            QTimer::singleShot(0, this, [this] {
                if (m_action)
                    m_action();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintWatch::reportAndQuit()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("first-paint-us %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stdout);
    QApplication::quit();
}
