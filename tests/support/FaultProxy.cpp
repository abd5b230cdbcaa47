#include "FaultProxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

namespace {

constexpr qsizetype kMaxRequest = 8 * 1024 * 1024;

// The request with its "Connection" header replaced by "Connection: close".
QByteArray closing(const QByteArray& request, qsizetype headerEnd)
{
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    QByteArray head;
    for (const QByteArray& line : lines) {
        if (line.trimmed().toLower().startsWith("connection:") || line.trimmed().isEmpty())
            continue;
        head += line.trimmed() + "\r\n";
    }
    return head + "Connection: close\r\n\r\n" + request.mid(headerEnd + 4);
}

} // namespace

FaultProxy::FaultProxy(int upstreamPort, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_upstreamPort(upstreamPort)
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

FaultProxy::~FaultProxy() = default;

int FaultProxy::port() const
{
    return m_server->serverPort();
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FaultProxy::setFault(const Fault& fault)
{
    m_fault = fault;
    m_pattern = QRegularExpression(fault.pathPattern);
    m_faultsMet = 0;
}

QByteArray FaultProxy::answer(const QByteArray& body, const QByteArray& contentType)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray FaultProxy::cutOff(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body.left(body.size() / 2);
}

void FaultProxy::accept()
{
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
    }
}

void FaultProxy::read(QTcpSocket* client)
{
    // A request is read whole (headers and the body its length gives) before anything is decided.
    QByteArray buffer = client->property("request").toByteArray() + client->readAll();
    client->setProperty("request", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0 || client->property("handled").toBool()) {
        if (buffer.size() > kMaxRequest)
            reset(client);
        return;
    }
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length)
        return;
    client->setProperty("handled", true);
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString target = QString::fromUtf8(requestLine.value(1));
    const QString path = target.section(u'?', 0, 0);
    m_paths.append(path);
    handle(client, closing(buffer.left(headerEnd + 4 + length), headerEnd), path);
}

void FaultProxy::handle(QTcpSocket* client, const QByteArray& request, const QString& path)
{
    const bool applies = m_fault.kind != Kind::Pass && m_pattern.match(path).hasMatch();
    if (!applies)
        return forward(client, request, Fault{});
    ++m_faultsMet;
    switch (m_fault.kind) {
    case Kind::Refuse:
        return reset(client);
    case Kind::Garbage:
        return deliver(client, m_fault.answer);
    default:
        return forward(client, request, m_fault);
    }
}

void FaultProxy::forward(QTcpSocket* client, const QByteArray& request, const Fault& fault)
{
    auto* upstream = new QTcpSocket(this);
    auto answer = std::make_shared<QByteArray>();
    QPointer<QTcpSocket> target(client);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
    connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer] { *answer += upstream->readAll(); });
    // The devserver closes after its answer; a server that is down ends here at once (nothing read).
    const auto finish = [upstream, answer, target, fault] {
        if (!upstream->property("finished").toBool()) {
            upstream->setProperty("finished", true);
            *answer += upstream->readAll();
            upstream->deleteLater();
            if (!target)
                return;
            if (answer->isEmpty())
                return reset(target);
            switch (fault.kind) {
            case Kind::Hold:
                QTimer::singleShot(fault.holdMs, target, [target, bytes = *answer] { deliver(target, bytes); });
                return;
            case Kind::ForwardThenGarbage:
                return deliver(target, fault.answer);
            case Kind::ForwardThenDrop:
                return reset(target);
            default:
                return deliver(target, *answer);
            }
        }
    };
    connect(upstream, &QTcpSocket::disconnected, upstream, finish);
    connect(upstream, &QTcpSocket::errorOccurred, upstream, finish);
    upstream->connectToHost(QHostAddress::LocalHost, quint16(m_upstreamPort));
}

void FaultProxy::deliver(QTcpSocket* client, const QByteArray& bytes)
{
    if (!client || client->state() != QAbstractSocket::ConnectedState)
        return;
    client->write(bytes);
    client->disconnectFromHost();
}

void FaultProxy::reset(QTcpSocket* client)
{
    if (client)
        client->abort();
}

} // namespace testsupport
