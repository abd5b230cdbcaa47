#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Our stand-in for the push-notification service client. It registers the device (a stable token made
// from the vendor identifier), hands out a registration ID once set up and registered, posts its status
// notifications, and delivers alerts. Alerts come from tests (deliverRemoteNotification) or, in a running
// app, as one JSON payload per line through a local socket (listen()), each answered "ok" once the app
// kept it and with an error line otherwise, so that its sender knows to send it again.
class PushService : public QObject
{
    Q_OBJECT
public:
    // Status notifications posted on platform::NotificationCenter (object: none).
    static const QString kNetworkDidSetup;
    static const QString kNetworkDidClose;
    static const QString kNetworkDidRegister;
    static const QString kNetworkDidLogin;
    static const QString kNetworkDidReceiveMessage;
    static const QString kServiceError;

    static PushService& shared();

    // The app asks for permission and a device token; the token arrives through deviceTokenRegistered.
    void registerForRemoteNotificationTypes(unsigned types);
    void setupWithOption(const QVariantMap& launchOptions, const QString& appKey, const QString& channel,
                         bool apsForProduction, const QString& advertisingIdentifier);
    void registerDeviceToken(const QByteArray& deviceToken);
    void handleRemoteNotification(const QJsonObject& payload);
    void showLocalNotificationAtFront(const QVariantMap& notification);

    QString registrationID() const; // empty until set up and registered
    unsigned notificationTypes() const { return m_types; }
    QString appKey() const { return m_appKey; }

    // What the app does with an alert: true when it kept it. Only a kept alert is acknowledged to its
    // sender; without a receiver nothing is kept.
    using Receiver = std::function<bool(const QJsonObject& payload)>;
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    // Delivery from outside the app: observers hear of it, then the receiver; true when it was kept.
    bool deliverRemoteNotification(const QJsonObject& payload);
    bool listen(const QString& socketName); // a path or a name for QLocalServer
    QString socketName() const;

    // For tests: forget everything.
    void reset();

signals:
    void deviceTokenRegistered(const QByteArray& token);
    void registrationFailed(const QString& error);
    void remoteNotificationReceived(const QJsonObject& payload);
    void localNotificationShown(const QVariantMap& notification);

private:
    explicit PushService(QObject* parent = nullptr);
    void updateRegistration();
    void readSocketLine(QLocalSocket* socket);

    unsigned m_types = 0;
    bool m_setUp = false;
    QString m_appKey;
    QByteArray m_deviceToken;
    QString m_registrationID;
    int m_generation = 0; // a token asked for before reset() is not handed over after it
    QLocalServer* m_server = nullptr;
    Receiver m_receiver;
};

} // namespace platform
