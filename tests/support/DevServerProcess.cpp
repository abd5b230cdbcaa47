/*
 * Runs the development server as a child process and follows its standard output line by line.
 * start() launches it on a free port with the app's clock offset and zone, then reads lines until
 * the first one names the port. readOutput() splits the pipe's bytes into m_lines, which the SMS
 * and complaint lookups search while they wait on the pipe against a deadline. Every way of
 * stopping ends in holdPort(), which keeps the last port bound until the next start(), and start()
 * releases that hold before a new port is asked for.
 */
#include "DevServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/Clock.h"
#include "platform/Config.h"

namespace testsupport {

DevServerProcess::DevServerProcess(const QString& dataDir)
{
    // An empty path makes a temporary folder owned by m_tempDir, so the folder goes with this
    // object; a given path is created if needed and kept.
    if (dataDir.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        m_dataDir = m_tempDir->path();
    } else {
        m_dataDir = dataDir;
        QDir().mkpath(m_dataDir);
    }
}

DevServerProcess::~DevServerProcess()
{
    // With the port zeroed, holdPort() returns early, so no socket stays bound for a fixture that
    // is going away.
    m_port = 0; // no port to hold for a fixture that ends
    stop();
}

bool DevServerProcess::start(int timeoutMs)
{
    // A running server is stopped first, which holds its port; that hold is then released and all
    // output state is cleared, so the new server's lines and SMS cursors start from nothing.
    stop();
    m_portHold.reset();
    m_pending.clear();
    m_lines.clear();
    m_smsCursor.clear();
    m_port = 0;
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QDir(m_dataDir).filePath(QStringLiteral("devserver.log")), QIODevice::Append);
    m_zone = platform::Clock::timeZone();
    // The offset is how far the app's Clock runs from the system clock, plus the setClockOffset
    // seconds. For example, an app clock fixed 3600 s ahead with an extra 60 gives --clock-offset
    // 3660, and now() adds the same 3660 to system time.
    m_offset = platform::Clock::now().toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() + m_extraOffset;
    m_process->start(QStringLiteral(CHENGLAN_DEVSERVER_PATH),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dataDir,
                      QStringLiteral("--clock-offset"), QString::number(m_offset), QStringLiteral("--time-zone"),
                      QString::fromUtf8(m_zone.id())});
    if (!m_process->waitForStarted(timeoutMs))
        return false;
    static const QRegularExpression first(
        QRegularExpression::anchoredPattern(QStringLiteral("listening on http://127\\.0\\.0\\.1:([0-9]+)")));
    QDeadlineTimer deadline(timeoutMs);
    // Waits in slices of at most 100 ms until a first full line arrives; a process that exits
    // first, or a deadline that expires first, gives false.
    while (m_lines.isEmpty()) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
        readOutput();
    }
    // Only the first line is checked, and anchoredPattern needs the whole line to be the listening
    // text, so any other first line fails the start.
    const auto match = first.match(m_lines.first());
    if (!match.hasMatch())
        return false;
    m_port = match.captured(1).toInt();
    // The app's payment sheets sign their notices with this server's provider key, as scripts/run sets it.
    platform::Config::shared().setPayProviderKey(providerKey());
    // A captured "0" gives port 0, and the start is then reported as failed.
    return m_port > 0;
}

void DevServerProcess::stop()
{
    if (!m_process)
        return;
    // A polite terminate comes first, then a kill, each waited for up to 5 s; the pipe is drained
    // before the QProcess is dropped, so lines() still holds the last output.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    readOutput();
    m_process.reset();
    holdPort();
}

bool DevServerProcess::terminate(int timeoutMs)
{
    if (!isRunning())
        return false;
    m_process->terminate();
    if (!m_process->waitForFinished(timeoutMs))
        return false;
    // Clean means a normal exit with code 0; a crash, or any other code, gives false even though
    // the process ended. On a timeout the process is kept, so isRunning() may still be true.
    const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    readOutput();
    m_process.reset();
    holdPort();
    return clean;
}

void DevServerProcess::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    readOutput();
    m_process.reset();
    holdPort();
}

void DevServerProcess::holdPort()
{
    if (m_port <= 0)
        return;
    // A socket that is bound and never listens: connections to the port are refused, and the port is not
    // free for anyone else's bind, as it would be to the next server of a test binary running beside this
    // one. Best effort: a port already taken again stays unheld.
    m_portHold = std::make_unique<QTcpSocket>();
    // Binding fails when another socket has already taken the port; the hold is then dropped
    // rather than kept unbound.
    if (!m_portHold->bind(QHostAddress::LocalHost, quint16(m_port)))
        m_portHold.reset();
}

bool DevServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString DevServerProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QDateTime DevServerProcess::now() const
{
    // The server's clock as set at start(): system time plus m_offset, in the zone taken then.
    // Later changes to the app's Clock are not followed.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + m_offset, m_zone);
}

QString DevServerProcess::databasePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("devserver.db"));
}

void DevServerProcess::readOutput()
{
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    // Only complete lines move to m_lines; a trailing partial line waits in m_pending for its
    // newline. For example, "ab\ncd" yields the line "ab" and leaves "cd".
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList DevServerProcess::lines()
{
    // A zero wait lets QProcess pull what the pipe already holds without an event loop.
    if (m_process)
        m_process->waitForReadyRead(0);
    readOutput();
    return m_lines;
}

QString DevServerProcess::log() const
{
    QFile file(QDir(m_dataDir).filePath(QStringLiteral("devserver.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString DevServerProcess::takeSmsCode(const QString& phone, int timeoutMs)
{
    const QString prefix = QStringLiteral("SMS code for %1: ").arg(phone);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readOutput();
        // The cursor is taken by reference and so advances in place. The matching line is passed
        // over by cursor++ after its text is read, and lines already searched are never searched
        // again for this phone.
        int& cursor = m_smsCursor[phone];
        for (; cursor < m_lines.size(); ++cursor) {
            if (m_lines.at(cursor).startsWith(prefix))
                return m_lines.at(cursor++).mid(prefix.size());
        }
        // The check comes after the search, so codes already printed are still returned once the
        // server has stopped.
        if (deadline.hasExpired() || !isRunning())
            return QString();
        m_process->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
}

QString DevServerProcess::announcedComplaint(const QString& phone, int timeoutMs)
{
    // The phone is escaped so that characters such as '+' match literally, and the whole line must
    // match.
    const QRegularExpression line(QRegularExpression::anchoredPattern(QStringLiteral("Complaint (\\d+) from ") +
                                                                      QRegularExpression::escape(phone)));
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QString id;
        // Every line is scanned on each round and the last match wins, which gives the newest
        // complaint for the phone rather than the next unseen one.
        for (const QString& text : lines()) {
            if (const auto match = line.match(text); match.hasMatch())
                id = match.captured(1);
        }
        if (!id.isEmpty() || deadline.hasExpired() || !isRunning())
            return id;
        m_process->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
}

namespace {

QString keyIn(const QString& dataDir, const char* name)
{
    QFile file(QDir(dataDir).filePath(QString::fromLatin1(name)));
    // The file is read as Latin-1 text with surrounding whitespace trimmed; a missing or
    // unreadable file gives an empty key.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

} // namespace

QString DevServerProcess::staffKey() const
{
    return keyIn(m_dataDir, "staff.key");
}

QString DevServerProcess::providerKey() const
{
    return keyIn(m_dataDir, "provider.key");
}

httplib::Headers DevServerProcess::staffHeaders() const
{
    return {{"X-Staff-Key", staffKey().toStdString()}};
}

} // namespace testsupport
