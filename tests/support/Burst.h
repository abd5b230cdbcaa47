#pragma once

#include <QElapsedTimer>

#include <functional>

#include "support/DesktopMouse.h"
#include "support/Wait.h"

namespace testsupport {

// An impatient hand: count clicks, gapMs apart, each given by click with the moment the hand makes it (on
// DesktopMouse's clock, for its stamp). The pace is kept from the first click, so a slow turn of the event loop
// does not stretch the burst into clicks a user would make one by one; a click the loop takes late still
// bears the moment it was made, as a window system stamps it.
inline void burst(int count, int gapMs, const std::function<void(ulong at)>& click)
{
    QElapsedTimer started;
    started.start();
    const ulong first = DesktopMouse::now();
    for (int i = 0; i < count; ++i) {
        const qint64 at = qint64(i) * gapMs;
        if (i > 0)
            (void)waitUntil([&] { return started.elapsed() >= at; }, gapMs + 1000);
        click(first + ulong(at));
    }
}

} // namespace testsupport
