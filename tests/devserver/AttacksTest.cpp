// Attacks on the server that must fail: guessing SMS codes, replaying or outliving a session, look-alike
// input, forged log lines, smuggled and unbounded bodies, images with a tail, and a burst of logins.
#include "DevServerClient.h"

#include "accounts/SmsCodes.h"
#include "accounts/Users.h"
#include "demo/DemoData.h"
#include "http/XToken.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QTcpSocket>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

QString message(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("resultMsg")).toString();
}

// The smallest GIF: one pixel, two colours (Qt writes no GIF of its own).
const QByteArray kGif = QByteArray::fromHex("474946383961010001008000000000"
                                            "00ffffff2c0000000001000100000202440100"
                                            "3b");

QByteArray imageBytes(const char* format)
{
    if (qstrcmp(format, "GIF") == 0)
        return kGif;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes raw bytes on a fresh connection and reads until the server closes it (or the time is up).
QByteArray exchange(int port, const QByteArray& bytes, int timeoutMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(timeoutMs))
        return "(no connection)";
    socket.write(bytes);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (socket.state() == QAbstractSocket::ConnectedState)
        answer += "(still open)";
    return answer;
}

} // namespace

TEST_F(DevServerTest, CodeRequestsAreLimitedPerNumberAndWindow)
{
    const auto requestCode = [&](const char* phone) {
        return get("/user/send/register_identifying_code", {{"phoneNum", phone}, {"type", "0"}});
    };
    EXPECT_SUCCESS(requestCode("13900005555"));
    const QJsonObject again = requestCode("13900005555");
    EXPECT_REFUSED(again);
    EXPECT_TRUE(message(again).startsWith(QStringLiteral("验证码已发送，请"))) << message(again).toStdString();
    EXPECT_SUCCESS(requestCode("13900006666")); // another number is not held up

    // Five an hour, then ten in any 24 hours.
    for (int i = 1; i < SmsCodes::kCodesPerHour; ++i) {
        advanceClock(SmsCodes::kResendSeconds);
        EXPECT_SUCCESS(requestCode("13900005555")) << i;
    }
    advanceClock(SmsCodes::kResendSeconds);
    const QJsonObject hourly = requestCode("13900005555");
    EXPECT_REFUSED(hourly);
    EXPECT_TRUE(message(hourly).startsWith(QStringLiteral("获取验证码次数过多，请"))) << message(hourly).toStdString();
    advanceClock(3600);
    for (int i = 0; i < SmsCodes::kCodesPerDay - SmsCodes::kCodesPerHour; ++i) {
        advanceClock(SmsCodes::kResendSeconds);
        EXPECT_SUCCESS(requestCode("13900005555")) << i;
    }
    advanceClock(3600);
    EXPECT_TRUE(message(requestCode("13900005555")).startsWith(QStringLiteral("获取验证码次数过多，请")));
    advanceClock(24 * 3600);
    EXPECT_SUCCESS(requestCode("13900005555"));
}

