// Start-up, background and foreground, push alerts and the payment apps' return.
#include "app/AppDelegate.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "platform/Alipay.h"
#include "platform/Application.h"
#include "platform/MemoryRelease.h"
#include "platform/NavigationController.h"
#include "platform/NoticeBanner.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMLog.h"
#include "services/LMTool.h"
#include "services/LocalMsgManager.h"
#include "services/ValueText.h"
#include "ui/UIManager.h"

// Passed to the payment registration at start-up. The two below go to the push service's setup.
const QString AppDelegate::kWeChatAppId = QStringLiteral("wxd1f7a0e93b5c8a46");
const QString AppDelegate::kPushAppKey = QStringLiteral("7d7cca59da37169c8ae6823b");
const QString AppDelegate::kPushChannel = QStringLiteral("AppStore");

// The whole of each push payload, for debugging only (off unless the logging rules turn it on).
Q_LOGGING_CATEGORY(lcPushPayload, "chenglan.push.payload", QtInfoMsg)

namespace {

// Decides the first screen: unset means the welcome screen, and it is set on that same launch.
// kFirstLaunch is only written here.
const QString kEverLaunched = QStringLiteral("everLaunched");
const QString kFirstLaunch = QStringLiteral("firstLaunch");
const QString kWXPay = QStringLiteral("WXPay");

// Both payment routes post under the same name, so a listener gets "success", "cancel" or "faile"
// whichever app paid.
void postPayResult(const QString& result)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(kWXPay, result);
}

// Makes the screen only when the pointer is empty, either the first time or after its object was
// destroyed (QPointer then reads null), and reuses it otherwise. Each call wraps it in a new
// navigation controller. Without a window the screen is still made but not shown.
template<typename Screen> void setRoot(platform::Window* window, QPointer<Screen>& property)
{
    if (!property)
        property = new Screen;
    if (window)
        window->setRootViewController(new platform::NavigationController(property));
}

} // namespace

