/*
 * Tests the shared PushService. Every test resets it first, because its state carries over between
 * tests. registerForRemoteNotificationTypes emits a 32-byte token through deviceTokenRegistered
 * some time after the call, and registrationID appears only once setupWithOption and
 * registerDeviceToken have both run. Alerts arrive on a local socket opened by listen, one JSON
 * object per line. Each line gets a reply: an error for bad JSON, and otherwise a reply that
 * depends on whether the receiver kept the alert.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThreadPool>

#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "support/Wait.h"

using namespace platform;

TEST(PushService, RegistersAndHandsOutAnIdOnlyWhenSetUpAndRegistered)
{
    PushService& push = PushService::shared();
    push.reset();
    QObject owner;
    QStringList posted;
    for (const QString& name :
         {PushService::kNetworkDidSetup, PushService::kNetworkDidRegister, PushService::kNetworkDidLogin})
        NotificationCenter::defaultCenter().addObserver(&owner, name,
                                                        [&posted](const Notification& n) { posted << n.name; });

    // The spy must be connected before the request, because the token is emitted later from the
    // event loop.
    QSignalSpy tokens(&push, &PushService::deviceTokenRegistered);
    push.registerForRemoteNotificationTypes(7);
    EXPECT_EQ(tokens.count(), 0) << "the token arrives later, not inside the call";
    ASSERT_TRUE(testsupport::waitUntil([&] { return tokens.count() == 1; }));
    const QByteArray token = tokens.first().first().toByteArray();
    EXPECT_EQ(token.size(), 32);

    // Setup alone gives no registrationID; a registered device token is also needed.
    push.setupWithOption({}, QStringLiteral("7d40c9e2a1f5b8306c2e9d17"), QStringLiteral("AppStore"), false, QString());
    EXPECT_TRUE(push.registrationID().isEmpty());
    push.registerDeviceToken(token);
    EXPECT_FALSE(push.registrationID().isEmpty());
    // The three notifications are posted in this order: setup, register, then login.
    EXPECT_EQ(posted, (QStringList{PushService::kNetworkDidSetup, PushService::kNetworkDidRegister,
                                   PushService::kNetworkDidLogin}));
}

TEST(PushService, ATokenAskedForBeforeAResetIsNotHandedOverAfterIt)
{
    PushService& push = PushService::shared();
    push.reset();
    QSignalSpy tokens(&push, &PushService::deviceTokenRegistered);
    push.registerForRemoteNotificationTypes(7);
    push.reset(); // a later test (or a later launch) starts clean
    push.registerForRemoteNotificationTypes(7);
    // The token is made on a worker that writes the device identifier and syncs it: a busy disk may take seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tokens.count() == 1; }, 30000));
    // Lets the worker behind the first request finish, then watches for 200 more, so a late token
    // from before the reset would be counted.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(testsupport::waitUntil([&] { return tokens.count() > 1; }, 200));
    EXPECT_EQ(tokens.count(), 1);
    push.reset();
}

TEST(PushService, AlertsArriveThroughTheLocalSocket)
{
    PushService& push = PushService::shared();
    push.reset();
    QSignalSpy received(&push, &PushService::remoteNotificationReceived);
    ASSERT_TRUE(push.listen(Config::shared().home() + QStringLiteral("/push.sock")));

    QLocalSocket client;
    client.connectToServer(push.socketName());
    ASSERT_TRUE(client.waitForConnected(2000));
    // The bad line gets an error reply, and the JSON line after it is still handled.
    client.write("not json\n");
    client.write(R"({"aps":{"alert":"您的订单已到期"}})"
                 "\n");
    client.flush();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.count() == 1; }));
    const QJsonObject payload = received.first().first().toJsonObject();
    EXPECT_EQ(payload.value(QStringLiteral("aps")).toObject().value(QStringLiteral("alert")).toString(),
              QStringLiteral("您的订单已到期"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return client.bytesAvailable() > 0 && client.canReadLine(); }));
    // The error reply is read only after the alert has been received, so the bad line did not stop
    // reading.
    EXPECT_EQ(client.readLine(), QByteArray("error: one JSON object per line\n"));
    push.reset();
}

TEST(PushService, OnlyAnAlertTheAppKeptIsAcknowledged)
{
    PushService& push = PushService::shared();
    push.reset();
    ASSERT_TRUE(push.listen(Config::shared().home() + QStringLiteral("/push.sock")));
    QLocalSocket client;
    client.connectToServer(push.socketName());
    ASSERT_TRUE(client.waitForConnected(2000));
    // Sends one line and returns the service's one-line reply.
    const auto answer = [&client](const QByteArray& line) {
        client.write(line + "\n");
        client.flush();
        EXPECT_TRUE(testsupport::waitUntil([&] { return client.canReadLine(); }));
        return client.readLine();
    };
    // No receiver: nothing was kept.
    EXPECT_EQ(answer(R"({"aps":{"alert":"a"}})"), QByteArray("error: not stored\n"));
    bool keep = false;
    // The receiver's return value decides the reply: false gives "not stored" and true gives "ok".
    push.setReceiver([&keep](const QJsonObject&) { return keep; });
    EXPECT_EQ(answer(R"({"aps":{"alert":"b"}})"), QByteArray("error: not stored\n"));
    keep = true;
    EXPECT_EQ(answer(R"({"aps":{"alert":"c"}})"), QByteArray("ok\n"));
    push.reset();
}