// The attack that used to reset the demo user's password in minutes: ask for a reset code, try five
// codes, ask again. Bounded here to a few rounds; it must not get in, and the owner's password still works.
TEST_F(DevServerTest, GuessingResetCodesFails)
{
    const auto reset = [&](const QString& code) {
        return get("/user/reset_login_psw",
                   {{"phoneNum", "13800138000"}, {"newLoginPsw", "hacked1"}, {"randomCode", code.toStdString()}});
    };
    int codesSent = 0;
    QString lastCode;
    for (int round = 0; round < 4; ++round) {
        advanceClock(SmsCodes::kResendSeconds);
        const QJsonObject sent =
            get("/user/send/register_identifying_code", {{"phoneNum", "13800138000"}, {"type", "1"}});
        if (isSuccess(sent)) {
            ++codesSent;
            lastCode = server.takeSmsCode(DemoData::kUser);
        } else {
            EXPECT_TRUE(message(sent).startsWith(QStringLiteral("验证码错误次数过多，请")))
                << message(sent).toStdString();
        }
        // The attacker does not know the code: five different wrong ones a round.
        for (int i = 1; i <= SmsCodes::kWrongTriesAllowed; ++i) {
            const QString guess = QStringLiteral("%1").arg((lastCode.toInt() + i) % 10000, 4, 10, QLatin1Char('0'));
            EXPECT_REFUSED(reset(guess));
        }
    }
    EXPECT_EQ(codesSent, SmsCodes::kWrongBeforeLock / SmsCodes::kWrongTriesAllowed);
    // Locked: even the right code is refused now, with the lock's text.
    const QJsonObject right = reset(lastCode);
    EXPECT_REFUSED(right);
    EXPECT_TRUE(message(right).startsWith(QStringLiteral("验证码错误次数过多，请"))) << message(right).toStdString();
    EXPECT_FALSE(login(DemoData::kUser, DemoData::kPassword).isEmpty());
    EXPECT_TRUE(login(DemoData::kUser, QStringLiteral("hacked1")).isEmpty());

    // The lock ends; the owner gets a code that works.
    advanceClock(SmsCodes::kLockSeconds);
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13800138000"}, {"type", "1"}}));
    EXPECT_SUCCESS(reset(server.takeSmsCode(DemoData::kUser)));
}

TEST_F(DevServerTest, SessionsEndWhenIdleAndHeadersOnlyWorkNearTheServersClock)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const httplib::Params detail{{"usercode", "13800138000"}};
    // Each use keeps the session alive.
    advanceClock(Users::kIdleSeconds - 60);
    EXPECT_SUCCESS(get("/user/detail", detail, xToken(DemoData::kUser, token)));

    const qint64 window = XToken::kClockWindowSeconds;
    const struct
    {
        qint64 skew;
        bool passes;
    } stamps[] = {
        {0, true}, {-(window - 30), true}, {window - 30, true}, {-(window + 30), false}, {window + 30, false}};
    for (const auto& stamp : stamps) {
        const QString timestamp = server.now().addSecs(stamp.skew).toString(QStringLiteral("yyyyMMddHHmmss"));
        const QJsonObject answer = get("/user/detail", detail, xToken(DemoData::kUser, token, timestamp));
        EXPECT_EQ(isSuccess(answer), stamp.passes) << stamp.skew;
        if (!stamp.passes) {
            EXPECT_TOKEN_FAILURE(answer);
        }
    }
    EXPECT_TOKEN_FAILURE(get("/user/detail", detail, xToken(DemoData::kUser, token, QStringLiteral("20261399250000"))));
    // Only fourteen ASCII digits that make a time of day are a stamp, however near the clock.
    const QString now = server.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (const QString& stamp : {now.left(13), now + QLatin1Char('0'), now.left(13) + QStringLiteral("０"),
                                 now.left(12) + QStringLiteral("+1"), now.left(8) + QStringLiteral("240000"),
                                 now.left(10) + QStringLiteral("6000"), now.left(12) + QStringLiteral("60")})
        EXPECT_TOKEN_FAILURE(get("/user/detail", detail, xToken(DemoData::kUser, token, stamp))) << stamp.toStdString();
    EXPECT_SUCCESS(get("/user/detail", detail, xToken(DemoData::kUser, token, now)));

    advanceClock(Users::kIdleSeconds + 60);
    EXPECT_TOKEN_FAILURE(get("/user/detail", detail, xToken(DemoData::kUser, token)));
}

TEST_F(DevServerTest, LookAlikeInputIsRefused)
{
    for (const char* phone : {"13800138000\n", "13900001111\n", " 13900001111", "1390000111１", "13900001111\r"}) {
        const QJsonObject sent = get("/user/send/register_identifying_code", {{"phoneNum", phone}, {"type", "0"}});
        EXPECT_EQ(message(sent), QStringLiteral("请输入正确的手机号码")) << phone;
        EXPECT_REFUSED(post("/user/login", {{"usercode", phone}, {"password", "123456"}, {"type", "1"}})) << phone;
    }
}

