// An intruder on loopback: a web page in a local browser posting to the staff routes, password guessing, phone
// numbers behind a plate, other people's avatars, and a half-ended session. (Forged payment notices: see
// RechargeRoutesTest.) Each attack must fail.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "files/Files.h"
#include "support/DevLedger.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

constexpr const char* kDemoPhone = "13800138000";

// A raw HTTP POST from the given loopback address (a browser's request as it goes on the wire); the status
// of the answer, 0 when none came.
int rawPost(int port, const QString& from, const QByteArray& path, const QList<QByteArray>& headers,
            const QByteArray& body)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(from)))
        return -1;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return 0;
    QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray& header : headers)
        request += header + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    // "HTTP/1.1 200 OK"
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

TEST_F(DevServerTest, StaffRoutesAdmitOnlyTheStaffKeyWithoutAnOrigin)
{
    const testsupport::DevLedger ledger(server.databasePath());
    const qint64 before = ledger.balanceFen(QString::fromLatin1(kDemoPhone));
    const QString key = server.staffKey();
    ASSERT_EQ(key.size(), 64);
    EXPECT_EQ(QFile(server.dataDir() + QStringLiteral("/staff.key")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const QByteArray keyHeader = "X-Staff-Key: " + key.toLatin1();
    const QByteArray credit = R"({"userCode":"13800138000","amount":"100.00"})";
    const QByteArray json = "Content-Type: application/json";

    struct Case
    {
        const char* what;
        QString from;
        QList<QByteArray> headers;
        int status;
    };
    const QList<Case> cases = {
        {"a web page's text/plain POST from 127.0.0.2",
         QStringLiteral("127.0.0.2"),
         {"Content-Type: text/plain", "Origin: http://evil.example"},
         403},
        {"the same with JSON", QStringLiteral("127.0.0.2"), {json, "Origin: http://evil.example"}, 403},
        {"no key", QStringLiteral("127.0.0.1"), {json}, 403},
        {"a wrong key", QStringLiteral("127.0.0.1"), {json, "X-Staff-Key: " + QByteArray(64, '0')}, 403},
        {"the key with a foreign Origin", QStringLiteral("127.0.0.1"), {json, keyHeader, "Origin: null"}, 403},
        {"the key with a text body", QStringLiteral("127.0.0.2"), {"Content-Type: text/plain", keyHeader}, 415},
        {"the key with a form body",
         QStringLiteral("127.0.0.1"),
         {"Content-Type: application/x-www-form-urlencoded", keyHeader},
         415},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(rawPost(server.port(), refused.from, "/dev/ledger/credit", refused.headers, credit), refused.status)
            << refused.what;
    }
    EXPECT_EQ(ledger.balanceFen(QString::fromLatin1(kDemoPhone)), before) << "a refused request credited";

    // One door for every staff route, those to come included.
    for (const char* path : {"/dev/berth/leave", "/dev/order/record", "/ops/complain/reply", "/dev/no/such/route"})
        EXPECT_EQ(rawPost(server.port(), QStringLiteral("127.0.0.1"), path, {json}, "{}"), 403) << path;

    // The staff's own request passes, from any loopback address; the key holds across a restart.
    EXPECT_EQ(rawPost(server.port(), QStringLiteral("127.0.0.2"), "/dev/ledger/credit", {json, keyHeader}, credit),
              200);
    EXPECT_EQ(ledger.balanceFen(QString::fromLatin1(kDemoPhone)), before + 10000);
    advanceClock(0);
    EXPECT_EQ(server.staffKey(), key);
    server.staff("/dev/ledger/credit", {{"userCode", kDemoPhone}, {"amount", "1.00"}});
}

TEST_F(DevServerTest, GuessedLoginPasswordsLockTheAccountAcrossRestarts)
{
    const auto loginWith = [&](const char* password) {
        return post("/user/login", {{"usercode", kDemoPhone}, {"password", password}, {"type", "1"}});
    };
    const auto text = [](const QJsonObject& answer) { return answer.value(QStringLiteral("resultMsg")).toString(); };
    // A handful of wrong ones are told apart from the lock; the last of them locks.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(text(loginWith("wrong-1")), QStringLiteral("密码错误")) << i;
    const QString locked = text(loginWith("wrong-1"));
    EXPECT_TRUE(locked.startsWith(QStringLiteral("密码错误次数过多"))) << locked.toStdString();
    // Guessing on finds nothing: the right password is refused as well, now and after a restart.
    for (int i = 0; i < 20; ++i)
        EXPECT_REFUSED(loginWith(i == 10 ? "123456" : "guess"));
    EXPECT_EQ(login(QString::fromLatin1(kDemoPhone), DemoData::kPassword), QString());
    advanceClock(0);
    EXPECT_TRUE(text(loginWith("123456")).startsWith(QStringLiteral("密码错误次数过多")));
    // Another account is not held up.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13900004444"}, {"type", "0"}}));
    EXPECT_SUCCESS(
        post("/user/register",
             {{"usercode", "13900004444"}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode("13900004444")}}));
    EXPECT_FALSE(login(QStringLiteral("13900004444"), QStringLiteral("abc123")).isEmpty());

    // The lock ends after its hour; then the right password logs in and clears the count.
    advanceClock(3600);
    EXPECT_FALSE(login(QString::fromLatin1(kDemoPhone), DemoData::kPassword).isEmpty());
    EXPECT_EQ(text(loginWith("wrong-1")), QStringLiteral("密码错误"));
}

TEST_F(DevServerTest, GuessedPaymentPasswordsLockPaymentsAcrossRestarts)
{
    const QString token = login(QString::fromLatin1(kDemoPhone), DemoData::kPassword);
    ASSERT_FALSE(token.isEmpty());
    const auto customLimit = [&](const QString& password) {
        return post("/overage/custom_no_pay", {{"userCode", kDemoPhone}, {"payPsw", password}, {"freeMoney", "1000"}},
                    xToken(QString::fromLatin1(kDemoPhone), token));
    };
    const auto text = [](const QJsonObject& answer) { return answer.value(QStringLiteral("resultMsg")).toString(); };
    // The attack as it was: every six-digit password in turn, the right one (135790) among them.
    QString lastRefusal;
    for (int guess = 135780; guess <= 135800; ++guess) {
        const QJsonObject answer = customLimit(QString::number(guess));
        EXPECT_REFUSED(answer) << guess;
        lastRefusal = text(answer);
    }
    EXPECT_TRUE(lastRefusal.startsWith(QStringLiteral("支付密码错误次数过多"))) << lastRefusal.toStdString();
    const QJsonObject limit =
        get("/overage/get_no_pay_money", {{"userCode", kDemoPhone}}, xToken(QString::fromLatin1(kDemoPhone), token));
    EXPECT_EQ(limit[QStringLiteral("data")][QStringLiteral("freeMoney")].toString(), QStringLiteral("20"));

    // Every door that takes the payment password is shut while locked, and stays shut across a restart.
    advanceClock(0);
    const auto headers = xToken(QString::fromLatin1(kDemoPhone), token);
    EXPECT_TRUE(text(customLimit(QStringLiteral("135790"))).startsWith(QStringLiteral("支付密码错误次数过多")));
    const QJsonObject change = get(
        "/user/change_pay_psw", {{"phoneNum", kDemoPhone}, {"oldPayPsw", "135790"}, {"newPayPsw", "111111"}}, headers);
    EXPECT_TRUE(text(change).startsWith(QStringLiteral("支付密码错误次数过多"))) << text(change).toStdString();

    advanceClock(3600);
    EXPECT_SUCCESS(customLimit(QStringLiteral("135790")));
}

TEST_F(DevServerTest, APlateSearchGivesNoPhoneNumberOfAnother)
{
    const QString owner = QString::fromLatin1(kDemoPhone);
    // A stranger with an account of his own looks up the demo user's plate and number.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13900005555"}, {"type", "0"}}));
    EXPECT_SUCCESS(
        post("/user/register",
             {{"usercode", "13900005555"}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode("13900005555")}}));
    const auto stranger = xToken(QStringLiteral("13900005555"), login(QStringLiteral("13900005555"), "abc123"));
    const auto own = xToken(owner, login(owner, DemoData::kPassword));
    const auto list = [&](const char* key, const std::string& value, const httplib::Headers& headers) {
        return get("/traarrears/recordlist", {{key, value}, {"draw", "0"}, {"start", "0"}, {"length", "100"}}, headers)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("aaData"))
            .toArray();
    };
    for (const auto& [key, value] :
         {std::pair{"plate", std::string("澜A12345")}, std::pair{"usercode", owner.toStdString()}}) {
        const QJsonArray rows = list(key, value, stranger);
        ASSERT_FALSE(rows.isEmpty()) << key;
        for (const QJsonValue& row : rows) {
            // Nothing that names the owner: a plate and a number found to share a user id would tie them.
            for (const char* field : {"usercode", "userid"})
                EXPECT_FALSE(row.toObject().contains(QLatin1String(field))) << key << " " << field;
            EXPECT_FALSE(QJsonDocument(row.toObject()).toJson().contains(owner.toUtf8())) << key;
            // What the proxy page shows and pays by stays.
            for (const char* field : {"plate", "arrearprice", "arrearsorderid", "sectionname", "berthstarttime"})
                EXPECT_TRUE(row.toObject().contains(QLatin1String(field))) << field;
        }
    }
    // The owner's own rows keep his number (his own payment names it) and his id (the page searches again
    // after paying his own).
    const QJsonArray mine = list("usercode", owner.toStdString(), own);
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(mine.first()[QStringLiteral("usercode")].toString(), owner);
    EXPECT_EQ(mine.first()[QStringLiteral("userid")].toInteger(), 10001);
}

