#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <QHash>
#include <httplib.h>
#include <memory>

class QTcpSocket;
class QTemporaryDir;

namespace testsupport {

// Runs chenglan-devserver (the built binary) on a free loopback port with a data folder of its own and
// reads its console: the address from its first line, and the SMS codes it prints. Its request log goes
// to "devserver.log" in the data folder. Nothing here needs the event loop: reads wait on the pipe.
// The server runs on the app's clock as it is at start(): a test that fixes the app's time or zone
// (platform::Clock) gets the same on the server; setClockOffset moves the server's clock beyond that.
class DevServerProcess
{
public:
    // An empty dataDir gives a fresh temporary folder, removed with the fixture; a given one is kept
    // (start a second fixture on it to see the state survive a restart).
    explicit DevServerProcess(const QString& dataDir = QString());
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the server with --port 0 and waits for "listening on http://127.0.0.1:PORT"; the app's payment
    // sheets then prove their notices with its provider key (platform::Config::setPayProviderKey).
    bool start(int timeoutMs = 10000);
    // Seconds the server's clock runs ahead of the app's from the next start() on (restart to move time
    // for a running server: its state stays in the data folder).
    void setClockOffset(qint64 seconds) { m_extraOffset = seconds; }
    qint64 clockOffset() const { return m_extraOffset; }
    QDateTime now() const; // the server's time, in its zone
    // Stopped, killed or terminated, the server's port stays taken (bound, not listening) until the next
    // start(): a call to it is refused, and no other test's server, in this process or another, answers in
    // its place.
    void stop(); // SIGTERM, then kill after 5 s; also done by the destructor
    void kill(); // SIGKILL at once, as a crash would end it
    // SIGTERM, then waits up to the time: true when the server ended cleanly (exit code 0) within it.
    // Otherwise the process is left to stop() or the destructor.
    bool terminate(int timeoutMs);
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    bool isRunning() const;

    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:PORT", the app's CHENGLAN_APP_SERVER
    QString dataDir() const { return m_dataDir; }
    QString databasePath() const; // the server's SQLite file

    QStringList lines(); // stdout lines so far, the first being the "listening on" line
    QString log() const; // the request log so far (stderr)
    // The next code printed as "SMS code for <phone>: <code>" that no earlier call returned for this
    // phone; empty when none arrives in time.
    QString takeSmsCode(const QString& phone, int timeoutMs = 5000);
    // The id in the newest "Complaint <id> from <phone>" line; empty when none arrives in time.
    QString announcedComplaint(const QString& phone, int timeoutMs = 5000);
    // The server's secrets as it keeps them in its data folder (made at its first start): the staff key the
    // staff routes ask for, and the payment provider's key that proves a payment app's notice.
    QString staffKey() const;
    QString providerKey() const;
    // The headers a staff request carries: the staff key (its body goes as application/json).
    httplib::Headers staffHeaders() const;
    // A loopback staff route ("/dev/berth/leave", "/dev/order/record", ...) posted as the operator's staff
    // post it; the answer's data, with a test failure unless it succeeded.
    QJsonObject staff(const char* path, const QJsonObject& body) const;

private:
    void readOutput();
    void holdPort();

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTcpSocket> m_portHold; // the stopped server's port
    QByteArray m_pending;
    QStringList m_lines;
    QHash<QString, int> m_smsCursor; // per phone: the first line not yet searched
    int m_port = 0;
    qint64 m_extraOffset = 0;
    qint64 m_offset = 0; // of the running server against the system clock
    QTimeZone m_zone;
};

} // namespace testsupport
