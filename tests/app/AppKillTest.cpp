// The real app binary killed in the middle and started again on the same data folder: killed during a
// burst of pushes, and killed again and again while it starts (when it stores the user record and
// downloads the avatar). Everything stored before a kill is there and readable after it: the settings file
// parses and holds the login, the message store opens whole with every message the app acknowledged, and
// the avatar decodes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include "platform/Config.h"
#include "support/AppRoadTest.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");

class AppKillTest : public testsupport::AppRoadTest
{
protected:
    void TearDown() override
    {
        kill();
        AppRoadTest::TearDown();
    }

    QString home() const { return platform::Config::shared().home(); }
    QString avatarPath() const { return home() + QStringLiteral("/tmp/headimage/%1.png").arg(kDemoPhone); }

    // The built app on the data folder against the devserver, headless.
    void startApp()
    {
        kill();
        app = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("CHENGLAN_HOME"), home());
        environment.insert(QStringLiteral("CHENGLAN_APP_SERVER"), devserver.baseUrl());
        app->setProcessEnvironment(environment);
        app->setStandardOutputFile(QProcess::nullDevice());
        app->setStandardErrorFile(home() + QStringLiteral("/app.log"), QIODevice::Append);
        app->start(QStringLiteral(CHENGLAN_APP_PATH), {});
        ASSERT_TRUE(app->waitForStarted(10000));
    }
    // SIGKILL: no handler runs, nothing is flushed.
    void kill()
    {
        if (!app)
            return;
        app->kill();
        app->waitForFinished(10000);
        app.reset();
    }
    // A connection to the running app's push socket (it listens once its window is up); null when none
    // comes in time.
    std::unique_ptr<QLocalSocket> pushSocket()
    {
        auto socket = std::make_unique<QLocalSocket>();
        const bool connected = waitUntil(
            [&] {
                socket->connectToServer(home() + QStringLiteral("/push.sock"));
                return socket->waitForConnected(200);
            },
            30000);
        return connected ? std::move(socket) : nullptr;
    }

    // What is stored, as a fresh start of the app reads it.
    void expectSettingsWhole()
    {
        QFile file(home() + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(document[QStringLiteral("lmLoginAccount")][QStringLiteral("value")].toString(), kDemoPhone);
        EXPECT_TRUE(document[QStringLiteral("lmUserInfo")][QStringLiteral("value")].isObject()); // the user record
    }
    // The message store's texts; a failure when it does not open whole. Opened for writing, as the app opens
    // it: a kill in the middle of a write leaves a journal that the next opening rolls back, which a
    // read-only connection cannot do.
    QSet<QString> storedMessages()
    {
        sqlite3* db = nullptr;
        const QByteArray path = (home() + QStringLiteral("/Documents/message.db")).toUtf8();
        EXPECT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QSet<QString> texts;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok");
        } else {
            ADD_FAILURE() << "the message store does not open: " << sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
        if (sqlite3_prepare_v2(db, "SELECT message FROM message_Table", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
        return texts;
    }
    void expectAvatarDecodes() { EXPECT_FALSE(QImage(avatarPath()).isNull()) << avatarPath().toStdString(); }

    std::unique_ptr<QProcess> app;
};

} // namespace

TEST_F(AppKillTest, KilledDuringPushesAndWhileStartingLosesNothingStored)
{
    // The demo user logs in (the app stores the login); the child app then starts logged in, stores the
    // user record and downloads the avatar again.
    ASSERT_NE(logIn(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(avatarPath()); }, 10000));
    ASSERT_TRUE(QFile::remove(avatarPath()));
    ASSERT_NO_FATAL_FAILURE(startApp());
    std::unique_ptr<QLocalSocket> socket = pushSocket();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !QImage(avatarPath()).isNull(); }, 20000));

    // A burst of pushes, one line at a time, killed while the app is still taking them: each one it
    // acknowledged (before it died) is stored.
    const auto line = [](int i) { return QStringLiteral(R"({"aps":{"alert":"停车提醒 %1"}})").arg(i).toUtf8() + '\n'; };
    QByteArray answers;
    const auto readAnswers = [&] {
        if (socket->bytesAvailable() || socket->waitForReadyRead(1))
            answers += socket->readAll();
        return int(answers.count("ok\n"));
    };
    int sent = 0;
    while (readAnswers() < 60 && sent < 1000) {
        socket->write(line(sent++));
        socket->waitForBytesWritten(1000);
    }
    for (int i = 0; i < 100; ++i)
        socket->write(line(sent++));
    socket->flush();
    kill();
    socket->waitForReadyRead(200);
    const int acknowledged = readAnswers();
    ASSERT_GE(acknowledged, 60);
    socket.reset();
    ASSERT_NO_FATAL_FAILURE(expectSettingsWhole());
    expectAvatarDecodes();
    const QSet<QString> afterBurst = storedMessages();
    for (int i = 0; i < acknowledged; ++i)
        EXPECT_TRUE(afterBurst.contains(QStringLiteral("停车提醒 %1").arg(i))) << i;

    // Killed at points of its start-up, when it writes the user record and the avatar again.
    for (const int ms : {20, 80, 150, 250, 400, 700, 1000}) {
        ASSERT_NO_FATAL_FAILURE(startApp());
        QThread::msleep(ms);
        kill();
        ASSERT_NO_FATAL_FAILURE(expectSettingsWhole()) << ms;
        expectAvatarDecodes();
    }

    // Started again for good: it takes pushes as before and every stored message is still there.
    ASSERT_NO_FATAL_FAILURE(startApp());
    socket = pushSocket();
    ASSERT_NE(socket, nullptr);
    socket->write(QByteArrayLiteral(R"({"aps":{"alert":"停车提醒 again"}})") + '\n');
    ASSERT_TRUE(socket->waitForReadyRead(10000));
    EXPECT_EQ(socket->readAll(), QByteArrayLiteral("ok\n"));
    kill();
    const QSet<QString> atEnd = storedMessages();
    EXPECT_TRUE(atEnd.contains(afterBurst));
    EXPECT_TRUE(atEnd.contains(QStringLiteral("停车提醒 again")));
    ASSERT_NO_FATAL_FAILURE(expectSettingsWhole());
    expectAvatarDecodes();
}
