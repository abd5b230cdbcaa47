#pragma once

// A scripted HTTP server on 127.0.0.1 for tests: it answers what each test tells it to and records
// every request it receives.
//
//     testsupport::ScriptedServer server;                       // listening on a free port
//     server.setAnswer("/xq-app-inf/user/login", ScriptedAnswer::json(R"({"resultCode":"000000"})"));
//     server.setDefaultAnswer(ScriptedAnswer::never());         // any other path: no answer at all
//     platform::Config::shared().setAppServer(server.url());
//     ... drive the code under test ...
//     ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 1; }));
//     EXPECT_EQ(server.lastRequest().header("X-Token"), "code=...");
//
// Answers are matched by the request's raw path (as sent, before "?"); a path without its own
// answer gets the default answer (initially a 404 HTML page). The server runs on threads of its
// own; every method may be called from the test's thread at any time. Waiting answers (late,
// never, trickle) end early when the client hangs up or the server is destroyed, so a test never
// waits for them.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace testsupport {

struct ScriptedAnswer
{
    enum class Mode {
        Reply,   // status, headers and body
        Never,   // reads the request and sends nothing until the client gives up
        Close,   // reads the request and closes the connection without a byte of answer
        Trickle, // status and headers at once, then the body one byte every trickleIntervalMs
    };

    Mode mode = Mode::Reply;
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json;charset=UTF-8");
    QByteArray body;
    int delayMs = 0;           // wait this long before answering (or closing)
    int trickleIntervalMs = 0; // Trickle only

    // A body of the given bytes (empty, cut short, not an object: whatever the test needs).
    static ScriptedAnswer json(const QByteArray& text, int status = 200);
    static ScriptedAnswer json(const QJsonObject& object, int status = 200);
    static ScriptedAnswer bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static ScriptedAnswer html(int status = 500); // a web server's error page
    static ScriptedAnswer never();
    static ScriptedAnswer close();
    static ScriptedAnswer trickle(const QByteArray& body, int intervalMs);

    ScriptedAnswer late(int ms) const; // the same answer, sent after ms
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;  // raw, as sent, without the query
    QByteArray query; // raw, as sent, without "?"; empty when none
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // raw bytes, multipart bodies included

    bool hasHeader(const QByteArray& name) const; // names compare without case
    QByteArray header(const QByteArray& name) const;
};

class ScriptedServer
{
public:
    ScriptedServer();  // listening when it returns
    ~ScriptedServer(); // hangs up on every client and stops

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const;
    QString url() const;                    // "http://127.0.0.1:<port>"
    QString url(const QString& path) const; // url() + path

    void setAnswer(const QByteArray& path, const ScriptedAnswer& answer);
    void setDefaultAnswer(const ScriptedAnswer& answer);

    int requestCount() const;
    std::vector<RecordedRequest> requests() const; // in the order they arrived
    RecordedRequest lastRequest() const;           // an empty record when none arrived
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
