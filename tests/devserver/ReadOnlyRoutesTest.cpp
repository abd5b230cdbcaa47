// Calls that only read are answered beside a writer: the nearby lots, the plates and the avatar while a long
// write holds the store, from a session in use and from one unused for a while.
#include "DevServer.h"
#include "ServerClock.h"
#include "demo/DemoData.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <thread>

namespace {

// A server of this process, listening on its own thread until the test ends.
class Serving
{
public:
    // The listening thread starts in the constructor, so listen runs from here until the
    // destructor.
    explicit Serving(DevServer& server)
        : m_server(server)
        , m_thread([&server] { server.listen(); })
    {}
    ~Serving()
    {
        // Stops the server before joining, so the join can end. Without the stop, the join would
        // wait on the listening thread.
        m_server.stop();
        m_thread.join();
    }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    DevServer& m_server;
    std::thread m_thread;
};

QJsonObject parse(const httplib::Result& result)
{
    // No result, such as a timeout or refused connection, or a body that is not a JSON object,
    // both give an empty object.
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

} // namespace

TEST(DevServerReaders, CallsThatOnlyReadAreAnsweredWhileAWriteIsUnderWay)
{
    QTemporaryDir dir;
    DevServer::Options options;
    // Port 0 lets the server pick a free port. server.port() then reports the one it chose.
    options.port = 0;
    options.dataDir = dir.path();
    DevServer server(options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Declared after server, so it is destroyed first: the stop and join happen while the server
    // still exists.
    const Serving serving(server);
    httplib::Client client("127.0.0.1", server.port());
    // A reader stuck behind the writer's lock times out after five seconds and counts as no
    // answer, instead of hanging the test.
    client.set_read_timeout(5, 0);

    const auto login = [&] {
        const auto answer = client.Post("/xq-app-inf/user/login",
                                        QJsonDocument(QJsonObject{{QStringLiteral("usercode"), DemoData::kUser},
                                                                  {QStringLiteral("password"), DemoData::kPassword},
                                                                  {QStringLiteral("type"), QStringLiteral("1")}})
                                            .toJson()
                                            .toStdString(),
                                        "application/json");
        // Returns the sid from data, or an empty string on any failure, which the asserts below
        // catch.
        return parse(answer).value(QStringLiteral("data")).toObject().value(QStringLiteral("sid")).toString();
    };
    const auto signedBy = [](const QString& token) {
        // The timestamp comes from the server's clock. The signature is the hex SHA-1 of user
        // code, stamp and token joined in that order.
        const QString stamp = ServerClock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
        const QByteArray signature =
            QCryptographicHash::hash((DemoData::kUser + stamp + token).toUtf8(), QCryptographicHash::Sha1).toHex();
        return httplib::Headers{{"X-Token", QStringLiteral("code=%1;timestamp=%2;token=%3;signature=%4")
                                                .arg(DemoData::kUser, stamp, token, QString::fromLatin1(signature))
                                                .toStdString()}};
    };
    // A session in use, and one unused for over a minute: a call refreshes the latter's time, which must not
    // wait for the writer either.
    const QString fresh = login();
    const QString idle = login();
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_FALSE(idle.isEmpty());
    {
        // Moves the idle session's last use 120 back. The scope ends the statement before the
        // store is locked.
        Store::Statement age(server.store(), "UPDATE sessions SET last_used = last_used - 120 WHERE token = ?");
        ASSERT_TRUE(age.bindText(1, idle).run());
    }
    const std::string user = DemoData::kUser.toStdString();
    // Shared by reference with the plates and avatar calls. It is reset to each session's
    // signature before those calls run.
    httplib::Headers xToken;

    {
        // The lock is held until this block ends, so every call below runs while a writer holds
        // the store.
        auto writing = server.store().lock();
        struct Case
        {
            const char* what;
            std::function<httplib::Result()> call;
        };
        // The nearby-lots call sends no token. The other two use xToken.
        const Case cases[] = {
            {"nearby lots",
             [&] {
                 return client.Post("/xq-app-inf/sys_section/get_list",
                                    R"({"latitude":"30.274100","longitude":"120.155100"})", "application/json");
             }},
            {"plates", [&] { return client.Get("/xq-app-inf/plate/list?userCode=" + user, xToken); }},
            {"avatar",
             [&] {
                 return client.Get("/xq-file-server/download.do?file=" + DemoData::kAvatarName.toStdString(), xToken);
             }},
        };
        for (const QString& token : {fresh, idle}) {
            xToken = signedBy(token);
            const char* session = token == fresh ? "a session in use" : "an idle session";
            for (const Case& c : cases) {
                const httplib::Result answer = c.call();
                if (!answer) {
                    ADD_FAILURE() << c.what << ", " << session << ": no answer while a write holds the store";
                    // Carries on with the remaining cases, so one stuck route does not hide the
                    // others.
                    continue;
                }
                EXPECT_EQ(answer->status, 200) << c.what << ", " << session;
                const QJsonObject envelope = parse(answer);
                // The avatar download answers with image bytes, which parse to an empty object and
                // pass. JSON answers must carry resultCode "000000". At most 200 bytes of the body
                // are printed.
                EXPECT_TRUE(envelope.isEmpty() ||
                            envelope.value(QStringLiteral("resultCode")) == QStringLiteral("000000"))
                    << c.what << ", " << session << ": " << answer->body.substr(0, 200);
            }
        }
    }
}
