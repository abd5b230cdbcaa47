/*
 * Holds an installable backend in a static shared_ptr. current() returns it when set, and
 * otherwise a process-lifetime SystemReachability created on first use.
 */
#include "platform/ReachabilityBackend.h"

#include "platform/SystemReachability.h"

namespace platform {

namespace {

std::shared_ptr<ReachabilityBackend>& installed()
{
    static std::shared_ptr<ReachabilityBackend> backend;
    return backend;
}

} // namespace

ReachabilityBackend& ReachabilityBackend::current()
{
    if (const auto& backend = installed())
        return *backend;
    // Never destroyed: targets may outlive the static destructors' order.
    static auto* system = new SystemReachability;
    return *system;
}

void ReachabilityBackend::install(std::shared_ptr<ReachabilityBackend> backend)
{
    // Passing nullptr empties the slot, so current() falls back to the system's backend.
    installed() = std::move(backend);
}

} // namespace platform