TEST_F(DevServerTest, ArrearsSearchesOfOneAccountAreRateLimited)
{
    const auto searcher =
        xToken(QString::fromLatin1(kDemoPhone), login(QString::fromLatin1(kDemoPhone), DemoData::kPassword));
    const auto search = [&](const httplib::Headers& headers) {
        return get("/traarrears/recordlist", {{"plate", "澜A12345"}, {"draw", "0"}, {"start", "0"}, {"length", "10"}},
                   headers);
    };
    QJsonObject refused;
    int answered = 0;
    for (; answered < 300; ++answered) {
        const QJsonObject answer = search(searcher);
        if (!isSuccess(answer)) {
            refused = answer;
            break;
        }
    }
    EXPECT_LT(answered, 300) << "a search every few milliseconds was never refused";
    EXPECT_GE(answered, 20) << "a person's searches were refused";
    EXPECT_EQ(refused.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("查询过于频繁，请稍后再试"));

    // Another account is not held back by the first.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13900005555"}, {"type", "0"}}));
    EXPECT_SUCCESS(
        post("/user/register",
             {{"usercode", "13900005555"}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode("13900005555")}}));
    EXPECT_SUCCESS(search(xToken(QStringLiteral("13900005555"), login(QStringLiteral("13900005555"), "abc123"))));
}

