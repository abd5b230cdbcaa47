// scripts/run on the binaries of this build, from a machine in a zone that moves its clocks: it starts the
// devserver and the app in the demo city's time, and a start that fails says the devserver's own reason.
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <unistd.h>

using testsupport::waitUntil;

namespace {

// Listening on any port lets the system choose one. The port is read before the probe closes it on
// return, and 0 means listening failed.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The processes of a session, with the name the kernel keeps for each (its first 15 bytes).
QList<QPair<qint64, QString>> sessionProcesses(qint64 session)
{
    QList<QPair<qint64, QString>> found;
    // Each numeric /proc entry is a process; others, such as self, fail the number test and are
    // skipped.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process that ended after the listing cannot be opened, so it is skipped as well.
        if (!isNumber || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name sits in parentheses and may itself hold spaces or ')', so the last ')' ends it.
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        // After the name: state, parent, group, session.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open > 0 && close > open && fields.size() > 3 && fields[3].toLongLong() == session)
            found.append({pid, QString::fromUtf8(line.mid(open + 1, close - open - 1))});
    }
    return found;
}

QStringList environmentOf(qint64 pid)
{
    // environ holds NUL-separated NAME=value entries; an unreadable file yields an empty list.
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    QStringList variables;
    if (file.open(QIODevice::ReadOnly)) {
        // The trailing NUL leaves an empty last entry, which an exact NAME=value lookup never
        // matches.
        for (const QByteArray& variable : file.readAll().split('\0'))
            variables.append(QString::fromUtf8(variable));
    }
    return variables;
}

// scripts/run in a session of its own, so that it and everything it started are ended together.
class RunScript
{
public:
    RunScript(const QString& zone, int port)
        : m_port(port)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Every CHENGLAN_ variable the test itself inherited is dropped, so only the ones set
        // below steer the script.
        for (const QString& name : environment.keys()) {
            if (name.startsWith(QLatin1String("CHENGLAN_")))
                environment.remove(name);
        }
        // The build directory is the app binary's directory; the first test checks that the
        // devserver sits beneath it.
        const QString build = QFileInfo(QStringLiteral(CHENGLAN_APP_PATH)).path();
        environment.insert(QStringLiteral("CHENGLAN_RUN_BUILD"), build);
        // The zone the script starts in; the first test checks that the app it starts runs in
        // another.
        environment.insert(QStringLiteral("TZ"), zone);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("CHENGLAN_SPEECH_OUTPUT"), QStringLiteral("none"));
        environment.insert(QStringLiteral("CHENGLAN_DEVSERVER_PORT"), QString::number(port));
        environment.insert(QStringLiteral("CHENGLAN_DEVSERVER_DATA"), dataDir());
        environment.insert(QStringLiteral("CHENGLAN_HOME"), home());
        // HOME and TMPDIR point into the temporary directory, so nothing the run writes lands in
        // the real home.
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        // Made before start, so a test can place a devserver.db in it first.
        QDir().mkpath(dataDir());
        m_process.setProcessEnvironment(environment);
        // This runs in the child before bash starts. The script leads a new session whose id and
        // process group id equal its pid, which session() returns and stop() signals.
        m_process.setChildProcessModifier([] { setsid(); });
    }
    ~RunScript() { stop(); }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    bool start()
    {
        m_process.start(QStringLiteral("bash"), {QStringLiteral(CHENGLAN_SOURCE_DIR "/scripts/run")});
        // Only tells that bash began within 10 seconds; whether the devserver started is read from
        // the output.
        return m_process.waitForStarted(10000);
    }
    // With 0 it only tells whether the script has already ended.
    bool finish(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    int exitCode() const { return m_process.exitCode(); }
    qint64 session() const { return m_process.processId(); }
    // All it printed so far, both streams.
    QString output()
    {
        // The reads drain what was buffered, so output is kept and extended on each call.
        m_output += QString::fromUtf8(m_process.readAllStandardOutput() + m_process.readAllStandardError());
        return m_output;
    }
    // What the script itself said: its output without the devserver's own lines.
    QString ownWords()
    {
        QStringList lines = output().split(u'\n');
        // Devserver lines and QStandardPaths warnings are dropped, leaving the script's own lines.
        lines.removeIf([](const QString& line) {
            return line.startsWith(QLatin1String("chenglan-devserver:")) ||
                   line.startsWith(QLatin1String("QStandardPaths"));
        });
        return lines.join(u'\n');
    }

    // Ends the script, the devserver and the app; true when none is left.
    bool stop()
    {
        const qint64 id = session();
        // No pid means the script never started or has already gone, so there is nothing to end.
        if (id <= 0)
            return true;
        ::kill(pid_t(-id), SIGTERM);
        m_process.waitForFinished(10000);
        // Waits up to 10 seconds for every process of the session to go. Those that left the group
        // are still found, because the lookup goes by session.
        const bool ended = waitUntil([id] { return sessionProcesses(id).isEmpty(); }, 10000);
        if (!ended)
            ::kill(pid_t(-id), SIGKILL);
        m_process.waitForFinished(5000);
        // False when SIGKILL was needed, which the first test reports as a process outliving the
        // run.
        return ended;
    }

private:
    // Declared first, so it is destroyed after m_process; by then the destructor has already
    // stopped the run.
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port;
    QString m_output;
};

} // namespace

