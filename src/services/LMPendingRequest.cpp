/*
 * Keeps a request's active flag and end hooks in a shared State. The handle owns that State, and
 * the wrappers made by deliver reference it weakly. finish clears the flag once and runs the
 * hooks, so the first of cancel, destruction, reassignment or a delivered callback ends the
 * request.
 */
#include "services/LMPendingRequest.h"

#include <utility>
#include <vector>

class LMPendingRequest::State
{
public:
    bool active = true;
    std::vector<std::function<void()>> ended;
};

LMPendingRequest::~LMPendingRequest()
{
    cancel();
}

LMPendingRequest::LMPendingRequest(LMPendingRequest&& other) noexcept
    : m_state(std::move(other.m_state))
{}

LMPendingRequest& LMPendingRequest::operator=(LMPendingRequest&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

bool LMPendingRequest::isActive() const
{
    return m_state && m_state->active;
}

void LMPendingRequest::cancel()
{
    // Released first: an end hook that reaches this handle again finds it empty.
    if (const std::shared_ptr<State> state = std::exchange(m_state, nullptr))
        finish(*state);
}

void LMPendingRequest::onEnd(std::function<void()> ended)
{
    if (!ended)
        return;
    if (!isActive()) {
        ended();
        return;
    }
    m_state->ended.push_back(std::move(ended));
}

LMPendingRequest LMPendingRequest::begin()
{
    LMPendingRequest request;
    request.m_state = std::make_shared<State>();
    return request;
}

bool LMPendingRequest::finish(State& state)
{
    if (!state.active)
        return false;
    // Cleared before the hooks run, so a hook that reaches finish again gets false, and a late
    // onEnd runs at once.
    state.active = false;
    for (auto& ended : std::exchange(state.ended, {}))
        ended();
    return true;
}
