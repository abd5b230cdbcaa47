#include "platform/PushService.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/DeviceIdentity.h"
#include "platform/NotificationCenter.h"

namespace platform {

const QString PushService::kNetworkDidSetup = QStringLiteral("PushNetworkDidSetup");
const QString PushService::kNetworkDidClose = QStringLiteral("PushNetworkDidClose");
const QString PushService::kNetworkDidRegister = QStringLiteral("PushNetworkDidRegister");
const QString PushService::kNetworkDidLogin = QStringLiteral("PushNetworkDidLogin");
const QString PushService::kNetworkDidReceiveMessage = QStringLiteral("PushNetworkDidReceiveMessage");
const QString PushService::kServiceError = QStringLiteral("PushServiceError");

PushService& PushService::shared()
{
    static PushService* instance = new PushService; // lives as long as the process
    return *instance;
}

PushService::PushService(QObject* parent)
    : QObject(parent)
{}

void PushService::registerForRemoteNotificationTypes(unsigned types)
{
    m_types = types;
    // The platform answers later, never inside the call, as a real registration does. The token comes from
    // the device identifier, which its first use writes to disk and syncs: a worker does that, so that the
    // launch (whose first frame this answer would precede) never waits for the disk.
    const int generation = m_generation;
    QtConcurrent::run([] {
        return QCryptographicHash::hash(DeviceIdentity::vendorIdentifier().toUtf8(), QCryptographicHash::Sha256);
    }).then(this, [this, generation](const QByteArray& token) {
        // A worker done before its continuation was attached runs it inside this call: the answer still waits
        // for a later turn of the loop.
        QMetaObject::invokeMethod(
            this,
            [this, generation, token] {
                if (generation == m_generation)
                    emit deviceTokenRegistered(token);
            },
            Qt::QueuedConnection);
    });
}

void PushService::setupWithOption(const QVariantMap&, const QString& appKey, const QString&, bool, const QString&)
{
    m_appKey = appKey;
    m_setUp = true;
    NotificationCenter::defaultCenter().postNotificationName(kNetworkDidSetup);
    updateRegistration();
}

void PushService::registerDeviceToken(const QByteArray& deviceToken)
{
    m_deviceToken = deviceToken;
    updateRegistration();
}

void PushService::updateRegistration()
{
    if (!m_setUp || m_deviceToken.isEmpty() || !m_registrationID.isEmpty())
        return;
    const QByteArray seed = m_appKey.toUtf8() + m_deviceToken;
    m_registrationID = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(18));
    NotificationCenter::defaultCenter().postNotificationName(kNetworkDidRegister);
    NotificationCenter::defaultCenter().postNotificationName(kNetworkDidLogin);
}

QString PushService::registrationID() const
{
    return m_registrationID;
}

void PushService::handleRemoteNotification(const QJsonObject&)
{
    // The service only counts what it hands over; nothing to do on this side.
}

void PushService::showLocalNotificationAtFront(const QVariantMap& notification)
{
    emit localNotificationShown(notification);
}

bool PushService::deliverRemoteNotification(const QJsonObject& payload)
{
    emit remoteNotificationReceived(payload);
    return m_receiver && m_receiver(payload);
}

bool PushService::listen(const QString& socketName)
{
    delete m_server;
    m_server = new QLocalServer(this);
    QLocalServer::removeServer(socketName);
    if (!m_server->listen(socketName)) {
        NotificationCenter::defaultCenter().postNotificationName(kServiceError);
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readSocketLine(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

QString PushService::socketName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void PushService::readSocketLine(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            socket->write("error: one JSON object per line\n");
            continue;
        }
        // Acknowledged once the app kept it, never before nor otherwise.
        socket->write(deliverRemoteNotification(document.object()) ? "ok\n" : "error: not stored\n");
    }
}

void PushService::reset()
{
    delete m_server;
    m_server = nullptr;
    m_types = 0;
    m_setUp = false;
    m_appKey.clear();
    m_deviceToken.clear();
    m_registrationID.clear();
    m_receiver = nullptr;
    ++m_generation;
}

} // namespace platform
