/*
 * Provides the fixture every devserver test builds on, plus the checks on answer envelopes. SetUp
 * starts a server process and only then builds an HTTP client for its port. advanceClock repeats
 * start and connect, so client calls must follow a start. get and post prefix "/xq-app-inf" and
 * feed every answer through parse. login, registerUser and xToken chain those calls into the
 * account steps and the signed header the app uses. The three predicates tell a success, a refusal
 * and a token failure apart by their differing envelopes.
 */
#include "DevServerClient.h"

#include <QCryptographicHash>
#include <QJsonDocument>

void DevServerTest::SetUp()
{
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
}

void DevServerTest::connectClient()
{
    // Rebuilt after each start from the port the server reports then. The 10-second read timeout
    // keeps a hung server from stalling the test.
    client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    client->set_read_timeout(10, 0);
}

void DevServerTest::advanceClock(qint64 seconds)
{
    // The offset is cumulative: two calls with 60 move the clock 120 seconds past its start.
    server.setClockOffset(server.clockOffset() + seconds);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
}

QJsonObject DevServerTest::parse(const httplib::Result& result)
{
    // No HTTP response at all counts as a failure but returns an empty object, so the caller's own
    // checks also fail.
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    // A body that isn't a JSON object fails here, and document.object() then yields an empty
    // object.
    EXPECT_TRUE(document.isObject()) << result->body;
    return document.object();
}

QJsonObject DevServerTest::get(const std::string& method, const httplib::Params& params,
                               const httplib::Headers& headers)
{
    return parse(client->Get("/xq-app-inf" + method, params, headers));
}

QJsonObject DevServerTest::post(const std::string& method, const QJsonObject& body, const httplib::Headers& headers)
{
    // Compact JSON, sent with the application/json content type.
    return parse(client->Post(("/xq-app-inf" + method).c_str(), headers,
                              QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json"));
}

QString DevServerTest::login(const QString& phone, const QString& password)
{
    // A password login with type "1" and an empty clientid. A missing data object or sid gives an
    // empty string, which is the "failure" the header promises.
    const QJsonObject answer =
        post("/user/login", {{"usercode", phone}, {"password", password}, {"type", "1"}, {"clientid", ""}});
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("sid")).toString();
}

QString DevServerTest::registerUser(const QString& phone, const QString& password)
{
    EXPECT_TRUE(
        isSuccess(get("/user/send/register_identifying_code", {{"phoneNum", phone.toStdString()}, {"type", "0"}})));
    EXPECT_TRUE(isSuccess(
        post("/user/register", {{"usercode", phone}, {"pwd", password}, {"msgpwd", server.takeSmsCode(phone)}})));
    return login(phone, password);
}

httplib::Headers DevServerTest::xToken(const QString& account, const QString& token, const QString& stamp) const
{
    // Only a null timestamp is replaced by the server's time. An empty but non-null string is sent
    // as it is.
    const QString timestamp = stamp.isNull() ? server.now().toString(QStringLiteral("yyyyMMddHHmmss")) : stamp;
    // SHA-1 over account, timestamp and token joined in that order, in lowercase hex.
    const QByteArray signature =
        QCryptographicHash::hash((account + timestamp + token).toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString header = QStringLiteral("code=%1;timestamp=%2;token=%3;signature=%4")
                               .arg(account, timestamp, token, QString::fromLatin1(signature));
    return {{"X-Token", header.toStdString()}};
}

namespace {
::testing::AssertionResult verdict(bool ok, const QJsonObject& answer)
{
    // The compact answer is attached to the result, so a failed expectation prints the whole
    // envelope.
    auto result = ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

::testing::AssertionResult isSuccess(const QJsonObject& answer)
{
    return verdict(answer.value(QStringLiteral("resultCode")).toString() == QLatin1String("000000"), answer);
}

::testing::AssertionResult isRefused(const QJsonObject& answer)
{
    const QJsonValue code = answer.value(QStringLiteral("resultCode"));
    // Needs a string resultCode other than "000000" and a non-empty resultMsg. An answer with no
    // resultCode is not a refusal.
    return verdict(code.isString() && code.toString() != QLatin1String("000000") &&
                       !answer.value(QStringLiteral("resultMsg")).toString().isEmpty(),
                   answer);
}

::testing::AssertionResult isTokenFailure(const QJsonObject& answer)
{
    // A different envelope: "code" and "msg" keys, with no resultCode at all.
    return verdict(answer.value(QStringLiteral("code")).toString() == QLatin1String("100002") &&
                       !answer.value(QStringLiteral("msg")).toString().isEmpty() &&
                       !answer.contains(QStringLiteral("resultCode")),
                   answer);
}
