#pragma once

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The platform's reachability flag bits.
namespace ReachabilityFlag {
enum : quint32 {
    TransientConnection = 0x1,
    Reachable = 0x2,
    ConnectionRequired = 0x4,
    ConnectionOnTraffic = 0x8,
    InterventionRequired = 0x10,
    ConnectionOnDemand = 0x20,
    IsLocalAddress = 0x10000,
    IsDirect = 0x20000,
    IsWWAN = 0x40000,
};
} // namespace ReachabilityFlag
using ReachabilityFlags = quint32;

// The cellular radio in use, as the telephony information names it; None when there is no radio
// or the technology is unknown.
enum class RadioAccessTechnology {
    None,
    GPRS,
    Edge,
    WCDMA,
    HSDPA,
    HSUPA,
    CDMA1x,
    CDMAEVDORev0,
    CDMAEVDORevA,
    CDMAEVDORevB,
    eHRPD,
    LTE,
};

// One watched target (a host name or an address). Its callback runs on the main thread whenever
// the target's flags change while it is scheduled.
class ReachabilityTarget
{
public:
    using Callback = std::function<void(ReachabilityFlags flags)>;

    virtual ~ReachabilityTarget() = default;

    // The flags now; nothing when they cannot be read.
    virtual std::optional<ReachabilityFlags> flags() const = 0;
    // Registers the callback and starts watching; false when either fails. Scheduling again
    // replaces the callback.
    virtual bool schedule(Callback onChange) = 0;
    virtual void unschedule() = 0;
};

// The platform's reachability service. The system's is used unless a test installs another.
class ReachabilityBackend
{
public:
    virtual ~ReachabilityBackend() = default;

    // Nothing when the platform cannot make the target.
    virtual std::unique_ptr<ReachabilityTarget> targetWithHostName(const QString& hostName) = 0;
    virtual std::unique_ptr<ReachabilityTarget> targetWithAddress(const QHostAddress& address) = 0;
    virtual RadioAccessTechnology currentRadioAccessTechnology() const = 0;

    static ReachabilityBackend& current();
    // Targets made before keep working with the backend that made them. nullptr: back to the system's.
    static void install(std::shared_ptr<ReachabilityBackend> backend);
};

} // namespace platform
