#pragma once

namespace platform {

// One switch for every animation of the app. Tests turn animations off, so that fades and slides end at once.
class Animation
{
public:
    static void setEnabled(bool enabled);
    static bool enabled();
    // The duration to use for an animation designed to last ms milliseconds: ms, or 0 while disabled.
    static int duration(int ms);
};

} // namespace platform
