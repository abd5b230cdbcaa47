/*
 * Runs an HTTP proxy on its own thread between the app and a local upstream server, and breaks
 * chosen requests in set ways. The test's thread writes the upstream port and the fault into a
 * State guarded by a mutex. The Engine, living on the proxy thread, reads each request whole,
 * records its path and decides under the lock whether the fault applies. Other requests are
 * rewritten to close after one exchange and forwarded; the upstream's answer is then passed back,
 * delayed, replaced or dropped according to the fault.
 */
#include "FaultProxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace testsupport {

namespace {

// The limit on bytes buffered while the headers are still incomplete, or after the request was
// handled; past it the client is reset.
constexpr qsizetype kMaxRequest = 8 * 1024 * 1024;

// The request with its "Connection" header replaced by "Connection: close".
QByteArray closing(const QByteArray& request, qsizetype headerEnd)
{
    // Splitting on '\n' and trimming removes the '\r' endings; empty lines are dropped and the
    // head is rebuilt with "\r\n". For example, "GET / HTTP/1.1\r\nConnection: keep-alive\r\nHost:
    // x" becomes "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" followed by the body.
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    QByteArray head;
    for (const QByteArray& line : lines) {
        if (line.trimmed().toLower().startsWith("connection:") || line.trimmed().isEmpty())
            continue;
        head += line.trimmed() + "\r\n";
    }
    // headerEnd + 4 skips the blank line, so only the body follows the rebuilt head.
    return head + "Connection: close\r\n\r\n" + request.mid(headerEnd + 4);
}

void deliver(QTcpSocket* client, const QByteArray& bytes)
{
    // A client that is gone or already closed gets nothing; otherwise the bytes are written and
    // the connection closes after them.
    if (!client || client->state() != QAbstractSocket::ConnectedState)
        return;
    client->write(bytes);
    client->disconnectFromHost();
}

void reset(QTcpSocket* client)
{
    // abort() closes at once without flushing, so the app sees a reset connection.
    if (client)
        client->abort();
}

} // namespace

// What the test's thread sets and the proxy's thread reads.
struct FaultProxy::State
{
    mutable QMutex mutex;
    int upstreamPort = 0;
    Fault fault;
    QRegularExpression pattern;
    int faultsMet = 0;
    QStringList paths;
};

// The sockets, on the proxy's own thread.
class FaultProxy::Engine : public QObject
{
public:
    explicit Engine(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}

