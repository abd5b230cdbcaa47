#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimerEvent>

#include <memory>
#include <utility>

namespace platform {

HttpClient& HttpClient::shared()
{
    // Made once, kept for the process; its home is the main thread whoever asks first.
    static HttpClient* const instance = [] {
        auto* client = new HttpClient;
        if (QCoreApplication* app = QCoreApplication::instance())
            client->moveToThread(app->thread());
        return client;
    }();
    return *instance;
}

HttpClient::HttpClient() = default;

// Whatever its status, a reply that carries one is an answer with its body: Qt turns statuses it
// has a name for (400, 401, 418, 503, ...) into errors of many kinds, and none of them means that
// the answer was lost. Only errors below 100 are of the connection itself (refused, closed or cut
// mid-body, timed out), which leave no whole answer.
bool HttpClient::isAnswer(const QNetworkReply* reply)
{
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int error = reply->error();
    return error == QNetworkReply::NoError || error >= QNetworkReply::ProxyConnectionRefusedError;
}

QNetworkRequest HttpClient::prepared(const QUrl& url)
{
    // Made once: each request starts as a copy, which shares the attributes instead of setting them again.
    static const QNetworkRequest prototype = [] {
        QNetworkRequest request;
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // A redirect is an answer like any other: Qt drops the body of a reply it means to follow, even
        // when there is no location to follow. Held as the policy's own type, which Qt reads it as: held as a
        // number, every request converted it through the type registry.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QVariant::fromValue(QNetworkRequest::ManualRedirectPolicy));
        return request;
    }();
    QNetworkRequest request(prototype);
    request.setUrl(url);
    return request;
}

int HttpClient::timeoutMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeoutMs;
}

void HttpClient::setTimeoutMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_timeoutMs = ms;
}

void HttpClient::setHeader(const QByteArray& name, const QByteArray& value)
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        if (m_headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                m_headers.removeAt(i);
            else
                m_headers[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        m_headers.append({name, value});
}

QByteArray HttpClient::header(const QByteArray& name) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& [key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpClient::get(const QUrl& url, Handler done, QObject* context)
{
    send(QByteArrayLiteral("GET"), url, {}, {}, true, std::move(done), context);
}

void HttpClient::getPage(const QUrl& url, Handler done, QObject* context)
{
    send(QByteArrayLiteral("GET"), url, {}, {}, false, std::move(done), context);
}

void HttpClient::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, Handler done,
                      QObject* context)
{
    send(QByteArrayLiteral("POST"), url, body, contentType, true, std::move(done), context);
}

void HttpClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                      bool keptHeaders, Handler done, QObject* context)
{
    Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.contentType = contentType;
    request.keptHeaders = keptHeaders;
    request.done = std::move(done);
    request.bound = context != nullptr;
    request.context = context;
    submit(std::move(request));
}

int HttpClient::pendingCount() const
{
    return static_cast<int>(m_exchanges.size());
}

void HttpClient::reset()
{
    QMutexLocker lock(&m_mutex);
    m_headers.clear();
    m_timeoutMs = defaultTimeoutMs;
}

void HttpClient::shutDown()
{
    m_limit.stop();
    const std::unordered_map<QNetworkReply*, Exchange> ended = std::exchange(m_exchanges, {});
    for (const auto& entry : ended)
        entry.first->abort(); // its finished signal finds no exchange
    // The replies are the manager's children; its destructor stops and waits for its thread.
    delete m_manager;
    m_manager = nullptr;
}

void HttpClient::submit(Request request)
{
    {
        QMutexLocker lock(&m_mutex);
        if (request.keptHeaders)
            request.headers = m_headers; // the headers as they are at hand-over
        request.deadline = QDeadlineTimer(m_timeoutMs);
    }
    if (QThread::currentThread() == thread()) {
        start(std::move(request));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, request = std::move(request)]() mutable { start(std::move(request)); }, Qt::QueuedConnection);
}

QNetworkAccessManager* HttpClient::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setProxy(QNetworkProxy::NoProxy);
        // The manager tells of every reply that finishes, at the moment the reply itself does: one connection
        // for all, where a connection made and dropped for each request was a tenth of the client's own work.
        connect(m_manager, &QNetworkAccessManager::finished, this, &HttpClient::finished);
    }
    return m_manager;
}

void HttpClient::start(Request request)
{
    QNetworkRequest outgoing = prepared(request.url);
    for (const auto& [name, value] : std::as_const(request.headers)) // not detached: a copy is shared
        outgoing.setRawHeader(name, value);
    if (!request.contentType.isEmpty())
        outgoing.setRawHeader(QByteArrayLiteral("Content-Type"), request.contentType);

    QNetworkReply* reply =
        request.method == "POST" ? manager()->post(outgoing, request.body) : manager()->get(outgoing);
    Exchange& exchange = m_exchanges[reply];
    exchange.done = std::move(request.done);
    exchange.bound = request.bound;
    exchange.context = request.context;
    exchange.deadline = request.deadline;
    armLimit(request.deadline);
}

void HttpClient::finished(QNetworkReply* reply)
{
    // An abort by end() finishes the reply too: its exchange is gone by then.
    if (!m_exchanges.contains(reply))
        return;
    HttpReply result;
    result.answered = isAnswer(reply);
    if (result.answered) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
        result.body = reply->readAll();
    }
    end(reply, result);
}

void HttpClient::end(QNetworkReply* reply, const HttpReply& result)
{
    const auto found = m_exchanges.find(reply);
    if (found == m_exchanges.end())
        return;
    Exchange exchange = std::move(found->second);
    m_exchanges.erase(found);
    // Its finished signal may still come (an abort sends it): it finds no exchange and does nothing.
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    if (exchange.bound && !exchange.context)
        return;
    if (exchange.done)
        exchange.done(result);
}

// One timer for all requests, armed for the earliest deadline: it costs nothing per request while
// requests end in time, which is almost always.
void HttpClient::armLimit(const QDeadlineTimer& deadline)
{
    if (m_limit.isActive() && !(deadline < m_armedFor))
        return;
    m_armedFor = deadline;
    m_limit.start(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())), Qt::PreciseTimer, this);
}

void HttpClient::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_limit.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_limit.stop();
    std::vector<QNetworkReply*> overdue;
    for (const auto& [reply, exchange] : m_exchanges) {
        if (exchange.deadline.hasExpired())
            overdue.push_back(reply);
    }
    for (QNetworkReply* reply : overdue)
        end(reply, HttpReply{});
    for (const auto& [reply, exchange] : m_exchanges)
        armLimit(exchange.deadline);
}

} // namespace platform