TEST_F(DevServerTest, RequestTextCannotForgeLogLines)
{
    exchange(server.port(),
             "GET /pages/a%0AGET%20/forged%20200%0D%1B[31m HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    exchange(server.port(), "GET /xq-app-inf/user/detail%0Aforged HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    server.stop();
    const QStringList lines = server.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("GET /forged"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("forged"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QLatin1Char('\r'))) << line.toStdString();
    }
    EXPECT_TRUE(server.log().contains(QStringLiteral("GET /pages/a\\nGET /forged 200\\r\\x1b[31m 404")))
        << server.log().toStdString();
}

TEST_F(DevServerTest, BodiesAreBoundedHoweverTheyArrive)
{
    // A body on a GET is refused and the connection closed: the request it holds is never served.
    const QByteArray smuggled = "GET /pages/value.html HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray withBody =
        "GET /pages/protocol.html HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(smuggled.size()) +
        "\r\n\r\n" + smuggled;
    const QByteArray answer = exchange(server.port(), withBody);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
    EXPECT_EQ(answer.count("HTTP/1.1"), 1) << answer.toStdString();
    EXPECT_FALSE(answer.contains("(still open)"));

    // A chunked body (which the server would read without limit) is refused before any of it is read: the
    // answer comes while the body has not even been sent.
    const QByteArray refused = exchange(server.port(), "POST /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\n"
                                                       "Content-Type: application/json\r\n"
                                                       "Transfer-Encoding: chunked\r\n\r\n");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 411")) << refused.left(200).toStdString();
    EXPECT_EQ(refused.count("HTTP/1.1"), 1);
    EXPECT_FALSE(refused.contains("(still open)"));

    // The server still serves.
    EXPECT_SUCCESS(post("/user/login", {{"usercode", "13800138000"}, {"password", "123456"}, {"type", "1"}}));
}

TEST_F(DevServerTest, OnlyWholeImagesAreStored)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const auto upload = [&](const QByteArray& bytes) {
        const httplib::MultipartFormDataItems items{{"file", bytes.toStdString(), "13800138000_x.img", "image/png"}};
        return parse(client->Post("/xq-file-server/upload.do", xToken(DemoData::kUser, token), items))
            .value(QStringLiteral("code"))
            .toString();
    };
    for (const char* format : {"PNG", "JPEG", "GIF"}) {
        const QByteArray whole = imageBytes(format);
        ASSERT_FALSE(whole.isEmpty()) << format;
        EXPECT_EQ(upload(whole + "<?php echo 1; ?>"), QStringLiteral("04")) << format;
        EXPECT_EQ(upload(whole + '\0'), QStringLiteral("04")) << format;
        EXPECT_EQ(upload(whole.left(whole.size() - 1)), QStringLiteral("04")) << format;
        EXPECT_EQ(upload(whole), QStringLiteral("00")) << format;
        const auto stored =
            client->Get("/xq-file-server/download.do?file=13800138000_x.img", xToken(DemoData::kUser, token));
        ASSERT_TRUE(stored);
        EXPECT_EQ(QByteArray::fromStdString(stored->body), whole) << format;
    }
    EXPECT_EQ(upload(imageBytes("BMP")), QStringLiteral("04"));
}

TEST_F(DevServerTest, ABurstOfLoginsIsAllAnswered)
{
    constexpr int kLogins = 200;
    std::atomic<int> answered{0};
    std::barrier start(kLogins);
    std::vector<std::thread> threads;
    const int port = server.port();
    const std::string body = R"({"usercode":"13800138000","password":"123456","type":"1"})";
    for (int i = 0; i < kLogins; ++i) {
        threads.emplace_back([&] {
            httplib::Client one("127.0.0.1", port);
            one.set_connection_timeout(30);
            one.set_read_timeout(60);
            start.arrive_and_wait();
            const auto result = one.Post("/xq-app-inf/user/login", body, "application/json");
            if (result && result->body.find("\"000000\"") != std::string::npos)
                ++answered;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered.load(), kLogins);
}
