#include "platform/InputGate.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace platform {

namespace {
struct GateState
{
    int running = 0;
    QDeadlineTimer until{0};
    QElapsedTimer lastPress; // invalid until the first press
    bool burstSawMove = false;
};
GateState& state()
{
    static GateState gate;
    return gate;
}
bool moving()
{
    return state().running > 0 || !state().until.hasExpired();
}
// The last press came so recently that the next one belongs to the same burst.
bool inBurst()
{
    return state().lastPress.isValid() && !state().lastPress.hasExpired(InputGate::burstPauseMs);
}
// Screens begin to move: the burst under way, if any, moved them (its first click, or a late answer to it).
void screensMove()
{
    if (inBurst())
        state().burstSawMove = true;
}
} // namespace

void InputGate::acquire()
{
    ++state().running;
    screensMove();
}

void InputGate::release()
{
    if (state().running > 0)
        --state().running;
}

void InputGate::holdFor(int ms)
{
    if (ms <= 0)
        return;
    const QDeadlineTimer until(ms);
    if (until.deadlineNSecs() > state().until.deadlineNSecs())
        state().until = until;
    screensMove();
}

bool InputGate::admitPress()
{
    GateState& gate = state();
    if (!inBurst())
        gate.burstSawMove = false;
    if (moving())
        gate.burstSawMove = true;
    gate.lastPress.start();
    return !gate.burstSawMove;
}

bool InputGate::isHeld()
{
    return moving() || (state().burstSawMove && inBurst());
}

void InputGate::reset()
{
    state() = GateState{};
}

} // namespace platform
