#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <functional>

#include "platform/InputGate.h"

namespace testsupport {

// One turn of the event loop. Objects given to deleteLater go too, as they would in the app's loop
// (processEvents alone leaves them while no loop runs).
inline void turnEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until the condition holds or the time is up; true when it held. A test that goes on
// after a timeout checks something that never came, so every caller looks at the answer.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        turnEventLoop();
        QThread::msleep(1);
    }
    return true;
}

// Until no screen, sheet or alert moves any more, as the eye waits before its next tap: while they move the
// window takes no click, key or wheel. At once with animations off.
[[nodiscard]] inline bool screensSettled(int timeoutMs = 5000)
{
    return waitUntil([] { return !platform::InputGate::isHeld(); }, timeoutMs);
}

// Runs the event loop for a while, for checks that something does not happen.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        turnEventLoop();
        QThread::msleep(1);
    }
}

} // namespace testsupport
