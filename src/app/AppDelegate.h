#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "platform/ApplicationDelegate.h"
#include "platform/WeChatPay.h"
#include "platform/Window.h"

class LMLoginViewController;
class LMMainViewController;
class LMWelcomeViewController;

// The application's delegate: start-up and the first screen, the moves between background and
// foreground, push alerts, and the return of the payment apps through the open-URL entry.
class AppDelegate : public QObject, public platform::ApplicationDelegate, public platform::WeChatResponseDelegate
{
    Q_OBJECT
public:
    static const QString kWeChatAppId;
    static const QString kPushAppKey;
    static const QString kPushChannel;

    // The window is the platform's; start-up fills and shows it.
    explicit AppDelegate(platform::Window* window, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Gives UIManager the app's login screen and main menu, for the screens that switch between them.
    static void installPages();

    platform::Window* window() const { return m_window; }
    // The first screen start-up made, while it lives.
    LMLoginViewController* loginView() const;
    LMMainViewController* mainView() const;
    LMWelcomeViewController* welcomeView() const;

    bool applicationDidFinishLaunching(const QVariantMap& launchOptions) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    bool applicationOpenURL(const QUrl& url, const QVariantMap& options) override;
    void onResp(const platform::WeChatResponse& response) override;

    void initAppParam();
    void enterWelcomeView();
    void enterLoginView();
    void enterMainView();

    // The push service's callbacks (wired from platform::PushService's signals).
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString& error);
    // True when the alert was stored (only then is it acknowledged to its sender).
    bool didReceiveRemoteNotification(const QJsonObject& payload);
    void didReceiveLocalNotification(const QVariantMap& notification);

    // Shows the alert in the notice banner and files it in the message store.
    bool showHud(const QString& alert);
    // The dictionary as readable text for the log; empty for an empty dictionary.
    static QString logDic(const QJsonObject& dictionary);

private:
    QPointer<platform::Window> m_window;
    QPointer<LMLoginViewController> m_loginView;
    QPointer<LMMainViewController> m_mainView;
    QPointer<LMWelcomeViewController> m_welcomeView;
};
