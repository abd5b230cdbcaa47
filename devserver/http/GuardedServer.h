#pragma once

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>

// cpp-httplib's server with every connection bounded: a request's head must arrive whole within a few
// seconds and stay within a size and a count of header lines, the whole request within a longer time; a
// kept-alive connection may idle for a second between requests; a connection whose request body was not read
// whole (a refused request) is closed rather than read on as the next request. stopAll() ends the open
// connections at once, so that a stop never waits for slow clients.
//
// cpp-httplib (as Debian builds it) reads a head without limit of time, size or count, one recv timeout at a
// time, so the connections are served here, over its request parser.
class GuardedServer : public httplib::Server
{
public:
    // Workers serve one connection each; slow clients hold at most half of them for long (see the busy times).
    static constexpr int kWorkers = 64;
    // While half the workers or more are busy with slow clients (waiting for or reading a request, or blocked
    // writing an answer the client does not read), a new request and a blocked write have the shorter times.
    static constexpr int kHeadMs = 3000; // from the first byte awaited to the head's blank line
    static constexpr int kBusyHeadMs = 500;
    static constexpr int kRequestMs = 10000; // the head and the whole body
    static constexpr int kBusyRequestMs = 1000;
    static constexpr int kIdleMs = 1000;  // between the requests of a kept-alive connection
    static constexpr int kWriteMs = 5000; // a write that makes no progress for this long fails
    static constexpr int kBusyWriteMs = 500;
    static constexpr size_t kMaxHeadBytes = 32 * 1024;
    static constexpr int kMaxHeaderLines = 100;
    static constexpr int kMaxRequestsPerConnection = 100;
    // After a refusal the rest of what the client sends is dropped, up to this much for up to this long.
    static constexpr size_t kLingerBytes = 32 * 1024 * 1024;
    static constexpr int kLingerMs = 2000;

    GuardedServer();

    // Stops listening and ends every open connection; safe before listen_after_bind() has begun.
    void stopAll();
    bool stopping() const;

private:
    bool process_and_close_socket(socket_t sock) override;
    bool track(socket_t sock);
    void untrack(socket_t sock);

    mutable std::mutex m_mutex;
    std::set<socket_t> m_open;
    std::atomic<int> m_readingRequests{0};
    bool m_stopping = false;
    bool m_listening = false;
    bool m_stopped = false; // httplib's stop() was called (it must be called once)
};
