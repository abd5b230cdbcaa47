/*
 * Wraps one platform reachability target. It is created only through factories that return null
 * when the platform gives no target, so every instance holds one. startNotifier reposts each
 * change of the target as a notification carrying this object, and the destructor unschedules it
 * before the target goes. currentReachabilityStatus reads the target's current flags and maps them
 * either by the Wi-Fi-only rule or by the general rule. For cellular links, the general rule also
 * asks the platform for the radio technology.
 */
#include "services/LMReachability.h"

#include "platform/NotificationCenter.h"

using platform::RadioAccessTechnology;
using platform::ReachabilityBackend;
using platform::ReachabilityFlags;
using namespace platform::ReachabilityFlag;

QString LMReachability::changedNotificationName()
{
    return QStringLiteral("kQXNetworkReachabilityChangedNotification");
}

LMReachability::LMReachability(std::unique_ptr<platform::ReachabilityTarget> target, bool alwaysReturnLocalWiFiStatus)
    : m_reachabilityRef(std::move(target))
    , m_alwaysReturnLocalWiFiStatus(alwaysReturnLocalWiFiStatus)
{}

LMReachability::~LMReachability()
{
    // The scheduled callback captures this, so it is unscheduled before the members are destroyed.
    stopNotifier();
}

std::unique_ptr<LMReachability> LMReachability::make(std::unique_ptr<platform::ReachabilityTarget> target,
                                                     bool alwaysReturnLocalWiFiStatus)
{
    if (!target)
        return nullptr;
    return std::unique_ptr<LMReachability>(new LMReachability(std::move(target), alwaysReturnLocalWiFiStatus));
}

std::unique_ptr<LMReachability> LMReachability::reachabilityWithHostName(const QString& hostName)
{
    return make(ReachabilityBackend::current().targetWithHostName(hostName));
}

std::unique_ptr<LMReachability> LMReachability::reachabilityWithAddress(const QHostAddress& address)
{
    return make(ReachabilityBackend::current().targetWithAddress(address));
}

std::unique_ptr<LMReachability> LMReachability::reachabilityForInternetConnection()
{
    return reachabilityWithAddress(QHostAddress(QHostAddress::AnyIPv4));
}

std::unique_ptr<LMReachability> LMReachability::reachabilityForLocalWiFi()
{
    return make(ReachabilityBackend::current().targetWithAddress(QHostAddress(QStringLiteral("169.254.0.0"))), true);
}

bool LMReachability::startNotifier()
{
    // The callback ignores the flags it receives; listeners read the status again from the posted
    // object.
    return m_reachabilityRef->schedule([this](ReachabilityFlags) {
        platform::NotificationCenter::defaultCenter().postNotificationName(changedNotificationName(),
                                                                           QVariant::fromValue<QObject*>(this));
    });
}

void LMReachability::stopNotifier()
{
    m_reachabilityRef->unschedule();
}

int LMReachability::currentReachabilityStatus() const
{
    const auto flags = m_reachabilityRef->flags();
    // No flags from the platform counts as not reachable.
    if (!flags)
        return NotReachable;
    return m_alwaysReturnLocalWiFiStatus ? localWiFiStatusForFlags(*flags) : networkStatusForFlags(*flags);
}

int LMReachability::networkStatusForFlags(ReachabilityFlags flags) const
{
    if (!(flags & Reachable))
        return NotReachable;

    int status = NotReachable;
    // Example: off cellular, Reachable with ConnectionRequired and no on-demand flag stays 0.
    // Adding ConnectionOnTraffic without InterventionRequired makes it 1.
    if (!(flags & ConnectionRequired))
        status = ReachableViaWiFi;
    if ((flags & (ConnectionOnDemand | ConnectionOnTraffic)) && !(flags & InterventionRequired))
        status = ReachableViaWiFi;
    if (!(flags & IsWWAN))
        return status;

    // On a cellular link the radio in use tells the generation; without it only the flags are left.
    switch (ReachabilityBackend::current().currentRadioAccessTechnology()) {
    case RadioAccessTechnology::None:
        break;
    case RadioAccessTechnology::LTE:
        return ReachableVia4G;
    case RadioAccessTechnology::Edge:
    case RadioAccessTechnology::GPRS:
        return ReachableVia2G;
    default:
        return ReachableVia3G;
    }
    // Example: with no radio reported, TransientConnection with ConnectionRequired gives 3, and
    // TransientConnection alone gives 4. Without the transient flag the result is 2.
    if (flags & TransientConnection)
        return (flags & ConnectionRequired) ? ReachableVia2G : ReachableVia3G;
    return ReachableViaWWAN;
}

int LMReachability::localWiFiStatusForFlags(ReachabilityFlags flags) const
{
    // Both flags are needed: Reachable without IsDirect gives 0.
    return ((flags & Reachable) && (flags & IsDirect)) ? ReachableViaWiFi : NotReachable;
}