TEST(DevServerRunScript, StartsTheDevServerAndTheAppInTheCitysTimeFromAZoneThatMovesItsClocks)
{
    // The script finds the devserver in the devserver folder beside the app.
    ASSERT_EQ(QFileInfo(QStringLiteral(CHENGLAN_APP_PATH)).path() + QStringLiteral("/devserver/chenglan-devserver"),
              QStringLiteral(CHENGLAN_DEVSERVER_PATH))
        << "scripts/run finds the devserver beside the app";
    const int port = freePort();
    ASSERT_NE(port, 0);
    // Europe/Berlin moves its clocks, yet the app must still get the city's zone.
    RunScript run(QStringLiteral("Europe/Berlin"), port);
    ASSERT_TRUE(run.start());
    const QString started = QStringLiteral("devserver: %1").arg(run.address());
    // Waits up to 60 s for the startup line, or stops early once the script has exited; finish(0)
    // does not block.
    ASSERT_TRUE(waitUntil([&] { return run.output().contains(started) || run.finish(0); }, 60000));
    ASSERT_TRUE(run.output().contains(started)) << run.output().toStdString();

    httplib::Client client("127.0.0.1", port);
    // The devserver answers at its address by serving the protocol page.
    const auto page = client.Get("/pages/protocol.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    // The app is up once it listens for pushes; it runs in the city's zone too.
    QLocalSocket push;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each try waits up to 200 ms, and waitUntil repeats it until the app's push socket
            // under CHENGLAN_HOME accepts.
            push.connectToServer(run.home() + QStringLiteral("/push.sock"));
            return push.waitForConnected(200);
        },
        60000))
        << run.output().toStdString();
    push.disconnectFromServer();
    qint64 app = 0;
    // The kernel keeps only the first 15 bytes of the name, hence the cut-off prefix.
    for (const auto& [pid, name] : sessionProcesses(run.session())) {
        if (name.startsWith(QLatin1String("chenglan-parkin")))
            app = pid;
    }
    ASSERT_NE(app, 0) << run.output().toStdString();
    // The app's own environment has TZ=Asia/Shanghai, though the script was started under
    // Europe/Berlin.
    EXPECT_TRUE(environmentOf(app).contains(QStringLiteral("TZ=Asia/Shanghai")));

    EXPECT_TRUE(run.stop()) << "a process of the run outlived it";
}

TEST(DevServerRunScript, AFailedStartSaysTheDevServersOwnReason)
{
    const int port = freePort();
    ASSERT_NE(port, 0);
    // Each case gives a way the devserver fails to start, the reason and advice the script must
    // repeat, and a phrase from the other case that must not appear.
    const struct
    {
        const char* name;
        bool portTaken;
        bool damagedStore;
        QString reason;
        QString advice; // how to go on
        QString notSaid;
    } cases[] = {
        {"the port taken", true, false, QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port),
         QStringLiteral("CHENGLAN_DEVSERVER_PORT"), QStringLiteral("store")},
        {"a damaged store", false, true, QStringLiteral("is damaged"), QStringLiteral("' --fresh-store"),
         QStringLiteral("CHENGLAN_DEVSERVER_PORT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one iteration and holds the port through the whole run when portTaken is set.
        QTcpServer holder;
        if (c.portTaken) {
            ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(port)));
        }
        RunScript run(QStringLiteral("Europe/Berlin"), port);
        if (c.damagedStore) {
            // A file that is no database, placed at the store's path in the data directory before
            // the script starts.
            QFile store(QDir(run.dataDir()).filePath(QStringLiteral("devserver.db")));
            ASSERT_TRUE(store.open(QIODevice::WriteOnly));
            store.write("not a store at all");
        }
        ASSERT_TRUE(run.start());
        // The failed start must make the script exit on its own within 60 s.
        ASSERT_TRUE(run.finish(60000)) << run.output().toStdString();
        EXPECT_NE(run.exitCode(), 0);
        // Only the script's own lines count, so the devserver's reason must appear in what the
        // script itself says.
        const QString said = run.ownWords();
        EXPECT_TRUE(said.contains(QStringLiteral("scripts/run: the devserver did not start")) &&
                    said.contains(c.reason) && said.contains(c.advice))
            << said.toStdString();
        // The other case's wording is absent, so the script speaks only to the failure at hand.
        EXPECT_FALSE(said.contains(c.notSaid)) << said.toStdString();
    }
}
