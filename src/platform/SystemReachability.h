#pragma once

#include "platform/ReachabilityBackend.h"

namespace platform {

class ReachabilityMonitor;

// The desktop's reachability, judged for the configured application server without ever resolving
// a name: a loopback address is always reachable; any other target is reachable while a
// non-loopback interface is up. The default route and the link-local network follow the server
// (a loopback server needs no link), and the link-local network counts as direct, since a desktop
// has no cellular link. No radio. Changes come from the system's network information when a
// backend for it loads, else from polling the interfaces.
class SystemReachability : public ReachabilityBackend
{
public:
    SystemReachability();
    ~SystemReachability() override;

    std::unique_ptr<ReachabilityTarget> targetWithHostName(const QString& hostName) override;
    std::unique_ptr<ReachabilityTarget> targetWithAddress(const QHostAddress& address) override;
    RadioAccessTechnology currentRadioAccessTechnology() const override;

    // The same judgement, exposed for tests: interface state and server locality given.
    static ReachabilityFlags flagsForHost(const QString& hostName, bool linkUp);
    static ReachabilityFlags flagsForAddress(const QHostAddress& address, bool linkUp, bool serverIsLocal);
    static bool isLoopbackHost(const QString& hostName);

    static constexpr int kPollIntervalMs = 3000;

private:
    std::shared_ptr<ReachabilityMonitor> m_monitor;
};

} // namespace platform
