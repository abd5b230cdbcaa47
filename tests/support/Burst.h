#pragma once

#include <QElapsedTimer>

#include <functional>

#include "support/Wait.h"

namespace testsupport {

// An impatient hand: count clicks, gapMs apart, each given by click. The pace is kept from the first click,
// so a slow turn of the event loop does not stretch the burst into clicks a user would make one by one.
inline void burst(int count, int gapMs, const std::function<void()>& click)
{
    QElapsedTimer started;
    started.start();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const qint64 at = qint64(i) * gapMs;
            (void)waitUntil([&] { return started.elapsed() >= at; }, gapMs + 1000);
        }
        click();
    }
}

} // namespace testsupport
