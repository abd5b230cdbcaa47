#include "platform/Animation.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> g_enabled{true};
}

void Animation::setEnabled(bool enabled)
{
    g_enabled.store(enabled);
}

bool Animation::enabled()
{
    return g_enabled.load();
}

int Animation::duration(int ms)
{
    return enabled() ? ms : 0;
}

} // namespace platform
