/*
 * On glibc builds, configure pins the size from which blocks are mapped on their own, and soon
 * queues one heap trim; with other C libraries both do nothing.
 */
#include "platform/MemoryRelease.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void MemoryRelease::configure()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, mappedFromBytes); // a fixed bar is never raised
#endif
}

void MemoryRelease::soon()
{
#if defined(__GLIBC__)
    // Cleared only by the queued call, so every request made before it runs shares a single trim.
    static bool pending = false;
    QCoreApplication* application = QCoreApplication::instance();
    if (pending || !application || QCoreApplication::closingDown())
        return;
    pending = true;
    QTimer::singleShot(0, application, [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

} // namespace platform
