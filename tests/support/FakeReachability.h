#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "platform/ReachabilityBackend.h"

namespace testsupport {

using platform::RadioAccessTechnology;
using platform::ReachabilityBackend;
using platform::ReachabilityFlags;
using platform::ReachabilityTarget;

// A reachability service that tests drive: flags per target, the radio in use, targets that cannot
// be made or read, schedules that fail, and change events on demand. Targets are named by their
// host name or by their address text ("0.0.0.0", "169.254.0.0"); a target without flags of its own
// reads the default flags. Main thread only.
class FakeReachability : public ReachabilityBackend
{
public:
    FakeReachability();
    ~FakeReachability() override;

    // Makes a fake and installs it as the current backend.
    static std::shared_ptr<FakeReachability> install();

    std::unique_ptr<ReachabilityTarget> targetWithHostName(const QString& hostName) override;
    std::unique_ptr<ReachabilityTarget> targetWithAddress(const QHostAddress& address) override;
    RadioAccessTechnology currentRadioAccessTechnology() const override;

    void setFlags(const QString& target, ReachabilityFlags flags);
    void setDefaultFlags(ReachabilityFlags flags);
    void setRadioAccessTechnology(RadioAccessTechnology technology);
    void setUnavailable(const QString& target, bool unavailable = true); // the target cannot be made
    void setUnreadable(const QString& target, bool unreadable = true);   // its flags cannot be read
    void setScheduleFails(bool fails);

    // Sets the default route, the link-local network, every other target and the radio so that the
    // network reads as the given status: 0 none, 1 Wi-Fi, 2 cellular of unknown technology, 3 2G,
    // 4 3G, 5 4G. With notify, each scheduled target then reports a change.
    void setNetworkStatus(int status, bool notify = true);

    // Every scheduled target (or those named so) reports a change with its current flags.
    void emitChange(const QString& target = {});

    int scheduledCount(const QString& target = {}) const;
    int madeCount(const QString& target = {}) const; // targets made so far

    static QString defaultRouteName(); // "0.0.0.0"
    static QString linkLocalName();    // "169.254.0.0"

    struct State;

private:
    std::unique_ptr<ReachabilityTarget> make(const QString& name);

    // Shared with the targets, which may outlive this backend.
    std::shared_ptr<State> m_state;
};

} // namespace testsupport
