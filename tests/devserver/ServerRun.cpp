/*
 * Starts the devserver on a free port and waits up to a minute for its first output line. It stops
 * the server once that line says it is listening, or otherwise keeps how it ended. It then returns
 * that outcome together with the server's stderr.
 */
#include "ServerRun.h"

#include <QDeadlineTimer>
#include <QProcess>

#include "demo/DemoData.h"

#include <httplib.h>

ServerRun ServerRun::on(const QString& dataDir, const QStringList& extra, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Port 0 lets the system choose a free port. Extra arguments come after the fixed ones.
    process.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir} +
                      extra);
    ServerRun run;
    // A loaded machine may take long to make a fresh store, and the line may come in pieces: read until it is
    // whole or the server has ended.
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!out.contains("listening on") && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    // The run only counts as serving when the output begins with the line. Any other output falls
    // through to waiting for the server to end.
    if (out.startsWith("listening on")) {
        run.listened = true;
        process.terminate();
        process.waitForFinished(5000);
    } else if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    // This is read after the process has ended, so it holds all of stderr.
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::string demoLoginAnswer(int port)
{
    httplib::Client client("127.0.0.1", port);
    const auto login = client.Post("/xq-app-inf/user/login",
                                   QStringLiteral(R"({"usercode":"%1","password":"%2","type":"1"})")
                                       .arg(DemoData::kUser, DemoData::kPassword)
                                       .toStdString(),
                                   "application/json");
    // A failed connection or request gives an empty string.
    return login ? login->body : std::string();
}
