#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/DevServerProcess.h"

namespace {

// Runs a second server on the port and returns its exit status, or -1 when it keeps running.
int secondServerOn(int port, QString* errors)
{
    QTemporaryDir data;
    QProcess process;
    process.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                  {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), data.path()});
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
    EXPECT_EQ(secondServerOn(first.port(), &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(first.port())))
        << errors.toStdString();
    EXPECT_TRUE(first.isRunning());

    // Whatever else holds the port.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    EXPECT_EQ(secondServerOn(other.serverPort(), &errors), 1);
}
