/*
 * Runs an embedded httplib server on a loopback port with answers scripted per path, and records
 * every request for the test. Each route leads into Impl::handle. It records the request, then
 * takes the answer set for its path, or the fallback. It then replies, delays, trickles, stalls or
 * hangs up. Faults need the client's raw socket, which is found by scanning the process's
 * descriptors. Waits poll in short slices so that the destructor's stopping flag or a vanished
 * client ends them. Answers and records share one mutex, because handlers run on pool threads
 * while the test reads.
 */
#include "support/ScriptedServer.h"

#include <httplib.h>

#include <QDir>
#include <QJsonDocument>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace testsupport {

namespace {

// The accepted connections of the server on `port`: httplib does not hand its sockets to handlers, so
// they are found among the process's descriptors by their addresses. `peerPort` 0 means any client.
std::vector<int> serverSockets(int port, int peerPort)
{
    std::vector<int> found;
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        // Descriptors that are not sockets fail getsockname and are skipped, as are non-IPv4
        // sockets and sockets on other ports.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue; // the listening socket
        if (peerPort == 0 || ntohs(peer.sin_port) == peerPort)
            found.push_back(fd);
    }
    return found;
}

bool peerGone(int fd)
{
    if (fd < 0)
        return false;
    // A zero timeout makes this a check that does not block. A descriptor of -1 counts as still
    // connected, so a pause without a socket ends only on time or on stop.
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// httplib parses multipart bodies itself and hands the handler no raw bytes; the request's type is
// set aside under this name until the body is read, then recorded under its own name again.
const char* const kSetAsideType = "X-Scripted-Content-Type";

QByteArray fromStd(const std::string& text)
{
    // The explicit length keeps zero bytes inside bodies.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ScriptedAnswer ScriptedAnswer::json(const QByteArray& text, int status)
{
    return bytes(text, QByteArrayLiteral("application/json;charset=UTF-8"), status);
}

ScriptedAnswer ScriptedAnswer::json(const QJsonObject& object, int status)
{
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

ScriptedAnswer ScriptedAnswer::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.contentType = contentType;
    answer.body = body;
    return answer;
}

ScriptedAnswer ScriptedAnswer::html(int status)
{
    // With 404, the body reads "404 Error". This is also the answer for unscripted paths.
    return bytes(QByteArrayLiteral("<html><head><title>Error</title></head><body><h1>") + QByteArray::number(status) +
                     QByteArrayLiteral(" Error</h1><p>The server could not handle the request.</p></body></html>"),
                 QByteArrayLiteral("text/html;charset=utf-8"), status);
}

ScriptedAnswer ScriptedAnswer::never()
{
    ScriptedAnswer answer;
    answer.mode = Mode::Never;
    return answer;
}

ScriptedAnswer ScriptedAnswer::close()
{
    ScriptedAnswer answer;
    answer.mode = Mode::Close;
    return answer;
}

ScriptedAnswer ScriptedAnswer::trickle(const QByteArray& body, int intervalMs)
{
    // Built on json, so a trickle carries the JSON content type and a default status.
    ScriptedAnswer answer = json(body);
    answer.mode = Mode::Trickle;
    answer.trickleIntervalMs = intervalMs;
    return answer;
}

ScriptedAnswer ScriptedAnswer::late(int ms) const
{
    // Returns a copy, so it chains without changing the original: json(text).late(300).
    ScriptedAnswer answer = *this;
    answer.delayMs = ms;
    return answer;
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    // HTTP header names match regardless of case, and the first match wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // Same as an empty value; hasHeader tells them apart.
    return {};
}

struct ScriptedServer::Impl
{
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<QByteArray, ScriptedAnswer> answers;
    ScriptedAnswer fallback = ScriptedAnswer::html(404);
    std::vector<RecordedRequest> requests;

    // Waits ms (forever when negative); false when the server stops or the client hangs up first.
    bool pause(int ms, int fd)
    {
        // The deadline is computed even for negative ms, but it is consulted only when ms is zero
        // or more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (peerGone(fd))
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (ms >= 0 && now >= deadline)
                return true;
            const auto slice = std::chrono::milliseconds(5);
            // Waits at most 5 ms per slice so a hang-up is noticed quickly, and notify_all from
            // the destructor wakes it at once. A pause of 12 ms waits 5, 5, then 2.
            wake.wait_for(lock, ms >= 0 ? std::min<std::chrono::steady_clock::duration>(slice, deadline - now) : slice);
        }
        return false;
    }

    void handle(const httplib::Request& req, httplib::Response& res, const QByteArray& body)
    {
        RecordedRequest record;
        record.method = fromStd(req.method);
        const QByteArray target = fromStd(req.target);
        const qsizetype mark = target.indexOf('?');
        // Splits at the first '?': "/a/b?x=1" gives path "/a/b" and query "x=1". Answers are keyed
        // by path alone.
        record.path = mark < 0 ? target : target.left(mark);
        record.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
        for (const auto& [key, value] : req.headers) {
            // Puts the set-aside type back under its own name, so tests see the type the client
            // sent.
            if (key == kSetAsideType)
                record.headers.append({QByteArrayLiteral("Content-Type"), fromStd(value)});
            else
                record.headers.append({fromStd(key), fromStd(value)});
        }
        record.body = body;

        ScriptedAnswer answer;
        {
            // The answer is chosen and the request recorded under one lock. The answer is copied,
            // so a later setAnswer cannot change a reply already under way.
            std::lock_guard lock(mutex);
            const auto found = answers.find(record.path);
            answer = found != answers.end() ? found->second : fallback;
            requests.push_back(std::move(record));
        }

        int fd = -1;
        // The socket is looked up only for delays and faults. An answer that needs it gets -1
        // unless exactly one socket matches.
        if (answer.delayMs > 0 || answer.mode != ScriptedAnswer::Mode::Reply) {
            const std::vector<int> sockets = serverSockets(port, req.remote_port);
            fd = sockets.size() == 1 ? sockets.front() : -1;
        }
        // When the client leaves or the server stops during the delay, the exchange ends with no
        // answer.
        if (answer.delayMs > 0 && !pause(answer.delayMs, fd)) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        switch (answer.mode) {
        case ScriptedAnswer::Mode::Never:
            // Stalls until the server stops or the client hangs up, then drops the connection.
            pause(-1, fd);
            ::shutdown(fd, SHUT_RDWR);
            return;
        case ScriptedAnswer::Mode::Close:
            ::shutdown(fd, SHUT_RDWR);
            return;
        case ScriptedAnswer::Mode::Reply:
            res.status = answer.status;
            res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
            return;
        case ScriptedAnswer::Mode::Trickle: {
            res.status = answer.status;
            const std::string content = answer.body.toStdString();
            const int interval = answer.trickleIntervalMs;
            // httplib calls the provider with growing offsets. One byte goes out per call after
            // each pause, so a 10-byte body at 50 ms takes about half a second. Returning false
            // aborts the answer. content is captured by value because the provider runs after
            // handle returns.
            res.set_content_provider(content.size(), answer.contentType.toStdString(),
                                     [this, content, interval, fd](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (!pause(interval, fd))
                                             return false;
                                         return sink.write(content.data() + offset, 1);
                                     });
            return;
        }
        }
    }
};

ScriptedServer::ScriptedServer()
    : d(std::make_unique<Impl>())
{
    // A client that hangs up mid-answer must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);

    // 32 workers, so stalled or delayed requests do not hold up others until that many run at
    // once.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    d->server.set_tcp_nodelay(true); // answers in several writes must not wait for delayed acknowledgements
    // GET and OPTIONS take httplib's body as parsed. The other methods read their body through the
    // content reader.
    auto plain = [this](const httplib::Request& req, httplib::Response& res) {
        d->handle(req, res, fromStd(req.body));
    };
    auto reading = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        QByteArray body;
        reader([&body](const char* data, size_t length) {
            body.append(data, static_cast<qsizetype>(length));
            return true;
        });
        d->handle(req, res, body);
    };
    d->server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        if (req.is_multipart_form_data()) {
            // The request object is the server's own, not a constant; httplib only hands it over as one.
            auto& editable = const_cast<httplib::Request&>(req);
            const std::string type = editable.get_header_value("Content-Type");
            editable.headers.erase("Content-Type");
            editable.headers.emplace(kSetAsideType, type);
        }
        // Unhandled lets routing go on to the handlers below.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    d->server.Get(".*", plain);
    d->server.Options(".*", plain);
    d->server.Post(".*", reading);
    d->server.Put(".*", reading);
    d->server.Patch(".*", reading);
    d->server.Delete(".*", reading);

    // Lets the system pick a free loopback port, which tests read through port() and url().
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() does nothing until the listen loop has marked itself running; a server destroyed before
    // then would leave its thread in accept() for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!d->server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    {
        std::lock_guard lock(d->mutex);
        // Set under the mutex so every pause sees it on its next check. The notify then wakes the
        // waiting pauses at once.
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    // Shutting down the accepted sockets releases pool threads blocked on them before the listen
    // thread is joined.
    for (int fd : serverSockets(d->port, 0))
        ::shutdown(fd, SHUT_RDWR);
    d->thread.join();
}

int ScriptedServer::port() const
{
    return d->port;
}

QString ScriptedServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

QString ScriptedServer::url(const QString& path) const
{
    return url() + path;
}

void ScriptedServer::setAnswer(const QByteArray& path, const ScriptedAnswer& answer)
{
    std::lock_guard lock(d->mutex);
    // Replaces any earlier answer for the path. It applies only to requests that arrive
    // afterwards.
    d->answers[path] = answer;
}

void ScriptedServer::setDefaultAnswer(const ScriptedAnswer& answer)
{
    std::lock_guard lock(d->mutex);
    d->fallback = answer;
}

int ScriptedServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->requests.size());
}

std::vector<RecordedRequest> ScriptedServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

RecordedRequest ScriptedServer::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    // A default-constructed record when nothing has arrived.
    return d->requests.empty() ? RecordedRequest() : d->requests.back();
}

void ScriptedServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    // Later requests are recorded from an empty list.
    d->requests.clear();
}

} // namespace testsupport
