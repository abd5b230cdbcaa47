// The app's own request layers against the devserver: login, a signed user detail, the avatar upload in
// the app's exact form and its download.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "support/Wait.h"

#include "platform/Clock.h"
#include "platform/Config.h"
#include "services/LMHttp.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct Outcome
{
    bool done = false;
    bool completed = false;
    QJsonValue data;
    QString explain;
};

Outcome request(const QString& method, const QJsonObject& params, LMRequestType type)
{
    Outcome outcome;
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        method, params, type,
        [&outcome](const QJsonValue& data, int, const QString& explain) {
            outcome = {true, true, data, explain};
        },
        [&outcome](const QString& explain) {
            outcome = {true, false, QJsonValue(), explain};
        });
    EXPECT_TRUE(testsupport::waitUntil([&] { return outcome.done; }, 10000)) << method.toStdString();
    return outcome;
}

// Logs the demo user in through the app's client and stores the login as the login screen does.
bool logInAndStore()
{
    const Outcome login =
        request(QStringLiteral("/user/login"),
                {{"usercode", DemoData::kUser}, {"password", DemoData::kPassword}, {"type", "1"}, {"clientid", ""}},
                LMRequestTypePOST);
    EXPECT_TRUE(login.completed) << login.explain.toStdString();
    EXPECT_EQ(login.explain, QStringLiteral("登录成功"));
    LMUserInfo user = LMUserInfo::initWithData(login.data.toObject());
    user.setToken(login.data.toObject().value(QStringLiteral("sid")).toString());
    LMLocalDataSet::shared().account(DemoData::kUser);
    LMLocalDataSet::shared().userInfo(&user);
    return login.completed;
}

} // namespace

TEST_F(DevServerTest, TheAppsClientLogsInReadsTheDetailAndTransfersTheAvatar)
{
    platform::Config::shared().setAppServer(server.baseUrl());
    ASSERT_TRUE(logInAndStore());

    // The header the client signs is the one the server checks.
    const Outcome detail = request(QStringLiteral("/user/detail"), {{"usercode", DemoData::kUser}}, LMRequestTypeGET);
    ASSERT_TRUE(detail.completed) << detail.explain.toStdString();
    EXPECT_EQ(detail.data.toObject().value(QStringLiteral("nickname")).toString(), DemoData::kNickname);
    const Outcome money =
        request(QStringLiteral("/overage/detail_money"), {{"userCode", DemoData::kUser}}, LMRequestTypeGET);
    EXPECT_EQ(money.data.toObject().value(QStringLiteral("overageprice")).toString(), QStringLiteral("88.50"));

    // A wrong old password comes back as the server's text.
    const Outcome change =
        request(QStringLiteral("/user/change_login_psw"),
                {{"phoneNum", DemoData::kUser}, {"olderPsw", "wrong1"}, {"newPsw", "abc123"}}, LMRequestTypeGET);
    EXPECT_FALSE(change.completed);
    EXPECT_EQ(change.explain, QStringLiteral("原密码错误"));

    // The synchronous multipart upload, byte for byte as the app sends it, then the download.
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("picked.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picked, "PNG"));
    const LMResult uploaded = LMHttp::sharedServer().uploadImageToServerWithUrl(
        server.baseUrl() + QStringLiteral("/xq-file-server/upload.do"), picked, QStringLiteral("13800138000_new.png"),
        LMServerDataRequest::xTokenText());
    EXPECT_EQ(uploaded.code, 0) << uploaded.explain.toStdString();

    const QString local = dir.filePath(QStringLiteral("avatar.png"));
    Outcome download;
    const LMPendingRequest pending = LMServerDataRequest::shared().downloadImageWithXToken(
        QString(), server.baseUrl() + QStringLiteral("/xq-file-server/download.do?file=13800138000_new.png"), local,
        [&download](const QJsonValue&, int, const QString& explain) {
            download = {true, true, QJsonValue(), explain};
        },
        [&download](const QString& explain) {
            download = {true, false, QJsonValue(), explain};
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return download.done; }, 10000));
    EXPECT_TRUE(download.completed) << download.explain.toStdString();
    EXPECT_EQ(QImage(local).pixelColor(3, 3), QColor(Qt::darkGreen));
}

TEST_F(DevServerTest, AServerStartedOnAFixedAppClockAcceptsTheAppsHeader)
{
    // The app's clock a day ahead and in another zone: its X-Token stamps are far from the system's time.
    const QTimeZone zone("Asia/Tokyo");
    platform::Clock::setTimeZone(zone);
    platform::Clock::setNow(QDateTime::currentDateTimeUtc().addDays(1).toTimeZone(zone));
    ASSERT_TRUE(server.start());
    platform::Config::shared().setAppServer(server.baseUrl());
    ASSERT_TRUE(logInAndStore());

    const Outcome detail = request(QStringLiteral("/user/detail"), {{"usercode", DemoData::kUser}}, LMRequestTypeGET);
    EXPECT_TRUE(detail.completed) << detail.explain.toStdString();
}
