/*
 * Checks the shared HttpClient against a ScriptedServer that answers each path as scripted. Every
 * request must end exactly once, through its handler on the main thread, with an HttpReply that
 * says whether the server answered and carries its status and body. Tests wait by running the
 * event loop with waitUntil and spin, then read what the Ends recorder collected. The client is
 * one shared instance, so its time limit and X-Token header carry from one test to the next, and
 * the check of the 20000 ms default holds only while no earlier test has changed it. Headers and
 * limits are taken when a request is handed over, handlers whose context is gone are dropped, and
 * shutDown drops pending requests and stops the network thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <thread>

#include "platform/HttpClient.h"
#include "support/AnswerStatuses.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::HttpClient;
using platform::HttpReply;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Every end of a request, with the thread it arrived on.
struct Ends
{
    std::vector<HttpReply> replies;
    std::vector<bool> onMainThread;

    // The handler captures this Ends by pointer, so the object must outlive every request it was
    // handed to. Each test keeps it alive until the end has arrived or the request is known to be
    // dropped.
    HttpClient::Handler handler()
    {
        return [this](const HttpReply& reply) {
            replies.push_back(reply);
            // The comparison is with the thread the application object lives in, which is what the
            // tests call the main thread.
            onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        };
    }
};

QUrl address(const ScriptedServer& server, const char* path)
{
    return QUrl(server.url(QString::fromLatin1(path)));
}

// How many of this process's threads the system lists under a name that starts so.
int threadsNamed(const QByteArray& prefix)
{
    int count = 0;
    // On Linux each thread of the process is a directory here, and its comm file holds the name
    // cut to 15 characters plus a newline, which startsWith ignores. Where the directory is
    // missing, the count is zero.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace

TEST(HttpClient, AnswerOrNoAnswerWhateverTheStatus)
{
    ScriptedServer server;
    const struct
    {
        const char* path;
        ScriptedAnswer answer;
        bool answered;
        int status;
        QByteArray body;
    } rows[] = {
        {"/ok", ScriptedAnswer::json(QByteArray(R"({"a":1})")), true, 200, R"({"a":1})"},
        {"/error-page", ScriptedAnswer::html(500), true, 500, ScriptedAnswer::html(500).body},
        {"/missing", ScriptedAnswer::json(QByteArray("{}"), 404), true, 404, "{}"},
        {"/empty", ScriptedAnswer::json(QByteArray()), true, 200, ""},
        {"/cut", ScriptedAnswer::json(QByteArray(R"({"resultCode":"00)")), true, 200, R"({"resultCode":"00)"},
        {"/late", ScriptedAnswer::json(QByteArray("[1]")).late(200), true, 200, "[1]"},
        {"/closed", ScriptedAnswer::close(), false, 0, ""},
    };
    // All scripts are set before any request, so each row's path already has its answer when it is
    // asked for.
    for (const auto& row : rows)
        server.setAnswer(row.path, row.answer);

    for (const auto& row : rows) {
        Ends ends;
        HttpClient::shared().get(address(server, row.path), ends.handler());
        ASSERT_TRUE(waitUntil([&] { return !ends.replies.empty(); })) << row.path;
        testsupport::spin(50); // a second end would show up here
        ASSERT_EQ(ends.replies.size(), 1u) << row.path;
        EXPECT_TRUE(ends.onMainThread.front()) << row.path;
        const HttpReply& reply = ends.replies.front();
        // A 404, a 500 page, an empty body and a cut-off JSON body all count as answered, with the
        // body byte for byte. Only the closed connection gives answered false, status 0 and an
        // empty body.
        EXPECT_EQ(reply.answered, row.answered) << row.path;
        EXPECT_EQ(reply.status, row.status) << row.path;
        EXPECT_EQ(reply.body, row.body) << row.path;
    }
    // All seven ends have arrived, so no request should remain pending in the client.
    EXPECT_EQ(HttpClient::shared().pendingCount(), 0);
}

// Qt reports most of these as errors of one kind or another (400 and 418 as a protocol error); each is
// still the server's answer, with its body.
TEST(HttpClient, EveryStatusIsAnAnswerWithItsBody)
{
    ScriptedServer server;
    for (const int status : testsupport::kAnswerStatuses) {
        // A 204 carries no body by definition.
        const QByteArray body = status == 204 ? QByteArray() : R"({"status":)" + QByteArray::number(status) + "}";
        const QByteArray path = "/status/" + QByteArray::number(status);
        server.setAnswer(path, ScriptedAnswer::json(body, status));

        Ends ends;
        HttpClient::shared().get(address(server, path.constData()), ends.handler());
        ASSERT_TRUE(waitUntil([&] { return !ends.replies.empty(); })) << status;
        const HttpReply& reply = ends.replies.front();
        EXPECT_TRUE(reply.answered) << status;
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.body, body) << status;
    }
}

TEST(HttpClient, RefusedConnectionIsNoAnswer)
{
    // A port held bound and never listened on: refused, and no server of another test takes it meanwhile.
    QTcpSocket held;
    // Port 0 lets the system choose a free port, which is read back on the next line.
    ASSERT_TRUE(held.bind(QHostAddress::LocalHost, 0));
    const quint16 port = held.localPort();

    Ends ends;
    HttpClient::shared().get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), ends.handler());
    ASSERT_TRUE(waitUntil([&] { return !ends.replies.empty(); }));
    // A refused connection ends as no answer, the same as a connection the server closed.
    EXPECT_FALSE(ends.replies.front().answered);
}

TEST(HttpClient, TimeLimitCountsFromTheStartEvenWhileBytesArrive)
{
    // This test leaves the limit at 400 ms for the tests that come after it.
    EXPECT_EQ(HttpClient::shared().timeoutMs(), 20000);
    EXPECT_EQ(HttpClient::defaultTimeoutMs, 20000);
    HttpClient::shared().setTimeoutMs(400);

    ScriptedServer server;
    // 200 bytes at one every 20 ms: bytes keep arriving well past the limit.
    server.setAnswer("/trickle", ScriptedAnswer::trickle(QByteArray(200, ' '), 20));
    server.setAnswer("/never", ScriptedAnswer::never());

    for (const char* path : {"/trickle", "/never"}) {
        Ends ends;
        HttpClient::shared().get(address(server, path), ends.handler());
        // The trickle needs 200 × 20 = 4000 ms to finish, well past this 3000 ms wait, so an end
        // here can only come from the 400 ms limit.
        ASSERT_TRUE(waitUntil([&] { return !ends.replies.empty(); }, 3000)) << path;
        testsupport::spin(100);
        ASSERT_EQ(ends.replies.size(), 1u) << path;
        EXPECT_FALSE(ends.replies.front().answered) << path;
        EXPECT_TRUE(ends.onMainThread.front()) << path;
    }
}

TEST(HttpClient, KeptHeaderGoesWithEachRequestAsSetAtHandOver)
{
    ScriptedServer server;
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray("{}")));
    HttpClient& client = HttpClient::shared();
    Ends ends;

    // The header is read at hand-over: /none goes out without X-Token although the header is set
    // right after this call.
    client.get(address(server, "/none"), ends.handler());
    client.setHeader("X-Token", "first");
    client.get(address(server, "/first"), ends.handler());
    client.setHeader("X-Token", "second");
    // The body holds a non-ASCII character and must reach the server byte for byte.
    client.post(address(server, "/second"), "{\"a\":\"中\"}", "application/json", ends.handler());
    // Setting an empty value removes the header, so /cleared goes without it and header() reads
    // back empty.
    client.setHeader("X-Token", QByteArray());
    client.get(address(server, "/cleared"), ends.handler());
    ASSERT_TRUE(waitUntil([&] { return ends.replies.size() == 4; }));
    EXPECT_TRUE(client.header("X-Token").isEmpty());

    // Requests can arrive in any order, so they are matched by path. Four entries also show that
    // four distinct paths were recorded.
    std::map<QByteArray, testsupport::RecordedRequest> byPath;
    for (const auto& request : server.requests())
        byPath[request.path] = request;
    ASSERT_EQ(byPath.size(), 4u);
    EXPECT_FALSE(byPath["/none"].hasHeader("X-Token"));
    EXPECT_EQ(byPath["/first"].header("X-Token"), "first");
    EXPECT_EQ(byPath["/second"].header("X-Token"), "second");
    EXPECT_EQ(byPath["/second"].method, "POST");
    EXPECT_EQ(byPath["/second"].header("Content-Type"), "application/json");
    EXPECT_EQ(byPath["/second"].body, "{\"a\":\"中\"}");
    EXPECT_FALSE(byPath["/cleared"].hasHeader("X-Token"));
}

TEST(HttpClient, RequestFromAnotherThreadEndsOnTheMainThread)
{
    ScriptedServer server;
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray("{}")).late(50));
    Ends ends;
    std::thread worker([&] {
        // The header set here stays on the shared client, so the main thread's later request
        // carries it too, as checked below.
        HttpClient::shared().setHeader("X-Token", "from-worker");
        // The worker has no event loop and has exited before any answer comes, yet its end must
        // still come, through the main thread's loop.
        HttpClient::shared().post(address(server, "/user/change"), "{}", "application/json", ends.handler());
    });
    worker.join();
    // Meanwhile the main thread goes on with its own requests.
    HttpClient::shared().get(address(server, "/main"), ends.handler());

    ASSERT_TRUE(waitUntil([&] { return ends.replies.size() == 2; }));
    testsupport::spin(50);
    ASSERT_EQ(ends.replies.size(), 2u);
    // The two ends may arrive in either order, so both are checked alike.
    EXPECT_TRUE(ends.onMainThread[0]);
    EXPECT_TRUE(ends.onMainThread[1]);
    EXPECT_TRUE(ends.replies[0].answered && ends.replies[1].answered);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("X-Token"), "from-worker") << request.path.constData();
}

TEST(HttpClient, HandlerBoundToAGoneContextIsDropped)
{
    ScriptedServer server;
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray("{}")).late(100));
    int called = 0;
    // screen is deleted before its 100 ms-late answer arrives, so its handler must never run.
    auto* screen = new QObject;
    HttpClient::shared().get(
        address(server, "/gone"), [&](const HttpReply&) { ++called; }, screen);
    QObject kept;
    HttpClient::shared().get(
        address(server, "/kept"), [&](const HttpReply&) { called += 10; }, &kept);
    delete screen;
    // Waiting for no pending request also covers the dropped request, which must leave the client
    // without its handler being called.
    ASSERT_TRUE(waitUntil([&] { return HttpClient::shared().pendingCount() == 0; }));
    // A total of 10 means only the kept handler ran; the dropped one would have added 1.
    EXPECT_EQ(called, 10);
    // A gone context drops only the handler: both requests still reached the server.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST(HttpClient, EachRequestKeepsItsOwnLimit)
{
    ScriptedServer server;
    server.setAnswer("/never", ScriptedAnswer::never());
    server.setAnswer("/late", ScriptedAnswer::json(QByteArray("{}")).late(50));
    HttpClient& client = HttpClient::shared();
    Ends longLimit;
    Ends shortLimit;
    Ends answered;

    // Each request keeps the limit in force when it is handed over: the first two get 1500 ms and
    // the third gets 300 ms.
    client.setTimeoutMs(1500);
    client.get(address(server, "/never"), longLimit.handler());
    client.get(address(server, "/late"), answered.handler());
    client.setTimeoutMs(300); // a later request with an earlier deadline
    client.get(address(server, "/never"), shortLimit.handler());

    ASSERT_TRUE(waitUntil([&] { return !shortLimit.replies.empty(); }, 3000));
    EXPECT_FALSE(shortLimit.replies.front().answered);
    // At about 300 ms the first request is still inside its 1500 ms, so it has no end yet.
    EXPECT_TRUE(longLimit.replies.empty()); // still within its own limit
    ASSERT_TRUE(waitUntil([&] { return !longLimit.replies.empty() && !answered.replies.empty(); }, 5000));
    EXPECT_FALSE(longLimit.replies.front().answered);
    EXPECT_TRUE(answered.replies.front().answered);
    testsupport::spin(50);
    // Exactly three ends in total, so no request ended twice.
    EXPECT_EQ(longLimit.replies.size() + shortLimit.replies.size() + answered.replies.size(), 3u);
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(HttpClient, ShutDownEndsTheRequestsUnderWayAndTheNetworkThread)
{
    ScriptedServer server;
    server.setAnswer("/never", ScriptedAnswer::never());
    server.setAnswer("/after", ScriptedAnswer::json(QByteArray("{}")));
    HttpClient& client = HttpClient::shared();
    Ends cut;
    client.get(address(server, "/never"), cut.handler());
    // Waiting until the server has seen the request makes sure it is under way, and the network
    // thread is running, before the threads are counted.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    const QByteArray networkThread = "QNetworkAccessM"; // as the system shortens its name
    // Threads are counted before the shutdown because others with the same name may already exist.
    // Afterwards the test expects exactly one fewer.
    const int threads = threadsNamed(networkThread);
    ASSERT_GE(threads, 1);

    client.shutDown();
    // The check comes straight after the call, so shutDown must clear every pending request
    // without waiting for the event loop.
    EXPECT_EQ(client.pendingCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return threadsNamed(networkThread) == threads - 1; }, 2000));
    testsupport::spin(50);
    EXPECT_TRUE(cut.replies.empty()); // the app is ending: no screen hears of it

    // A request made afterwards has a manager made anew.
    Ends after;
    // The manager is made again on demand, so the client can still be used after shutDown.
    client.get(address(server, "/after"), after.handler());
    ASSERT_TRUE(waitUntil([&] { return !after.replies.empty(); }));
    EXPECT_TRUE(after.replies.front().answered);
}
