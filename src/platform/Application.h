#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

namespace platform {

class ApplicationDelegate;

// The app as the phone sees it: its delegate, whether it runs in the foreground, the badge on its
// icon, its scheduled local notifications, the status bar it asks for and the network activity
// indicator. Main thread only.
class Application : public QObject
{
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };
    enum class StatusBarStyle { Default, LightContent };

    static Application& shared();
    static constexpr int statusBarFullHeight = 20;

    void setDelegate(ApplicationDelegate* delegate); // not owned
    ApplicationDelegate* delegate() const { return m_delegate; }

    // Hands the launch to the delegate; true when there is none.
    bool launch(const QVariantMap& launchOptions = {});
    State applicationState() const { return m_state; }
    // Foreground → background: resign active, then entered background. Nothing when already there.
    void enterBackground();
    // Background → foreground: will enter foreground, then became active. Nothing when active.
    void enterForeground();
    // The app's open-URL entry: what the delegate answers (false without a delegate).
    bool openURL(const QUrl& url, const QVariantMap& options = {});
    // Another app opening our URL: it arrives on a later turn of the event loop, never inside the call.
    void openURLFromApp(const QUrl& url, const QString& sourceApplication);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);

    // A scheduled local notification is a dictionary ("alertBody", "fireDate", "userInfo", ...).
    void scheduleLocalNotification(const QVariantMap& notification);
    QList<QVariantMap> scheduledLocalNotifications() const { return m_localNotifications; }
    void cancelAllLocalNotifications();

    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible);

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // The status bar's frame height: 20 points, 0 while it is hidden.
    int statusBarHeight() const { return m_statusBarHidden ? 0 : statusBarFullHeight; }

signals:
    void stateChanged(platform::Application::State state);
    void badgeNumberChanged(int number);
    void networkActivityIndicatorVisibleChanged(bool visible);
    void statusBarChanged();

private:
    Application() = default;

    ApplicationDelegate* m_delegate = nullptr;
    State m_state = State::Active;
    int m_badge = 0;
    QList<QVariantMap> m_localNotifications;
    bool m_networkActivity = false;
    bool m_statusBarHidden = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
};

} // namespace platform
