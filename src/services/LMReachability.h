#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

#include "platform/ReachabilityBackend.h"

// One watched reachability target and the rules that turn its flags into a network status:
// 0 none, 1 Wi-Fi, 2 cellular of unknown technology, 3 2G, 4 3G, 5 4G.
class LMReachability : public QObject
{
    Q_OBJECT
public:
    enum NetworkStatus : int {
        NotReachable = 0,
        ReachableViaWiFi = 1,
        ReachableViaWWAN = 2,
        ReachableVia2G = 3,
        ReachableVia3G = 4,
        ReachableVia4G = 5,
    };

    // Each gives nothing when the platform cannot make the target.
    static std::unique_ptr<LMReachability> reachabilityWithHostName(const QString& hostName);
    static std::unique_ptr<LMReachability> reachabilityWithAddress(const QHostAddress& address);
    static std::unique_ptr<LMReachability> reachabilityForInternetConnection(); // 0.0.0.0, the default route
    static std::unique_ptr<LMReachability> reachabilityForLocalWiFi();          // 169.254.0.0

    ~LMReachability() override;

    // Posts "kQXNetworkReachabilityChangedNotification" (object: this) on every change of the target.
    bool startNotifier();
    void stopNotifier();

    int currentReachabilityStatus() const;
    int networkStatusForFlags(platform::ReachabilityFlags flags) const;
    int localWiFiStatusForFlags(platform::ReachabilityFlags flags) const;

    platform::ReachabilityTarget* reachabilityRef() const { return m_reachabilityRef.get(); }
    bool alwaysReturnLocalWiFiStatus() const { return m_alwaysReturnLocalWiFiStatus; }

    static QString changedNotificationName(); // "kQXNetworkReachabilityChangedNotification"

private:
    LMReachability(std::unique_ptr<platform::ReachabilityTarget> target, bool alwaysReturnLocalWiFiStatus);
    static std::unique_ptr<LMReachability> make(std::unique_ptr<platform::ReachabilityTarget> target,
                                                bool alwaysReturnLocalWiFiStatus = false);

    std::unique_ptr<platform::ReachabilityTarget> m_reachabilityRef;
    bool m_alwaysReturnLocalWiFiStatus = false;
};
