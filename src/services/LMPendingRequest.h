#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// One action's request while it is under way, held by the screen that started it. Holding an active
// handle is the action's busy state: a second tap that finds it active starts nothing. The answer is
// delivered only while the handle lives: destroying it, or assigning another request to it, drops the
// answer (neither callback runs) and ends what was tied to the request, such as a progress indicator.
// Move-only, main thread only.
class LMPendingRequest
{
public:
    LMPendingRequest() = default;
    ~LMPendingRequest();
    LMPendingRequest(LMPendingRequest&& other) noexcept;
    LMPendingRequest& operator=(LMPendingRequest&& other) noexcept;
    LMPendingRequest(const LMPendingRequest&) = delete;
    LMPendingRequest& operator=(const LMPendingRequest&) = delete;

    // Sent and not yet answered nor dropped. The answer ends it before its callback runs, so the
    // callback may start the next request on the same handle.
    bool isActive() const;
    // Drops the answer and ends the request now.
    void cancel();
    // Runs once when the request ends, whichever way; at once when it is not active.
    void onEnd(std::function<void()> ended);

    // A new active handle, for the code that sends the request, or for an action that waits on another
    // answer than the server's (a payment app's result).
    static LMPendingRequest begin();
    // Wraps one of the request's callbacks: it runs only while the handle lives and the request is
    // active, after ending it. Every callback of one request is wrapped by the same handle.
    template<typename Callback> auto deliver(Callback callback) const;

private:
    class State;
    static bool finish(State& state);
    std::shared_ptr<State> m_state;
};

template<typename Callback> auto LMPendingRequest::deliver(Callback callback) const
{
    return [weak = std::weak_ptr<State>(m_state), callback = std::move(callback)](auto&&... args) {
        const std::shared_ptr<State> held = weak.lock();
        if (!held || !finish(*held))
            return;
        if constexpr (std::is_constructible_v<bool, const Callback&>) {
            if (!callback)
                return;
        }
        callback(std::forward<decltype(args)>(args)...);
    };
}
