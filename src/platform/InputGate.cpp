#include "platform/InputGate.h"

#include <QDeadlineTimer>

namespace platform {

namespace {
struct GateState
{
    int running = 0;
    QDeadlineTimer until{0};
};
GateState& state()
{
    static GateState gate;
    return gate;
}
} // namespace

void InputGate::acquire()
{
    ++state().running;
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
}

bool InputGate::isHeld()
{
    return state().running > 0 || !state().until.hasExpired();
}

void InputGate::reset()
{
    state() = GateState{};
}

} // namespace platform
