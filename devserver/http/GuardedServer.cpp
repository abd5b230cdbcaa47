#include "http/GuardedServer.h"

#include "Console.h"

#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for the socket to be readable (or writable) until the deadline; false on timeout.
bool await(socket_t sock, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd ready{sock, events, 0};
        const int n = ::poll(&ready, 1, millisecondsUntil(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

void addressOf(socket_t sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (got != 0 || ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service,
                                  sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One connection as cpp-httplib's parser reads it. While a head is read, every byte handed over is counted
// against the bounds, and the lines that state a body are noted, so that the connection knows after each
// request whether the body was read whole.
class Connection final : public httplib::Stream
{
public:
    Connection(socket_t sock, std::atomic<int>& readingRequests)
        : m_sock(sock)
        , m_readingRequests(readingRequests)
    {}
    ~Connection() override { leaveReading(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Waits for the first byte of the next request until `waitUntil`. The head's time counts from
    // `headStart`, or, when that is not given, from the first byte.
    bool awaitRequest(Clock::time_point waitUntil, std::optional<Clock::time_point> headStart, int headMs,
                      int requestMs)
    {
        enterReading();
        if (m_begin == m_end && !await(m_sock, POLLIN, waitUntil))
            return false;
        const Clock::time_point start = headStart.value_or(Clock::now());
        m_headDeadline = start + std::chrono::milliseconds(headMs);
        m_requestDeadline = start + std::chrono::milliseconds(requestMs);
        m_inHead = true;
        m_headBytes = 0;
        m_headLines = 0;
        m_line.clear();
        m_sawLength = false;
        m_unknownBody = false;
        m_takesBody = false;
        m_lengthMissing = false;
        m_declaredLength = 0;
        m_bodyRead = 0;
        return true;
    }

    // After a request: whether the next bytes on the connection may be read as another request.
    bool canContinue() const
    {
        return !m_failed && !m_inHead && !m_unknownBody && !m_lengthMissing && m_bodyRead == m_declaredLength;
    }
    // Whether the client may still be sending what was refused: a head beyond the bounds, or a body left
    // unread.
    bool leftUnread() const { return m_refusedHead || (!m_failed && !m_lengthMissing && !canContinue()); }

    bool is_readable() const override
    {
        return m_begin != m_end || await(m_sock, POLLIN, m_inHead ? m_headDeadline : m_requestDeadline);
    }
    bool is_writable() const override { return !m_failed && const_cast<Connection*>(this)->awaitWritable(); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_failed)
            return -1;
        if (m_begin == m_end && !fill())
            return -1;
        size_t n = std::min(size, m_end - m_begin);
        if (m_inHead)
            n = countHead(n);
        else
            m_bodyRead += n;
        if (m_failed)
            return -1;
        // A request whose end is unknown stays busy until its connection ends.
        if (!m_inHead && !m_unknownBody && !m_lengthMissing && m_bodyRead >= m_declaredLength)
            leaveReading();
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_failed)
            return -1;
        size_t sent = 0;
        while (sent < size) {
            if (!awaitWritable())
                return fail();
            const ssize_t n = ::send(m_sock, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0)
                return fail();
            sent += size_t(n);
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(m_sock, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(m_sock, false, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    ssize_t fail()
    {
        m_failed = true;
        return -1;
    }

    // The server's count of busy connections: those that wait for a request or read one (its head or its
    // body), and those blocked on writing an answer.
    void enterReading()
    {
        if (!m_countedReading)
            ++m_readingRequests;
        m_countedReading = true;
    }
    void leaveReading()
    {
        if (m_countedReading)
            --m_readingRequests;
        m_countedReading = false;
    }
    bool underPressure() const { return m_readingRequests.load() >= GuardedServer::kWorkers / 2; }

    // Waits until the socket takes more bytes. A client that reads nothing holds the worker like a slow
    // reader: it counts as busy while the write is blocked, and gets the short time once the server is
    // under pressure (checked again while it waits, so that writes blocked before the pressure end too).
    bool awaitWritable()
    {
        pollfd ready{m_sock, POLLOUT, 0};
        if (::poll(&ready, 1, 0) > 0)
            return true;
        const bool counted = m_countedReading;
        enterReading();
        const Clock::time_point blocked = Clock::now();
        bool writable = false;
        for (;;) {
            const int limitMs = underPressure() ? GuardedServer::kBusyWriteMs : GuardedServer::kWriteMs;
            const Clock::time_point deadline = blocked + std::chrono::milliseconds(limitMs);
            if (Clock::now() >= deadline)
                break;
            const Clock::time_point slice = std::min(deadline, Clock::now() + std::chrono::milliseconds(100));
            if (await(m_sock, POLLOUT, slice)) {
                writable = true;
                break;
            }
        }
        if (!counted)
            leaveReading();
        return writable;
    }

    // Reads what the socket has, waiting until the head's or the request's deadline.
    bool fill()
    {
        const Clock::time_point deadline = m_inHead ? m_headDeadline : m_requestDeadline;
        for (;;) {
            if (!await(m_sock, POLLIN, deadline)) {
                if (m_inHead)
                    refuse(408, "Request Timeout");
                m_failed = true;
                return false;
            }
            const ssize_t n = ::recv(m_sock, m_buffer, sizeof(m_buffer), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                m_failed = true;
                return false;
            }
            m_begin = 0;
            m_end = size_t(n);
            return true;
        }
    }

    // Counts the next n bytes of the buffer against the head's bounds; the bytes after the head's blank
    // line are the body's. Returns how many bytes may be handed over.
    size_t countHead(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const char c = m_buffer[m_begin + i];
            if (!m_inHead) {
                ++m_bodyRead;
                continue;
            }
            if (++m_headBytes > GuardedServer::kMaxHeadBytes) {
                refuse(431, "Request Header Fields Too Large");
                return 0;
            }
            m_line.push_back(c);
            if (c != '\n')
                continue;
            ++m_headLines;
            if (m_headLines == 1) {
                m_takesBody = m_line.starts_with("POST ") || m_line.starts_with("PUT ") || m_line.starts_with("PATCH ");
            } else if (m_line == "\r\n") {
                m_inHead = false;
                // A body without a length nor chunks could only end when the client closes: it is refused
                // (411) unread, and the connection closes after the answer. By the protocol such a request
                // has no body, so nothing is left to drain.
                m_lengthMissing = m_takesBody && !m_sawLength && !m_unknownBody;
            } else if (m_headLines > GuardedServer::kMaxHeaderLines + 1) {
                refuse(431, "Request Header Fields Too Large");
                return 0;
            } else {
                noteBodyLine();
            }
            m_line.clear();
        }
        return n;
    }

    // A line that states a body: one Content-Length of plain digits is read on; anything else (chunks, two
    // lengths, a length that is not a number) leaves the end of the request unknown.
    void noteBodyLine()
    {
        const auto colon = m_line.find(':');
        if (colon == std::string::npos)
            return;
        std::string name = m_line.substr(0, colon);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "transfer-encoding") {
            m_unknownBody = true;
            return;
        }
        if (name != "content-length")
            return;
        const auto first = m_line.find_first_not_of(" \t", colon + 1);
        const auto last = m_line.find_last_not_of(" \t\r\n");
        const std::string value =
            first == std::string::npos || last < first ? std::string() : m_line.substr(first, last - first + 1);
        if (m_sawLength || value.empty() || value.size() > 15 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
            m_unknownBody = true;
            return;
        }
        m_sawLength = true;
        m_declaredLength = std::stoull(value);
    }

    // Answers a head that broke a bound, and fails the connection: nothing more is read or written on it.
    void refuse(int status, const char* reason)
    {
        const std::string answer =
            "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        write(answer.data(), answer.size());
        m_failed = true;
        m_refusedHead = status == 431; // a slow client (408) is not waited for again
        Console::error(QStringLiteral("request head refused %1").arg(status));
    }

    const socket_t m_sock;
    std::atomic<int>& m_readingRequests;
    bool m_countedReading = false;
    char m_buffer[16 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_failed = false;
    bool m_refusedHead = false;

    bool m_inHead = false;
    Clock::time_point m_headDeadline;
    Clock::time_point m_requestDeadline;
    size_t m_headBytes = 0;
    int m_headLines = 0;
    std::string m_line;
    bool m_sawLength = false;
    bool m_unknownBody = false;
    bool m_takesBody = false;
    bool m_lengthMissing = false;
    size_t m_declaredLength = 0;
    size_t m_bodyRead = 0;
};

// Before a connection that was refused is closed, what the client still sends is read and dropped for a
// while, so that a client that sends its whole request before it reads gets the answer rather than a reset.
void drainAfterRefusal(socket_t sock)
{
    ::shutdown(sock, SHUT_WR);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(GuardedServer::kLingerMs);
    char sink[16 * 1024];
    for (size_t drained = 0; drained < GuardedServer::kLingerBytes && await(sock, POLLIN, deadline);) {
        const ssize_t n = ::recv(sock, sink, sizeof(sink), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return;
        drained += size_t(n);
    }
}

} // namespace

GuardedServer::GuardedServer()
{
    // What the answers announce for kept-alive connections.
    set_keep_alive_max_count(kMaxRequestsPerConnection);
    set_keep_alive_timeout(kIdleMs / 1000);
    new_task_queue = [this]() -> httplib::TaskQueue* {
        // Called by listen_after_bind() once it runs: a stop that came before is carried out now.
        std::lock_guard guard(m_mutex);
        m_listening = true;
        if (m_stopping && !m_stopped) {
            m_stopped = true;
            stop();
        }
        return new httplib::ThreadPool(kWorkers);
    };
}

void GuardedServer::stopAll()
{
    std::lock_guard guard(m_mutex);
    m_stopping = true;
    for (const socket_t sock : m_open)
        ::shutdown(sock, SHUT_RDWR); // wakes its worker at once; the worker closes it
    if (m_listening && !m_stopped) {
        m_stopped = true;
        stop();
    }
}

bool GuardedServer::stopping() const
{
    std::lock_guard guard(m_mutex);
    return m_stopping;
}

bool GuardedServer::track(socket_t sock)
{
    std::lock_guard guard(m_mutex);
    if (m_stopping)
        return false;
    m_open.insert(sock);
    return true;
}

void GuardedServer::untrack(socket_t sock)
{
    std::lock_guard guard(m_mutex);
    m_open.erase(sock);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    if (track(sock)) {
        Connection connection(sock, m_readingRequests);
        // The first request's head counts from the moment a worker takes the connection, a later one's from
        // its first byte. While many connections are in the middle of their requests, a new one gets a short
        // time: a client that is not slow sends its request at once.
        const Clock::time_point taken = Clock::now();
        const auto noSetup = [](httplib::Request&) {};
        for (int served = 0; served < kMaxRequestsPerConnection; ++served) {
            const bool busy = m_readingRequests.load() >= kWorkers / 2;
            const int headMs = busy ? kBusyHeadMs : kHeadMs;
            const bool first = served == 0;
            const auto waitUntil =
                first ? taken + std::chrono::milliseconds(headMs) : Clock::now() + std::chrono::milliseconds(kIdleMs);
            if (!connection.awaitRequest(waitUntil, first ? std::optional(taken) : std::nullopt, headMs,
                                         busy ? kBusyRequestMs : kRequestMs))
                break;
            const bool last = served + 1 == kMaxRequestsPerConnection;
            bool closed = false;
            if (!process_request(connection, last, closed, noSetup) || closed || !connection.canContinue() ||
                stopping()) {
                if (connection.leftUnread() && !stopping())
                    drainAfterRefusal(sock);
                break;
            }
        }
        untrack(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}
