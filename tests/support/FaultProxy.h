#pragma once

// A loopback HTTP proxy between the app and the devserver that can be switched, at any moment, from
// passing requests on to a fault: refusing them, holding the answer, answering garbage, or forwarding the
// request and then replacing or dropping the devserver's answer (the server did the work, the app never
// heard). A fault may be kept to paths matching a pattern; other paths pass.
//
//     testsupport::FaultProxy proxy(devserver.port());            // listening on a free port
//     platform::Config::shared().setAppServer(proxy.baseUrl());
//     proxy.setFault({FaultProxy::Kind::ForwardThenDrop, QStringLiteral("/prepay/prebuy$")});
//     ... the app pays, hears nothing ...
//     proxy.pass();
//
// It runs on a thread of its own, so it passes requests on while the test waits without the event loop
// (on the devserver's console, say). Each request is sent on with "Connection: close" on a connection of
// its own, and each answer closes the client's connection, so that a switch applies to the very next
// request.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace testsupport {

class FaultProxy
{
public:
    enum class Kind {
        Pass,               // forward and relay the answer
        Refuse,             // read the request and reset the connection: the server never sees it
        Hold,               // forward, and relay the answer only after holdMs
        Garbage,            // answer `answer` without forwarding
        ForwardThenGarbage, // forward, and answer `answer` in place of the server's answer
        ForwardThenDrop,    // forward, and reset the connection in place of the server's answer
    };
    struct Fault
    {
        Kind kind = Kind::Pass;
        QString pathPattern; // a regular expression searched in the request's path; empty: every path
        QByteArray answer;   // the raw bytes sent back (status line, headers, body) for the garbage kinds
        int holdMs = 0;
    };

    explicit FaultProxy(int upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return m_port; }
    QString baseUrl() const;        // "http://127.0.0.1:PORT"
    void setUpstreamPort(int port); // a restarted devserver
    void setFault(const Fault& fault);
    void pass() { setFault({}); }
    int faultsMet() const;     // requests the fault applied to since it was set
    QStringList paths() const; // every request's path, in order of arrival

    // Whole HTTP answers for the garbage kinds: a 200 with the body, and one whose body is cut off after
    // half of what its length promised.
    static QByteArray answer(const QByteArray& body, const QByteArray& contentType = "application/json");
    static QByteArray cutOff(const QByteArray& body);

private:
    struct State;
    class Engine;
    std::shared_ptr<State> m_state;
    QThread* m_thread = nullptr;
    Engine* m_engine = nullptr; // lives on m_thread
    int m_port = 0;
};

} // namespace testsupport
