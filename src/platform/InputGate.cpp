#include "platform/InputGate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace platform {

namespace {
struct GateState
{
    int running = 0;
    QDeadlineTimer until{0};
    QElapsedTimer lastPress; // invalid until the first press
    ulong lastStamp = 0;     // the window system's time of the last press, 0 when it gave none
    bool inputUnderWay = false;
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
// The next press, made by the hand at stamp on the window system's clock, belongs to the burst under way. A
// press is timed by its stamp where it has one: a busy app takes a burst's presses late, but its clicks were
// made as close together as their stamps say.
bool inBurst(ulong stamp)
{
    const GateState& gate = state();
    if (!gate.lastPress.isValid())
        return false;
    if (stamp != 0 && gate.lastStamp != 0 && stamp >= gate.lastStamp &&
        stamp - gate.lastStamp < ulong(InputGate::burstPauseMs))
        return true;
    return inBurst();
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

bool InputGate::admitPress(Press press, ulong stamp)
{
    GateState& gate = state();
    if (!inBurst(stamp))
        gate.burstSawMove = false;
    // The hand pressed twice at one spot, aiming both at what was there at the first press: a screen that
    // came since is not what it aimed at, slides or not.
    if (moving() || (press == Press::DoubleClick && gate.changes != gate.changesAtPress))
        gate.burstSawMove = true;
    gate.lastPress.start();
    gate.lastStamp = stamp;
    gate.changesAtPress = gate.changes;
    return !gate.burstSawMove;
}

void InputGate::inputDelivered()
{
    GateState& gate = state();
    if (gate.inputUnderWay || !QCoreApplication::instance())
        return;
    gate.inputUnderWay = true;
    // Posted: it runs once the input and what it does at once are over, if nothing else came first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &InputGate::inputOver, Qt::QueuedConnection);
}

void InputGate::inputOver()
{
    state().inputUnderWay = false;
}

void InputGate::toastShown()
{
    // A refusal comes while the press it refuses is handled, over a screen that stays. An answer that comes
    // later, while the hand still hammers, tells that the screen under the burst changed.
    if (!state().inputUnderWay && inBurst())
        state().burstSawMove = true;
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