TEST_F(DevServerTest, AvatarsNeedASessionAndNamesOfTheirOwnAndAreCapped)
{
    const QString owner = QString::fromLatin1(kDemoPhone);
    const auto header = xToken(owner, login(owner, DemoData::kPassword));
    const std::string avatar = "/xq-file-server/download.do?file=" + DemoData::kAvatarName.toStdString();
    // Without a valid X-Token nothing is served.
    for (const httplib::Headers& none :
         {httplib::Headers{}, httplib::Headers{{"X-Token", "code=13800138000;timestamp=1;token=x;signature=y"}}}) {
        const auto refused = client->Get(avatar, none);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
        EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(refused->body)).isNull());
    }
    EXPECT_EQ(client->Get(avatar, header)->status, 200);

    // A burst of uploads keeps the newest few files of the account, and its avatar in use.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const auto upload = [&](const QString& name) {
        const httplib::MultipartFormDataItems items{{"file", png.toStdString(), name.toStdString(), "image/png"}};
        return parse(client->Post("/xq-file-server/upload.do", header, items)).value(QStringLiteral("code")).toString();
    };
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names.append(QStringLiteral("MEB0%1%2.png").arg(261212090000 + i).arg(owner));
        EXPECT_EQ(upload(names.last()), QStringLiteral("00")) << i;
    }
    const testsupport::DevLedger store(server.databasePath());
    EXPECT_EQ(store.number(QStringLiteral("SELECT COUNT(*) FROM files WHERE owner = '%1'").arg(owner)),
              Files::kMaxPerOwner + 1);
    EXPECT_EQ(client->Get(avatar, header)->status, 200) << "the avatar in use is kept";
    EXPECT_EQ(client->Get("/xq-file-server/download.do?file=" + names.first().toStdString(), header)->status, 404);
    EXPECT_EQ(client->Get("/xq-file-server/download.do?file=" + names.last().toStdString(), header)->status, 200);
}

TEST_F(DevServerTest, AResetWithTheCallersOwnTokenKeepsItsSession)
{
    const QString owner = QString::fromLatin1(kDemoPhone);
    const QString app = login(owner, DemoData::kPassword);
    const QString other = login(owner, DemoData::kPassword);
    const auto detail = [&](const QString& token) {
        return get("/user/detail", {{"usercode", kDemoPhone}}, xToken(owner, token));
    };
    const auto reset = [&](const char* password, const httplib::Headers& headers) {
        EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", kDemoPhone}, {"type", "1"}}));
        return get("/user/reset_login_psw",
                   {{"phoneNum", kDemoPhone},
                    {"newLoginPsw", password},
                    {"randomCode", server.takeSmsCode(owner).toStdString()}},
                   headers);
    };
    // From 账户管理: the app's own session goes on, every other ends.
    EXPECT_SUCCESS(reset("abc1234", xToken(owner, app)));
    EXPECT_SUCCESS(detail(app));
    EXPECT_TOKEN_FAILURE(detail(other));

    // A reset of a lost password (no session, or another account's) ends them all.
    advanceClock(31); // the next code may be asked for after 30 s
    EXPECT_SUCCESS(reset("abc12345", {}));
    EXPECT_TOKEN_FAILURE(detail(app));
}
