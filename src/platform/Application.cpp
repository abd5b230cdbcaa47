#include "platform/Application.h"

#include "platform/ApplicationDelegate.h"

#include <QTimer>

namespace platform {

Application& Application::shared()
{
    // Never destroyed: screens may still ask for it while the process winds down.
    static auto* instance = new Application;
    return *instance;
}

void Application::setDelegate(ApplicationDelegate* delegate)
{
    m_delegate = delegate;
}

bool Application::launch(const QVariantMap& launchOptions)
{
    return m_delegate ? m_delegate->applicationDidFinishLaunching(launchOptions) : true;
}

void Application::enterBackground()
{
    if (m_state == State::Background)
        return;
    if (m_delegate)
        m_delegate->applicationWillResignActive();
    m_state = State::Background;
    if (m_delegate)
        m_delegate->applicationDidEnterBackground();
    emit stateChanged(m_state);
}

void Application::enterForeground()
{
    if (m_state != State::Background)
        return;
    m_state = State::Inactive;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground();
    m_state = State::Active;
    if (m_delegate)
        m_delegate->applicationDidBecomeActive();
    emit stateChanged(m_state);
}

bool Application::openURL(const QUrl& url, const QVariantMap& options)
{
    return m_delegate ? m_delegate->applicationOpenURL(url, options) : false;
}

void Application::openURLFromApp(const QUrl& url, const QString& sourceApplication)
{
    QTimer::singleShot(0, this, [this, url, sourceApplication] {
        openURL(url, {{QStringLiteral("sourceApplication"), sourceApplication}});
    });
}

void Application::setApplicationIconBadgeNumber(int number)
{
    if (m_badge == number)
        return;
    m_badge = number;
    emit badgeNumberChanged(number);
}

void Application::scheduleLocalNotification(const QVariantMap& notification)
{
    m_localNotifications.append(notification);
}

void Application::cancelAllLocalNotifications()
{
    m_localNotifications.clear();
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    if (m_networkActivity == visible)
        return;
    m_networkActivity = visible;
    emit networkActivityIndicatorVisibleChanged(visible);
}

void Application::setStatusBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated);
    if (m_statusBarHidden == hidden)
        return;
    m_statusBarHidden = hidden;
    emit statusBarChanged();
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated)
{
    Q_UNUSED(animated);
    if (m_statusBarStyle == style)
        return;
    m_statusBarStyle = style;
    emit statusBarChanged();
}

} // namespace platform
