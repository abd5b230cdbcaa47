#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <httplib.h>

#include "platform/Clock.h"
#include "support/DevServerProcess.h"

namespace {

// Runs a server with the options and a data folder of its own; its exit status, or -1 when it keeps running.
int exitOf(const QStringList& options, QString* errors)
{
    QTemporaryDir data;
    QProcess process;
    process.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                  options + QStringList{QStringLiteral("--data"), data.path()});
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// Two servers on one port would split the app's requests between two data sets.
TEST(DevServerPort, APortThatIsTakenIsRefused)
{
    testsupport::DevServerProcess first;
    ASSERT_TRUE(first.start());
    QString errors;
    EXPECT_EQ(exitOf({QStringLiteral("--port"), QString::number(first.port())}, &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(first.port())))
        << errors.toStdString();
    EXPECT_TRUE(first.isRunning());

    // Whatever else holds the port.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    EXPECT_EQ(exitOf({QStringLiteral("--port"), QString::number(other.serverPort())}, &errors), 1);
}

// A test that stops its server expects its port dead until it starts it again, even while other test
// binaries start servers of their own beside it (a free port is one that nothing is bound to).
TEST(DevServerPort, AStoppedServersPortStaysTakenUntilItStartsAgain)
{
    testsupport::DevServerProcess server;
    for (const bool killed : {false, true}) {
        ASSERT_TRUE(server.start());
        const int port = server.port();
        killed ? server.kill() : server.stop();
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(2, 0);
        const auto answer = client.Get("/");
        EXPECT_FALSE(answer) << killed;
        EXPECT_EQ(answer.error(), httplib::Error::Connection) << killed;
        QTcpSocket other;
        EXPECT_FALSE(other.bind(QHostAddress::LocalHost, quint16(port), QAbstractSocket::DontShareAddress)) << killed;
    }
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.isRunning());
}

// Stays are priced hour by hour on the local clock of the server's zone; where that clock is put forward
// or back, the app and the server need not agree on a price, so such a zone is refused with a text that
// says why.
TEST(DevServerStart, AZoneWhoseClocksChangeIsRefused)
{
    for (const char* zone : {"Europe/London", "America/New_York", "Australia/Sydney"}) {
        QString errors;
        EXPECT_EQ(exitOf({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--time-zone"),
                          QString::fromLatin1(zone)},
                         &errors),
                  1)
            << zone;
        EXPECT_TRUE(errors.contains(
            QStringLiteral("the time zone '%1' puts its clocks forward or back").arg(QString::fromLatin1(zone))))
            << errors.toStdString();
    }
    for (const char* zone : {"Asia/Shanghai", "Asia/Tokyo", "UTC"}) {
        platform::Clock::setTimeZone(QTimeZone(zone));
        testsupport::DevServerProcess server;
        EXPECT_TRUE(server.start()) << zone << ": " << server.log().toStdString();
    }
}
