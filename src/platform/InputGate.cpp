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
    // Every change of the screens, sliding or at once, and its count at the last press.
    quint64 changes = 0;
    quint64 changesAtPress = 0;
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
    ++state().changes;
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
        return screensChanged();
    const QDeadlineTimer until(ms);
    if (until.deadlineNSecs() > state().until.deadlineNSecs())
        state().until = until;
    screensMove();
}

void InputGate::screensChanged()
{
    ++state().changes;
}

bool InputGate::admitPress(Press press)
{
    GateState& gate = state();
    if (!inBurst())
        gate.burstSawMove = false;
    // The hand pressed twice at one spot, aiming both at what was there at the first press: a screen that
    // came since is not what it aimed at, slides or not.
    if (moving() || (press == Press::DoubleClick && gate.changes != gate.changesAtPress))
        gate.burstSawMove = true;
    gate.lastPress.start();
    gate.changesAtPress = gate.changes;
    return !gate.burstSawMove;
}

bool InputGate::isHeld()
{
    return moving() || (state().burstSawMove && inBurst());
}

bool InputGate::isMoving()
{
    return moving();
}

void InputGate::reset()
{
    state() = GateState{};
}

} // namespace platform