AppDelegate::AppDelegate(platform::Window* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    platform::MemoryRelease::configure(); // decoded pictures give their memory back when they go
    installPages();
    if (m_window)
        m_window->setWindowTitle(QStringLiteral("澄岚停车"));
    auto& push = platform::PushService::shared();
    connect(&push, &platform::PushService::deviceTokenRegistered, this,
            &AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken);
    connect(&push, &platform::PushService::registrationFailed, this,
            &AppDelegate::didFailToRegisterForRemoteNotificationsWithError);
    // The receiver holds a guarded pointer, so a payload arriving after the delegate is gone
    // returns false instead of reaching a destroyed object.
    push.setReceiver([self = QPointer<AppDelegate>(this)](const QJsonObject& payload) {
        return self && self->didReceiveRemoteNotification(payload);
    });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::installPages()
{
    UIManager::sharedInstance().setPageFactories([] { return new LMLoginViewController; },
                                                 [] { return new LMMainViewController; });
}

LMLoginViewController* AppDelegate::loginView() const
{
    return m_loginView;
}

LMMainViewController* AppDelegate::mainView() const
{
    return m_mainView;
}

LMWelcomeViewController* AppDelegate::welcomeView() const
{
    return m_welcomeView;
}

bool AppDelegate::applicationDidFinishLaunching(const QVariantMap& launchOptions)
{
    LMLog::setLMLogType(1);
    // The first launch stores several settings: one save of the file for all of them.
    platform::UserDefaults::Batch settings(platform::UserDefaults::standard());
    initAppParam();

    platform::WeChatPay::registerApp(kWeChatAppId, QStringLiteral("TAVL"));

    auto& push = platform::PushService::shared();
    push.registerForRemoteNotificationTypes(1 | 2 | 4); // badge, sound, alert
    push.setupWithOption(launchOptions, kPushAppKey, kPushChannel, false, QString());

    auto& defaults = platform::UserDefaults::standard();
    // Later launches choose by the stored login status: main menu when logged in, login screen
    // otherwise.
    if (defaults.boolean(kEverLaunched)) {
        qCInfo(lcSystemLog).noquote() << QStringLiteral("second launch再次程序启动");
        if (LMLocalDataGet::shared().loginStatus())
            enterMainView();
        else
            enterLoginView();
    } else {
        defaults.setBoolean(kEverLaunched, true);
        defaults.setBoolean(kFirstLaunch, true);
        qCInfo(lcSystemLog).noquote() << QStringLiteral("first launch第一次程序启动");
        enterWelcomeView();
    }

    if (m_window)
        m_window->makeKeyAndVisible();
    return true;
}

void AppDelegate::initAppParam()
{
    auto& get = LMLocalDataGet::shared();
    auto& set = LMLocalDataSet::shared();
    // A flag of its own, apart from kEverLaunched. On the first run the account starts logged out,
    // with the device UUID as its name and a placeholder password.
    if (!get.notFirstRunApp()) {
        set.loginStatus(false);
        set.account(LMDevice::systemUUID());
        set.passwd(LMLocalDataSet::kPlaceholderPasswd);
        set.notFirstRunApp(true);
    }
    // Written once: the version of the first launch stays, also after an update.
    if (LMTool::sharedServer().checkStringisNULL(get.appVersion()))
        set.appVersion(LMDevice::softVersion());
}

void AppDelegate::enterWelcomeView()
{
    setRoot(m_window.data(), m_welcomeView);
}

void AppDelegate::enterLoginView()
{
    setRoot(m_window.data(), m_loginView);
}

void AppDelegate::enterMainView()
{
    setRoot(m_window.data(), m_mainView);
}

void AppDelegate::applicationDidEnterBackground()
{
    // The badge is cleared both on leaving and on returning.
    platform::Application::shared().setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationWillEnterForeground()
{
    auto& application = platform::Application::shared();
    application.setApplicationIconBadgeNumber(0);
    // Pending local notifications are dropped only on the way back to the foreground.
    application.cancelAllLocalNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken)
{
    platform::PushService::shared().registerDeviceToken(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString& error)
{
    qCInfo(lcSystemLog).noquote()
        << QStringLiteral("did Fail To Register For Remote Notifications With Error: %1").arg(error);
}

bool AppDelegate::didReceiveRemoteNotification(const QJsonObject& payload)
{
    // The push service handles every payload, including those whose alert is then neither shown
    // nor stored.
    platform::PushService::shared().handleRemoteNotification(payload);
    // An alert can carry personal text: only its keys at the default level, the whole of it when asked.
    qCInfo(lcSystemLog).noquote() << QStringLiteral("收到通知:%1").arg(payload.keys().join(QLatin1Char(',')));
    qCDebug(lcPushPayload).noquote() << logDic(payload);

    // The alert is a text, or a dictionary whose "body" is the text; anything else is neither shown
    // nor stored (a row without a readable message helps nobody).
    QJsonValue alert = payload.value(QStringLiteral("aps")).toObject().value(QStringLiteral("alert"));
    // For example, {"aps":{"alert":{"body":"Hi"}}} gives "Hi" and a plain "Hi" gives the same.
    // {"aps":{"alert":5}} or a missing "aps" fails isString below and returns false.
    if (alert.isObject())
        alert = alert.toObject().value(QStringLiteral("body"));
    // The && keeps showHud from running for anything but a text.
    return alert.isString() && showHud(alert.toString());
}

void AppDelegate::didReceiveLocalNotification(const QVariantMap& notification)
{
    platform::PushService::shared().showLocalNotificationAtFront(notification);
}

bool AppDelegate::showHud(const QString& alert)
{
    platform::NoticeBanner::show(
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("welcome/icon_start60")),
        QStringLiteral("澄岚停车"), alert);
    // The banner is shown either way, but the result of the insert becomes the value that
    // didReceiveRemoteNotification returns.
    return LocalMsgManager::getLocalMsgManager().insertMessage(alert);
}

QString AppDelegate::logDic(const QJsonObject& dictionary)
{
    if (dictionary.isEmpty())
        return QString();
    // Qt writes non-ASCII characters as they are, so there are no escapes to turn back.
    return QString::fromUtf8(QJsonDocument(dictionary).toJson(QJsonDocument::Indented)).trimmed();
}

bool AppDelegate::applicationOpenURL(const QUrl& url, const QVariantMap& options)
{
    Q_UNUSED(options);
    // Only this host reaches the two result handlers below. The WeChat handler further down runs
    // for every URL, this one included, and the method always returns true.
    if (url.host() == QLatin1String("safepay")) {
        auto& alipay = platform::Alipay::defaultService();
        alipay.processPaymentResult(url, [](const QVariantMap& result) {
            qCInfo(lcSystemLog).noquote()
                << QStringLiteral("result = %1").arg(logDic(QJsonObject::fromVariantMap(result)));
            const QJsonValue status = QJsonValue::fromVariant(result.value(QStringLiteral("resultStatus")));
            // The status may arrive as text or as a number, so it goes through text to an integer.
            // A status of 9000 posts "success", 6001 posts "cancel", and any other value,
            // including a missing one, posts "faile".
            const int code = ValueText::intValue(ValueText::text(status));
            postPayResult(code == 9000   ? QStringLiteral("success")
                          : code == 6001 ? QStringLiteral("cancel")
                                         : QStringLiteral("faile"));
        });
        alipay.processAuthResult(url, [](const QVariantMap& result) {
            qCInfo(lcSystemLog).noquote()
                << QStringLiteral("result = %1").arg(logDic(QJsonObject::fromVariantMap(result)));
            QString authCode;
            // For "a=1&auth_code=XYZ&b=2", the first part that starts with "auth_code=" loses its
            // 10-character prefix and gives "XYZ". Without such a part the code stays empty. It is
            // only logged, never posted.
            const QStringList parts = result.value(QStringLiteral("result")).toString().split(QLatin1Char('&'));
            for (const QString& part : parts) {
                if (part.startsWith(QLatin1String("auth_code="))) {
                    authCode = part.mid(10);
                    break;
                }
            }
            qCInfo(lcSystemLog).noquote() << QStringLiteral("授权结果 authCode = %1").arg(authCode);
        });
    }
    platform::WeChatPay::handleOpenUrl(url, this);
    return true;
}

void AppDelegate::onResp(const platform::WeChatResponse& response)
{
    qCInfo(lcSystemLog).noquote()
        << QStringLiteral("errcode = %1, errstr = %2").arg(response.errCode).arg(response.errStr);
    // Other kinds of response are only logged. For payments, errCode 0 posts "success", -2 posts
    // "cancel", and anything else posts "faile".
    if (response.kind != platform::WeChatResponse::Payment)
        return;
    postPayResult(response.errCode == 0    ? QStringLiteral("success")
                  : response.errCode == -2 ? QStringLiteral("cancel")
                                           : QStringLiteral("faile"));
}
