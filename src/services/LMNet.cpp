/*
 * Keeps one reachability target on the configured application server's host and registers once as
 * an observer of the target's change notification. On each change it works out a status from fresh
 * local Wi-Fi and default-route targets. It then posts that status under its own notification
 * name, with the status under "LMNetworkStatus". Until startNetworkListen has run,
 * curNetworkStatus reports only NotReachable. reset drops both the observer and the target.
 */
#include "services/LMNet.h"

#include <QUrl>

#include "platform/Config.h"
#include "services/LMLog.h"
#include "services/LMTool.h"

namespace {

constexpr unsigned kLogType = 3;

} // namespace

LMNet& LMNet::sharedServer()
{
    // Never destroyed: it lives for the process and outlasts the application object.
    static auto* instance = new LMNet;
    return *instance;
}

QString LMNet::changeNotificationName()
{
    return QStringLiteral("LMNetworkChangeNotification");
}

QString LMNet::statusKey()
{
    return QStringLiteral("LMNetworkStatus");
}

QString LMNet::watchedHostName()
{
    return QUrl(platform::Config::shared().appServer()).host();
}

bool LMNet::startNetworkListen()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The count check stops repeated starts from adding a second observer, which would handle
    // every change twice.
    if (center.observerCount(this, LMReachability::changedNotificationName()) == 0) {
        center.addObserver(this, LMReachability::changedNotificationName(),
                           [this](const platform::Notification& notification) { changeNetworkNotify(notification); });
    }

    m_reachability.reset(); // the old target stops before the new one starts
    m_reachability = LMReachability::reachabilityWithHostName(watchedHostName());
    // A host the platform cannot make a target for gives a null target, and that counts as a
    // failed start.
    const bool started = m_reachability && m_reachability->startNotifier();
    LMLog::printfLogInfo(started ? QStringLiteral("网络监听开启成功！") : QStringLiteral("网络监听开启失败! "),
                         kLogType);
    return started;
}

void LMNet::stopNetworkListen()
{
    if (m_reachability)
        m_reachability->stopNotifier();
}

void LMNet::reset()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_reachability.reset();
}

int LMNet::curNetworkStatus() const
{
    return m_reachability ? m_reachability->currentReachabilityStatus() : LMReachability::NotReachable;
}

QString LMNet::descriptionForStatus(int status)
{
    switch (status) {
    case LMReachability::NotReachable:
        return QStringLiteral("无网络连接状态!");
    case LMReachability::ReachableViaWiFi:
        return QStringLiteral("wifi网络连接状态!");
    case LMReachability::ReachableViaWWAN:
        return QStringLiteral("WWAN网络连接状态!");
    case LMReachability::ReachableVia2G:
        return QStringLiteral("2G网络连接状态!");
    case LMReachability::ReachableVia3G:
        return QStringLiteral("3G网络连接状态!");
    case LMReachability::ReachableVia4G:
        return QStringLiteral("4G网络连接状态!");
    // Any value outside the enum, such as 7, gets the generic text.
    default:
        return QStringLiteral("网络异常");
    }
}

QString LMNet::curNetstatusDescription() const
{
    return descriptionForStatus(curNetworkStatus());
}

void LMNet::showNetworkStatusWithContentView(QWidget* view, double keyboardHeight) const
{
    if (!view)
        return;
    LMTool::sharedServer().showNSStringWithContentView(view, curNetstatusDescription(), keyboardHeight);
}

void LMNet::changeNetworkNotify(const platform::Notification&)
{
    int status = LMReachability::NotReachable;
    const auto localWiFi = LMReachability::reachabilityForLocalWiFi();
    // Local Wi-Fi is checked first. The default-route target is asked only when that target is
    // missing or unreachable; if neither target can be made, the status stays 0.
    if (localWiFi && localWiFi->currentReachabilityStatus() != LMReachability::NotReachable) {
        status = LMReachability::ReachableViaWiFi;
    } else if (const auto internet = LMReachability::reachabilityForInternetConnection()) {
        // From the default route, Wi-Fi (1), plain cellular (2) and any unknown value all become
        // 2, since local Wi-Fi was ruled out above. Statuses 0, 3, 4 and 5 pass through unchanged.
        switch (const int reported = internet->currentReachabilityStatus()) {
        case LMReachability::NotReachable:
        case LMReachability::ReachableVia2G:
        case LMReachability::ReachableVia3G:
        case LMReachability::ReachableVia4G:
            status = reported;
            break;
        default:
            status = LMReachability::ReachableViaWWAN;
            break;
        }
    }

    LMLog::printfLogInfo(curNetstatusDescription(), kLogType);
    // The notification object is empty; the status travels only in the user info under
    // statusKey().
    platform::NotificationCenter::defaultCenter().postNotificationName(changeNotificationName(), {},
                                                                       {{statusKey(), status}});
}