    int listen()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // Port 0 lets the system pick a free loopback port; a failed listen reports 0.
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    void accept()
    {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            // Each client deletes itself on disconnect, and keeps its partial request in its own
            // dynamic property, so clients never share a buffer.
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
        }
    }

    void read(QTcpSocket* client)
    {
        // A request is read whole (headers and the body its length gives) before anything is decided.
        QByteArray buffer = client->property("request").toByteArray() + client->readAll();
        client->setProperty("request", buffer);
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // Once a request is handled, further bytes are kept but ignored, because the answer closes
        // the connection.
        if (headerEnd < 0 || client->property("handled").toBool()) {
            if (buffer.size() > kMaxRequest)
                reset(client);
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
            // The match is case-insensitive, and mid(15) skips "content-length:". A missing header
            // means no body; with several such headers, the last one wins.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // For example, headers ending at offset 100 with Content-Length 20 need 124 bytes before
        // the request is handled.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        client->setProperty("handled", true);
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // The path is the request line's second word without its query: "POST /api/pay?x=1
        // HTTP/1.1" gives "/api/pay".
        const QString path = QString::fromUtf8(requestLine.value(1)).section(u'?', 0, 0);
        const QByteArray request = closing(buffer.left(headerEnd + 4 + length), headerEnd);

        Fault fault;
        int upstreamPort = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->paths.append(path);
            upstreamPort = m_state->upstreamPort;
            // The path is recorded and the fault matched in one locked step, so a setFault() from
            // the test thread applies to whole requests; Pass is never counted as met.
            if (m_state->fault.kind != Kind::Pass && m_state->pattern.match(path).hasMatch()) {
                fault = m_state->fault;
                ++m_state->faultsMet;
            }
        }
        // Refuse and Garbage never reach the upstream; every other kind forwards first and then
        // acts on the answer.
        switch (fault.kind) {
        case Kind::Refuse:
            return reset(client);
        case Kind::Garbage:
            return deliver(client, fault.answer);
        default:
            return forward(client, request, path, fault, upstreamPort);
        }
    }

    void forward(QTcpSocket* client, const QByteArray& request, const QString& path, const Fault& fault,
                 int upstreamPort)
    {
        // The upstream socket is owned by the engine and deleted in finish. The client is watched
        // through a QPointer, since it deletes itself on disconnect.
        auto* upstream = new QTcpSocket(this);
        QElapsedTimer since;
        since.start();
        auto answer = std::make_shared<QByteArray>();
        QPointer<QTcpSocket> target(client);
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
        connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer] { *answer += upstream->readAll(); });
        // The devserver closes after its answer; a server that is down ends here at once (nothing read, and the
        // socket never opened). An upstream that gave nothing is told on the console with its cause, since
        // the app then sees only its own connection reset.
        const auto finish = [upstream, answer, target, fault, path, since, upstreamPort] {
            // Both disconnected and errorOccurred can fire for one socket; the property makes
            // finish act only once.
            if (upstream->property("finished").toBool())
                return;
            upstream->setProperty("finished", true);
            if (upstream->isOpen())
                *answer += upstream->readAll();
            upstream->deleteLater();
            if (answer->isEmpty()) {
                qWarning("fault proxy: %s to port %d ended with nothing read after %lld ms: %s%s", qPrintable(path),
                         upstreamPort, since.elapsed(), qPrintable(upstream->errorString()),
                         target ? "" : " (the app had gone)");
                return reset(target);
            }
            if (!target)
                return;
            switch (fault.kind) {
            case Kind::Hold:
                // The answer is copied into the lambda, and the client is the timer's context, so
                // a client that is gone before the delay ends gets no call.
                QTimer::singleShot(fault.holdMs, target, [target, bytes = *answer] { deliver(target, bytes); });
                return;
            case Kind::ForwardThenGarbage:
                // The upstream has already served the request, so its effects remain, but the app
                // receives the fault's bytes instead.
                return deliver(target, fault.answer);
            case Kind::ForwardThenDrop:
                return reset(target);
            default:
                return deliver(target, *answer);
            }
        };
        connect(upstream, &QTcpSocket::disconnected, upstream, finish);
        connect(upstream, &QTcpSocket::errorOccurred, upstream, finish);
        upstream->connectToHost(QHostAddress::LocalHost, quint16(upstreamPort));
    }

    std::shared_ptr<State> m_state;
    QTcpServer* m_server = nullptr;
};

FaultProxy::FaultProxy(int upstreamPort)
    : m_state(std::make_shared<State>())
    , m_thread(new QThread)
{
    m_state->upstreamPort = upstreamPort;
    m_thread->setObjectName(QStringLiteral("faultProxy"));
    m_thread->start();
    // The engine is moved to the proxy thread before any socket exists, so its server and sockets
    // belong to that thread.
    m_engine = new Engine(m_state);
    m_engine->moveToThread(m_thread);
    // Blocking until listen() returns makes m_port valid by the end of the constructor; a failed
    // listen leaves it 0.
    QMetaObject::invokeMethod(
        m_engine, [this] { m_port = m_engine->listen(); }, Qt::BlockingQueuedConnection);
}

FaultProxy::~FaultProxy()
{
    // The sockets go on their own thread, then the thread.
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine] { delete engine; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FaultProxy::setUpstreamPort(int port)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->upstreamPort = port;
}

void FaultProxy::setFault(const Fault& fault)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->fault = fault;
    // The pattern is compiled once per fault, and an empty pattern matches every path; faultsMet
    // restarts at 0 for each new fault.
    m_state->pattern = QRegularExpression(fault.pathPattern);
    m_state->faultsMet = 0;
}

int FaultProxy::faultsMet() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->faultsMet;
}

QStringList FaultProxy::paths() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->paths;
}

QByteArray FaultProxy::answer(const QByteArray& body, const QByteArray& contentType)
{
    // A complete 200 answer whose Content-Length matches the body, suited to be a fault's answer
    // bytes.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray FaultProxy::cutOff(const QByteArray& body)
{
    // The header promises the full length but only the first half is sent. For example, a 10-byte
    // body sends 5 bytes, so a client reading to the promised length finds the connection closed
    // early.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body.left(body.size() / 2);
}

} // namespace testsupport
