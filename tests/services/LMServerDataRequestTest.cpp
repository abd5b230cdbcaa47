/*
 * Tests LMServerDataRequest, the shared client that sends a method to the application server under
 * "/xq-app-inf" (or sends a prepay address whole). It adds an X-Token header built from the stored
 * login, reads the JSON envelope of the answer, and calls one of completed or failed on the main
 * thread. Each request returns an LMPendingRequest handle that delivers only while it lives and
 * runs its end hooks when the answer arrives or the handle goes. RequestTest points both servers
 * at a ScriptedServer and pins the clock to a fixed Shanghai instant, so token timestamps are
 * known.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "support/FullDisk.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// What reached the caller: which callback ran, how often, on which thread, with what.
struct Outcome
{
    int completedCalls = 0;
    int failedCalls = 0;
    // Starts true and stays false once any callback has run off the main thread.
    bool onMainThread = true;
    QJsonValue data;
    // Starts at -1 so a completed callback that writes code 0 is visible.
    int code = -1;
    QString explain;

    int calls() const { return completedCalls + failedCalls; }
    // Each callback counts itself, notes its thread and keeps what it was given. Failed keeps only
    // the text, so code and data stay as completed left them.
    LMRequestCompletedBlock completed()
    {
        return [this](const QJsonValue& value, int c, const QString& text) {
            ++completedCalls;
            noteThread();
            data = value;
            code = c;
            explain = text;
        };
    }
    LMRequestFailedBlock failed()
    {
        return [this](const QString& text) {
            ++failedCalls;
            noteThread();
            explain = text;
        };
    }
    void noteThread() { onMainThread = onMainThread && QThread::currentThread() == qApp->thread(); }
};

// With nullopt the user record is cleared, which reads as logged out. An empty QString still
// stores a record, just one without a token.
void storeLogin(const QString& account, const std::optional<QString>& token)
{
    LMLocalDataSet::shared().account(account);
    if (!token) {
        LMLocalDataSet::shared().userInfo(nullptr);
        return;
    }
    LMUserInfo info;
    info.setToken(*token);
    LMLocalDataSet::shared().userInfo(&info);
}

class RequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Config::shared().setAppServer(server.url());
        platform::Config::shared().setPayServer(server.url());
        platform::Clock::setTimeZone(QTimeZone("Asia/Shanghai"));
        platform::Clock::setNow(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone("Asia/Shanghai")));
    }

    // Sends one request and waits for its callback, then a little longer for a second one.
    Outcome send(const QString& method, const QJsonObject& params, LMRequestType type)
    {
        Outcome outcome;
        // Kept in a named handle until send returns, because a destroyed handle drops its answer
        // and the wait would time out.
        const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
            method, params, type, outcome.completed(), outcome.failed());
        EXPECT_TRUE(waitUntil([&] { return outcome.calls() > 0; })) << method.toStdString();
        // Spins a further 20 ms so a second, duplicate callback would still show in calls().
        testsupport::spin(20);
        return outcome;
    }

    ScriptedServer server;
};

// Undefined becomes "none" and objects and arrays become compact JSON. A scalar is wrapped in a
// one-element array, because QJsonDocument holds only objects and arrays; the number 1 becomes
// "[1]".
QByteArray compact(const QJsonValue& value)
{
    if (value.isUndefined())
        return "none";
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// The failed text expected for any body that does not read as an envelope. The rows pair it with
// code 3020012.
const char* const kJsonFailure = "http请求的结果数据json转换失败";

} // namespace

TEST_F(RequestTest, EnvelopeDecidesWhateverTheHttpStatus)
{
    const struct
    {
        QByteArray body;
        bool completed;
        int code;
        const char* explain;
        QByteArray data; // compact JSON of the data handed to completed; "none" when absent
    } rows[] = {
        {R"({"resultCode":"000000","resultMsg":"T","data":{"a":1}})", true, 0, "T", R"({"a":1})"},
        {R"({"resultCode":"000000"})", true, 0, "(null)", "none"},
        {R"({"resultCode":"000000","resultMsg":null,"data":[1]})", true, 0, "<null>", "[1]"},
        {R"({"resultCode":"000000","resultMsg":"ok","code":"100002","msg":"M"})", true, 0, "ok", "none"},
        {R"({"code":"100002","msg":"M"})", false, 100002, "M", ""},
        {R"({"code":"100002","msg":"M","resultCode":"500","resultMsg":"R"})", false, 100002, "M", ""},
        {R"({"code":100002})", false, 100002, "(null)", ""},
        {R"({"resultCode":"500","resultMsg":"R"})", false, 500, "R", ""},
        {R"({"resultCode":"500"})", false, 500, "(null)", ""},
        {R"({"resultCode":0,"resultMsg":"number zero is not the text"})", false, 0, "number zero is not the text", ""},
        {R"({"resultCode":null,"resultMsg":"n"})", false, 0, "n", ""},
        {"", false, 3020012, kJsonFailure, ""},
        {ScriptedAnswer::html(500).body, false, 3020012, kJsonFailure, ""},
        {R"({"resultCode":"000000","data":{"a")", false, 3020012, kJsonFailure, ""},
        {"[1,2]", false, 3020012, kJsonFailure, ""},
        {R"("000000")", false, 3020012, kJsonFailure, ""},
        {"12", false, 3020012, kJsonFailure, ""},
    };
    // Every row must give the same outcome under HTTP 200 and 500, because the status line plays
    // no part in the decision.
    for (const int status : {200, 500}) {
        for (const auto& row : rows) {
            const std::string label = std::to_string(status) + " " + row.body.toStdString();
            server.setAnswer("/xq-app-inf/envelope", ScriptedAnswer::json(row.body, status));
            const Outcome outcome = send(QStringLiteral("/envelope"), {}, LMRequestTypeGET);
            EXPECT_EQ(outcome.calls(), 1) << label;
            EXPECT_TRUE(outcome.onMainThread) << label;
            EXPECT_EQ(outcome.completedCalls, row.completed ? 1 : 0) << label;
            EXPECT_EQ(outcome.explain, QString::fromUtf8(row.explain)) << label;
            if (row.completed) {
                EXPECT_EQ(outcome.code, 0) << label;
                EXPECT_EQ(compact(outcome.data), row.data) << label;
            }
            // The same decision without a request. The true first argument stands for an answer
            // received; with false, as checked for the closed connection below, the code is 1 and
            // it is no refusal.
            const auto verdict = LMServerDataRequest::readEnvelope(true, row.body);
            EXPECT_EQ(verdict.completed, row.completed) << label;
            EXPECT_EQ(verdict.result.code, row.code) << label;
            // A failure the server wrote is its refusal; a body that does not read is none.
            EXPECT_EQ(verdict.refused, !row.completed && row.code != 3020012) << label;
        }
    }

    // An object without "resultCode" is the payment server's prepay answer, whole; from the application
    // server it is unreadable, never a success.
    for (const QByteArray& body :
         {QByteArray(R"({"resultMsg":"P","orderInfo":"x"})"), QByteArray(R"({"code":"100001","msg":"m"})")}) {
        // This request comes from the application server, so an envelope without "resultCode"
        // fails with the unreadable text. The default sender of readEnvelope accepts the same body
        // whole as a success.
        server.setAnswer("/xq-app-inf/envelope", ScriptedAnswer::json(body));
        const Outcome outcome = send(QStringLiteral("/envelope"), {}, LMRequestTypeGET);
        EXPECT_EQ(outcome.failedCalls, 1) << body.toStdString();
        EXPECT_EQ(outcome.explain, kJsonFailure) << body.toStdString();
        EXPECT_TRUE(LMServerDataRequest::readEnvelope(true, body).completed) << body.toStdString();
        EXPECT_FALSE(
            LMServerDataRequest::readEnvelope(true, body, LMServerDataRequest::Sender::ApplicationServer).completed);
    }

    server.setAnswer("/xq-app-inf/closed", ScriptedAnswer::close());
    // A connection closed without an answer fails with the connection-error text.
    const Outcome closed = send(QStringLiteral("/closed"), {}, LMRequestTypePOST);
    EXPECT_EQ(closed.failedCalls, 1);
    EXPECT_EQ(closed.explain, QStringLiteral("服务器连接错误"));
    EXPECT_EQ(LMServerDataRequest::readEnvelope(false, "{}").result.code, 1);
    EXPECT_FALSE(LMServerDataRequest::readEnvelope(false, "{}").refused);
    // failureIsRefusal is false when no failure callback is running.
    EXPECT_FALSE(LMServerDataRequest::failureIsRefusal()) << "outside a failure callback";
}

TEST_F(RequestTest, AddressesAndGetEncoding)
{
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("token12345"));

    send(QStringLiteral("/user/detail"), {{QStringLiteral("usercode"), QStringLiteral("13800138000")}},
         LMRequestTypeGET);
    // A GET keeps the method under the prefix and carries the parameters as the query. The header
    // is present because a login was stored just before.
    auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/xq-app-inf/user/detail");
    EXPECT_EQ(request.query, "usercode=13800138000");
    EXPECT_TRUE(request.hasHeader("X-Token"));

    // Letters, digits, "-", "." and "_" stay; everything else goes as %XX of its UTF-8 bytes.
    const QJsonObject params{{QStringLiteral("a"), QStringLiteral("停车 场")},
                             {QStringLiteral("b"), QStringLiteral("Az09-._")},
                             {QStringLiteral("c"), QStringLiteral("/&=+?#%")},
                             {QStringLiteral("d"), 12},
                             {QStringLiteral("e"), 0.5}};
    send(QStringLiteral("/charge_rules/berth_price"), params, LMRequestTypeGET);
    EXPECT_EQ(server.lastRequest().query,
              "a=%E5%81%9C%E8%BD%A6%20%E5%9C%BA&b=Az09-._&c=%2F%26%3D%2B%3F%23%25&d=12&e=0.5");
    // queryString escapes "~" as %7E, which Qt's encoder leaves as it is by default.
    EXPECT_EQ(LMServerDataRequest::queryString({{QStringLiteral("t"), QStringLiteral("~")}}), "t=%7E");
    // Every character up to U+00FF and a few beyond, as Qt's own encoder writes their UTF-8 with "~" added; a
    // key of other scripts goes as its UTF-8.
    QString every;
    for (char16_t c = 1; c <= 0xff; ++c)
        every += QChar(c);
    every += QStringLiteral("中\U0001F600x");
    // The expected text is Qt's encoder with "~" added to its include set. The key "键" is not
    // escaped and goes out as raw UTF-8 bytes.
    EXPECT_EQ(
        LMServerDataRequest::queryString({{QStringLiteral("t"), every}, {QStringLiteral("键"), QStringLiteral("v")}}),
        "t=" + every.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("~")) + "&" +
            QStringLiteral("键").toUtf8() + "=v");

    send(QStringLiteral("/tilde"), {{QStringLiteral("t"), QStringLiteral("a~b")}}, LMRequestTypeGET);
    // Qt's URL normalisation turns "%7E" back into "~" (both mean the same to an HTTP server).
    EXPECT_EQ(server.lastRequest().query, "t=a~b");

    // Keys go out as they are; one that cannot be part of an address still ends in one callback: the
    // server refuses the request line with a 400 page, which is an answer that is no envelope.
    server.clearRequests();
    // A key with a space fails once with the unreadable text, and the scripted server records no
    // request at all.
    const Outcome badKey = send(QStringLiteral("/bad"), {{QStringLiteral("键 "), 1}}, LMRequestTypeGET);
    EXPECT_EQ(badKey.failedCalls, 1);
    EXPECT_EQ(badKey.calls(), 1);
    EXPECT_EQ(badKey.explain, QString::fromUtf8(kJsonFailure));
    EXPECT_EQ(server.requestCount(), 0);

    // Without parameters no "?" is added, so the query stays empty.
    send(QStringLiteral("/plain"), {}, LMRequestTypeGET);
    EXPECT_EQ(server.lastRequest().path, "/xq-app-inf/plain");
    EXPECT_TRUE(server.lastRequest().query.isEmpty());
}

TEST_F(RequestTest, PostSendsOneCompactJsonObjectAndPrepayAddressesGoOutWhole)
{
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    const QJsonObject params{{QStringLiteral("longitude"), QString::asprintf("%f", 120.1)},
                             {QStringLiteral("latitude"), QString::asprintf("%f", 30.25)}};
    // The POST body is one compact object with sorted keys. "%f" writes six decimals, so 30.25 is
    // sent as "30.250000".
    send(QStringLiteral("/sys_section/get_list"), params, LMRequestTypePOST);
    auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/xq-app-inf/sys_section/get_list");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"latitude":"30.250000","longitude":"120.100000"})");

    server.setAnswer("/xq-wx/wx/app/prepay", ScriptedAnswer::json(QByteArray(R"({"prepayid":"wx1"})")));
    // A prepay address is passed whole and sent unprefixed. Its answer has no "resultCode", yet it
    // reaches completed whole as the data.
    const Outcome prepay = send(server.url(QStringLiteral("/xq-wx/wx/app/prepay")),
                                {{QStringLiteral("totalFee"), QStringLiteral("100")}}, LMRequestTypePOST);
    EXPECT_EQ(server.lastRequest().path, "/xq-wx/wx/app/prepay");
    EXPECT_EQ(compact(prepay.data), R"({"prepayid":"wx1"})");
    send(server.url(QStringLiteral("/xq-alipay/alipay/prepay")), {}, LMRequestTypePOST);
    EXPECT_EQ(server.lastRequest().path, "/xq-alipay/alipay/prepay");
    // Only the two prepay addresses are recognised; anything else is a method under the prefix.
    EXPECT_EQ(LMServerDataRequest::fullAddress(QStringLiteral("/user/login")),
              server.url(QStringLiteral("/xq-app-inf/user/login")));
    // Any other whole URL is still appended after the prefix, giving a doubled address.
    EXPECT_EQ(LMServerDataRequest::fullAddress(server.url(QStringLiteral("/other"))),
              server.url(QStringLiteral("/xq-app-inf")) + server.url(QStringLiteral("/other")));
}

// The request line carries the method's path and the query exactly as the whole address reads, however the
// method is spelled: escaped, unescaped, with a query or a fragment of its own, or a path of dots.
TEST_F(RequestTest, TheRequestLineIsTheWholeAddressWhateverTheMethod)
{
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    const QJsonObject one{{QStringLiteral("k"), QStringLiteral("v w")}};
    const struct
    {
        const char* method;
        QJsonObject params;
        QByteArray path;
        QByteArray query;
    } rows[] = {
        {"/user/detail", one, "/xq-app-inf/user/detail", "k=v%20w"},
        {"/user/detail", {}, "/xq-app-inf/user/detail", ""},
        {"/a%20b/c", one, "/xq-app-inf/a%20b/c", "k=v%20w"},
        {"/停车/场", one, "/xq-app-inf/%E5%81%9C%E8%BD%A6/%E5%9C%BA", "k=v%20w"},
        {"/search?kind=1", one, "", ""}, // a second "?": no address
        {"/search?kind=1", {}, "/xq-app-inf/search", "kind=1"},
        {"/page#top", {}, "/xq-app-inf/page", ""},
        {"/a/../b/./c", one, "/xq-app-inf/b/c", "k=v%20w"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        server.clearRequests();
        send(QString::fromUtf8(row.method), row.params, LMRequestTypeGET);
        // An empty expected path means no request went out. lastRequest then reads an empty path
        // and query.
        EXPECT_EQ(server.requests().empty(), row.path.isEmpty()); // an empty path: nothing goes out
        EXPECT_EQ(server.lastRequest().path, row.path);
        EXPECT_EQ(server.lastRequest().query, row.query);
    }
}

TEST_F(RequestTest, TokenHeaderFollowsTheStoredLogin)
{
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    // The header is code, local timestamp, token and signature joined by ";". The signature is
    // compared as given and not recomputed here.
    const QByteArray valid = "code=13800138000;timestamp=20260102030405;token=token12345;"
                             "signature=5e4168bba27c9681b82a86eb446de4fdda511ea5";
    const struct
    {
        const char* name;
        std::optional<QString> account;
        std::optional<QString> token; // nullopt: no user record stored
        QByteArray header;            // empty: no header at all
    } rows[] = {
        {"valid", QStringLiteral("13800138000"), QStringLiteral("token12345"), valid},
        {"logged out", QStringLiteral("13800138000"), std::nullopt, ""},
        {"text null", QStringLiteral("13800138000"), QStringLiteral("null"), ""},
        {"text <null>", QStringLiteral("13800138000"), QStringLiteral("<null>"), ""},
        {"record without token", QStringLiteral("13800138000"), QString(), ""},
        {"valid again", QStringLiteral("13800138000"), QStringLiteral("token12345"), valid},
        {"short token", QStringLiteral("13800138000"), QStringLiteral("abcd"),
         "code=13800138000;timestamp=20260102030405;token=abcd;signature=(null)"},
        {"one-character account", QStringLiteral("1"), QStringLiteral("token12345"),
         "code=1;timestamp=20260102030405;token=token12345;signature=(null)"},
    };
    for (const auto& row : rows) {
        storeLogin(*row.account, row.token);
        send(QStringLiteral("/user/login"), {}, LMRequestTypePOST);
        const auto request = server.lastRequest();
        EXPECT_EQ(request.hasHeader("X-Token"), !row.header.isEmpty()) << row.name;
        EXPECT_EQ(request.header("X-Token"), row.header) << row.name;
    }
    // An empty account or token is written as "(null)", the same as an absent signature.
    EXPECT_EQ(LMServerDataRequest::xTokenText(QString(), QStringLiteral("20260102030405"), QString()),
              QStringLiteral("code=(null);timestamp=20260102030405;token=(null);signature=(null)"));
}

// The timestamp is the clock's instant in the clock's zone, written as yyyyMMddHHmmss. For
// example, 15:59:59 UTC on 31 December 2026 plus eight hours is 20261231235959. Year 999 is padded
// to "0999" and year 10000 keeps all five digits.
TEST_F(RequestTest, TokenHeaderWritesTheLocalTimeOfAnyInstant)
{
    // Digits padded, the ends of a day and a year, a leap day, a year of three digits and one of five; then a
    // zone with summer time, across both of its changes and back.
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    };
    const struct
    {
        const char* zone;
        QDateTime at;
        const char* timestamp;
    } rows[] = {
        {"Asia/Shanghai", at(2026, 12, 31, 15, 59, 59), "20261231235959"},
        {"Asia/Shanghai", at(2026, 12, 31, 16, 0, 0), "20270101000000"},
        {"Asia/Shanghai", at(2028, 2, 29, 4, 30, 1), "20280229123001"},
        {"Asia/Shanghai", at(999, 7, 8, 1, 4, 28), "09990708091011"},
        {"Asia/Shanghai", at(10000, 1, 1, 19, 4, 5), "100000102030405"},
        {"Europe/Berlin", at(2026, 3, 29, 0, 59, 59), "20260329015959"},
        {"Europe/Berlin", at(2026, 3, 29, 1, 0, 0), "20260329030000"},
        {"Europe/Berlin", at(2026, 10, 25, 0, 59, 59), "20261025025959"},
        {"Europe/Berlin", at(2026, 10, 25, 1, 0, 0), "20261025020000"},
        {"Europe/Berlin", at(2026, 3, 29, 0, 59, 59), "20260329015959"},
        // Centuries that are leap years and ones that are not, and times before 1970.
        {"UTC", at(1600, 2, 29, 23, 59, 59), "16000229235959"},
        {"UTC", at(1900, 2, 28, 23, 59, 59), "19000228235959"},
        {"UTC", at(1900, 3, 1, 0, 0, 0), "19000301000000"},
        {"UTC", at(1969, 12, 31, 23, 59, 59), "19691231235959"},
        {"UTC", at(2000, 2, 29, 0, 0, 0), "20000229000000"},
        {"UTC", at(2100, 2, 28, 23, 59, 59), "21000228235959"},
        {"UTC", at(2100, 3, 1, 0, 0, 0), "21000301000000"},
        {"UTC", at(1, 1, 1, 0, 0, 0), "00010101000000"},
    };
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("token12345"));
    for (const auto& row : rows) {
        platform::Clock::setTimeZone(QTimeZone(row.zone));
        platform::Clock::setNow(row.at);
        // The no-argument form reads the stored login and the clock. It must equal the explicit
        // form with the expected timestamp.
        EXPECT_EQ(LMServerDataRequest::xTokenText(),
                  LMServerDataRequest::xTokenText(QStringLiteral("13800138000"), QString::fromLatin1(row.timestamp),
                                                  QStringLiteral("token12345")))
            << row.zone << " " << row.timestamp;
    }
}

TEST_F(RequestTest, RequestFromAnotherThreadIsHandedToTheMainThread)
{
    // The answer is held back, so both requests are in flight at once.
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000","data":1})")).late(30));
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("token12345"));
    // Cleared so the check in the worker sees only what this test's worker did.
    platform::HttpClient::shared().setHeader("X-Token", QByteArray()); // whatever an earlier test left there
    Outcome fromWorker;
    Outcome fromMain;
    std::thread worker([&] {
        // Started on a plain thread with a null context. Its callbacks must still run on the main
        // thread.
        LMServerDataRequest::shared().requestWithMethod(QStringLiteral("/user/change"), {}, LMRequestTypePOST,
                                                        fromWorker.completed(), fromWorker.failed(), nullptr);
        // Nothing has touched the shared client from this thread.
        EXPECT_TRUE(platform::HttpClient::shared().header("X-Token").isEmpty());
    });
    worker.join();
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/detail"), {}, LMRequestTypeGET, fromMain.completed(), fromMain.failed());
    ASSERT_TRUE(waitUntil([&] { return fromWorker.calls() == 1 && fromMain.calls() == 1; }));
    testsupport::spin(50);
    EXPECT_EQ(fromWorker.completedCalls, 1);
    EXPECT_EQ(fromMain.completedCalls, 1);
    EXPECT_TRUE(fromWorker.onMainThread);
    EXPECT_TRUE(fromMain.onMainThread);
    // Both requests, the worker's and the main thread's, carry the header built from the stored
    // login.
    for (const auto& request : server.requests())
        EXPECT_TRUE(request.header("X-Token").startsWith("code=13800138000;")) << request.path.constData();
}

TEST_F(RequestTest, NoAnswerWithinTheLimitFailsOnce)
{
    // Both the slow trickle and the answer that never comes must end in exactly one
    // connection-error failure, with no completion after it.
    platform::HttpClient::shared().setTimeoutMs(300);
    server.setAnswer("/xq-app-inf/trickle",
                     ScriptedAnswer::trickle(R"({"resultCode":"000000"})" + QByteArray(200, ' '), 20));
    server.setAnswer("/xq-app-inf/never", ScriptedAnswer::never());
    for (const char* method : {"/trickle", "/never"}) {
        const Outcome outcome = send(QString::fromLatin1(method), {}, LMRequestTypeGET);
        // A further 100 ms catches any late second callback after the first failure.
        testsupport::spin(100);
        EXPECT_EQ(outcome.failedCalls, 1) << method;
        EXPECT_EQ(outcome.completedCalls, 0) << method;
        EXPECT_EQ(outcome.explain, QStringLiteral("服务器连接错误")) << method;
    }
}

TEST_F(RequestTest, CallbacksOfAGoneScreenAreDropped)
{
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")).late(50));
    Outcome outcome;
    // The context object is deleted before the answer. The callbacks are tied to it and must never
    // run.
    auto* screen = new QObject;
    LMServerDataRequest::shared().requestWithMethod(QStringLiteral("/user/detail"), {}, LMRequestTypeGET,
                                                    outcome.completed(), outcome.failed(), screen);
    delete screen;
    // The test waits until the request reached the server and the client has nothing pending, so
    // the answer was handled and dropped.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    ASSERT_TRUE(waitUntil([] { return platform::HttpClient::shared().pendingCount() == 0; }));
    EXPECT_EQ(outcome.calls(), 0);
}

// The handle a screen holds is its action's busy state: the answer ends it before the callback runs, and
// a handle destroyed or given another request drops the answer and ends what was tied to it at once.
TEST_F(RequestTest, APendingRequestDeliversOnlyWhileItsHandleLives)
{
    server.setAnswer("/xq-app-inf/slow", ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")).late(150));
    server.setAnswer("/xq-app-inf/fast", ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    const auto idle = [] { return platform::HttpClient::shared().pendingCount() == 0; };

    // Dropped with its handle: neither callback, and the end hook ran when the handle went.
    Outcome dropped;
    int ends = 0;
    {
        LMPendingRequest request = LMServerDataRequest::shared().requestWithMethod(
            QStringLiteral("/slow"), {}, LMRequestTypeGET, dropped.completed(), dropped.failed());
        // An end hook added while the request is in flight waits for the answer or for the handle
        // to go.
        request.onEnd([&ends] { ++ends; });
        EXPECT_TRUE(request.isActive());
        EXPECT_EQ(ends, 0);
    }
    // Leaving the scope destroyed the handle, which ran its end hook at once.
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    ASSERT_TRUE(waitUntil(idle));
    EXPECT_EQ(dropped.calls(), 0);

    // Another request on the same handle drops the first answer; a move keeps the request alive.
    Outcome first;
    Outcome second;
    LMPendingRequest held = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/slow"), {}, LMRequestTypeGET, first.completed(), first.failed());
    held.onEnd([&ends] { ++ends; });
    // Assigning a new request ends the old one, which runs its hook (ends becomes 2) and drops the
    // slow answer.
    held = LMServerDataRequest::shared().requestWithMethod(QStringLiteral("/fast"), {}, LMRequestTypeGET,
                                                           second.completed(), second.failed());
    EXPECT_EQ(ends, 2);
    // A move transfers the request, so the moved-from handle is inactive and the answer still
    // reaches second.
    LMPendingRequest moved = std::move(held);
    EXPECT_FALSE(held.isActive());
    EXPECT_TRUE(moved.isActive());
    ASSERT_TRUE(waitUntil([&] { return second.calls() == 1; }));
    ASSERT_TRUE(waitUntil(idle));
    EXPECT_EQ(first.calls(), 0);
    EXPECT_EQ(second.completedCalls, 1);
    // Once the answer has been delivered, the handle is no longer active.
    EXPECT_FALSE(moved.isActive());

    // The answer ends the request before its callback, which may start the next one on the same handle.
    LMPendingRequest chain;
    QList<bool> activeInCallback;
    int answers = 0;
    // Each callback sees its own request already ended, so it may put the next request on the same
    // handle. Two chained answers add two ends, bringing the total to 4.
    std::function<void()> next = [&] {
        chain = LMServerDataRequest::shared().requestWithMethod(
            QStringLiteral("/fast"), {}, LMRequestTypeGET,
            [&](const QJsonValue&, int, const QString&) {
                activeInCallback.append(chain.isActive());
                if (++answers < 2)
                    next();
            },
            [](const QString&) {});
        chain.onEnd([&ends] { ++ends; });
    };
    next();
    ASSERT_TRUE(waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(activeInCallback, QList<bool>({false, false}));
    EXPECT_EQ(ends, 4);
    // A hook added after the end runs at once.
    chain.onEnd([&ends] { ++ends; });
    EXPECT_EQ(ends, 5);
}

namespace {

// A 4 by 3 PNG of one colour, built in memory. Blue and red let the test tell the cached picture
// from the downloaded one.
QByteArray pngOf(const QColor& colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An absent file reads as "(missing)", which compares unequal to any picture.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST_F(RequestTest, DownloadReplacesTheFileOnlyWithAPicture)
{
    // The cached picture the download would replace. Each failure row must leave these bytes
    // untouched.
    const QString path = platform::Config::shared().home() + QStringLiteral("/13800138000.png");
    const QByteArray old = pngOf(Qt::blue);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    server.setAnswer("/xq-file-server/download.do", ScriptedAnswer::bytes(pngOf(Qt::red), "image/png"));
    server.setAnswer("/json", ScriptedAnswer::json(QByteArray(R"({"code":"404","msg":"no such file"})")));
    server.setAnswer("/html", ScriptedAnswer::html(404));
    server.setAnswer("/closed", ScriptedAnswer::close());
    const QString download = server.url(QStringLiteral("/xq-file-server/download.do?file="));

    const struct
    {
        const char* name;
        QString url;
        QString localPath;
        bool completed;
        const char* explain;
        int requests; // how many reached the server; -1: at least one (Qt resends once on a dropped connection)
    } rows[] = {
        {"no url", QString(), path, false, "http请求的url为空", 0},
        {"not an address", QStringLiteral("not an address"), path, false, "url转码失败", 0},
        {"json error text", server.url(QStringLiteral("/json")), path, false,
         "下载图片：下载成功，数据转换成图片失败！", 1},
        {"html page", server.url(QStringLiteral("/html")), path, false, "下载图片：下载成功，数据转换成图片失败！", 1},
        {"no answer", server.url(QStringLiteral("/closed")), path, false, "服务器连接错误", -1},
        {"folder missing", download + QStringLiteral("a.png"), path + QStringLiteral(".d/x/y.png"), false,
         "下载图片：下载成功，本地图片保存失败！", 1},
    };
    for (const auto& row : rows) {
        server.clearRequests();
        Outcome outcome;
        const LMPendingRequest pending = LMServerDataRequest::shared().downloadImageWithXToken(
            QStringLiteral("ignored"), row.url, row.localPath, outcome.completed(), outcome.failed());
        // Even a failure found before sending arrives after the call returned its handle: a callback that
        // starts the next download on the same handle keeps it.
        EXPECT_EQ(outcome.calls(), 0) << row.name;
        EXPECT_TRUE(pending.isActive()) << row.name;
        ASSERT_TRUE(waitUntil([&] { return outcome.calls() > 0; })) << row.name;
        testsupport::spin(20);
        EXPECT_EQ(outcome.failedCalls, 1) << row.name;
        EXPECT_EQ(outcome.calls(), 1) << row.name;
        EXPECT_EQ(outcome.explain, QString::fromUtf8(row.explain)) << row.name;
        if (row.requests < 0)
            EXPECT_GE(server.requestCount(), 1) << row.name;
        else
            EXPECT_EQ(server.requestCount(), row.requests) << row.name;
        EXPECT_EQ(fileBytes(path), old) << row.name; // the cached picture survives every failure
    }
    {
        // A full disk: the picture arrives but cannot be written, and the cached one stays whole.
        Outcome outcome;
        // Writes fail only while full is in scope. The downloaded picture arrives but cannot be
        // saved, so the cached file stays as it was.
        testsupport::FullDisk full;
        const LMPendingRequest pending = LMServerDataRequest::shared().downloadImageWithXToken(
            QStringLiteral("ignored"), download + QStringLiteral("a.png"), path, outcome.completed(), outcome.failed());
        ASSERT_TRUE(waitUntil([&] { return outcome.calls() > 0; }));
        EXPECT_EQ(outcome.explain, QStringLiteral("下载图片：下载成功，本地图片保存失败！"));
    }
    EXPECT_EQ(fileBytes(path), old);

    // Success: the picture replaces the file; the name is escaped; the header is the one held.
    platform::HttpClient::shared().setHeader("X-Token", "held");
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("token12345"));
    Outcome outcome;
    const LMPendingRequest pending = LMServerDataRequest::shared().downloadImageWithXToken(
        QStringLiteral("ignored"), download + QStringLiteral("头像 1.png"), path, outcome.completed(),
        outcome.failed());
    ASSERT_TRUE(waitUntil([&] { return outcome.calls() > 0; }));
    testsupport::spin(20);
    EXPECT_EQ(outcome.completedCalls, 1);
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_EQ(outcome.code, 0);
    // A successful download hands completed no data and code 0. Only the text reports the save.
    EXPECT_TRUE(outcome.data.isUndefined());
    EXPECT_EQ(outcome.explain, QStringLiteral("下载图片：下载成功，本地保存成功！"));
    const auto request = server.lastRequest();
    // The file name after "file=" is escaped as UTF-8, with the space as %20.
    EXPECT_EQ(request.query, "file=%E5%A4%B4%E5%83%8F%201.png");
    EXPECT_EQ(request.header("X-Token"), "held");
    const QImage written(path);
    ASSERT_FALSE(written.isNull());
    // A red first pixel shows the new picture replaced the blue one.
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(RequestTest, TokenHeaderFollowsEveryWriteOfTheLoginAndTheClock)
{
    // The stored login is read once and kept between requests: each change below must still show at once.
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"resultCode":"000000"})")));
    const auto sentHeader = [&] {
        send(QStringLiteral("/user/detail"), {}, LMRequestTypeGET);
        return QString::fromUtf8(server.lastRequest().header("X-Token"));
    };
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("token12345"));
    EXPECT_TRUE(sentHeader().startsWith(QStringLiteral("code=13800138000;timestamp=20260102030405;token=token12345;")));
    // The header sent equals xTokenText at the same clock instant.
    EXPECT_EQ(sentHeader(), LMServerDataRequest::xTokenText());

    // One second later both the timestamp and the signature must change, and the signature equals
    // LMTool's sha1 of the new values.
    platform::Clock::setNow(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), QTimeZone("Asia/Shanghai")));
    const QString nextSecond = sentHeader();
    EXPECT_TRUE(nextSecond.contains(QStringLiteral(";timestamp=20260102030406;"))) << nextSecond.toStdString();
    EXPECT_TRUE(nextSecond.endsWith(LMTool::sharedServer().sha1WithAccount(
        QStringLiteral("13800138000"), QStringLiteral("20260102030406"), QStringLiteral("token12345"))));

    // The same instant in another zone is another local time.
    platform::Clock::setTimeZone(QTimeZone("Asia/Tokyo"));
    // Tokyo is one hour ahead of Shanghai, so 03:04:06 in Shanghai is sent as 04:04:06.
    EXPECT_TRUE(sentHeader().contains(QStringLiteral(";timestamp=20260102040406;")));

    // The record alone changes (same account), then the account alone.
    storeLogin(QStringLiteral("13800138000"), QStringLiteral("tokenABCDE"));
    EXPECT_TRUE(sentHeader().contains(QStringLiteral(";token=tokenABCDE;")));
    LMLocalDataSet::shared().account(QStringLiteral("13900001111"));
    EXPECT_TRUE(sentHeader().startsWith(QStringLiteral("code=13900001111;")));

    // Another data folder, with no login stored in it.
    QTemporaryDir other;
    // A new home folder holds no stored login, so the next request carries no X-Token at all.
    platform::Config::shared().setHome(other.path());
    send(QStringLiteral("/user/detail"), {}, LMRequestTypeGET);
    EXPECT_FALSE(server.lastRequest().hasHeader("X-Token"));
}
