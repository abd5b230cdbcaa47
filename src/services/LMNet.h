#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/NotificationCenter.h"
#include "services/LMReachability.h"

class QWidget;

// The process-wide network watch: follows the reachability of the application server's host and
// posts "LMNetworkChangeNotification" with {"LMNetworkStatus": status} on every change.
class LMNet : public QObject
{
    Q_OBJECT
public:
    static LMNet& sharedServer();

    bool startNetworkListen();
    void stopNetworkListen();
    int curNetworkStatus() const;            // 0 before the first start
    QString curNetstatusDescription() const; // the text of curNetworkStatus()
    void showNetworkStatusWithContentView(QWidget* view, double keyboardHeight) const;
    void changeNetworkNotify(const platform::Notification& notification);

    LMReachability* reachability() const { return m_reachability.get(); }

    // For tests: as before the first start.
    void reset();

    static QString descriptionForStatus(int status);
    static QString watchedHostName();        // the configured application server's host
    static QString changeNotificationName(); // "LMNetworkChangeNotification"
    static QString statusKey();              // "LMNetworkStatus"

private:
    LMNet() = default;

    std::unique_ptr<LMReachability> m_reachability;
};
