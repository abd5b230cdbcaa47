// The file server, the static pages, unknown paths and the server process itself.
#include "DevServerClient.h"

#include "demo/DemoData.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray pngBytes(const QColor& colour)
{
    // An 8×8 image of one colour, encoded as PNG in memory, so each colour gives bytes that can be
    // told apart.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(DevServerTest, DemoAvatarDownloads)
{
    // The header for the demo user, signed with a token from a real login.
    const auto header = xToken(DemoData::kUser, login(DemoData::kUser, DemoData::kPassword));
    const auto result = client->Get("/xq-file-server/download.do?file=" + DemoData::kAvatarName.toStdString(), header);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
    const QImage avatar = QImage::fromData(QByteArray::fromStdString(result->body));
    EXPECT_FALSE(avatar.isNull());

    const auto missing = client->Get("/xq-file-server/download.do?file=nothing.png", header);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // A missing file answers 404, and its body does not decode as an image.
    EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(missing->body)).isNull());
}

TEST_F(DevServerTest, UploadThenDownload)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    ASSERT_FALSE(token.isEmpty());
    const auto header = xToken(DemoData::kUser, token);
    const QByteArray image = pngBytes(Qt::red);
    const auto upload = [&](const std::string& name, const QByteArray& bytes, const httplib::Headers& headers) {
        // One multipart item named "file", with the given file name and image/png as its type.
        const httplib::MultipartFormDataItems items{{"file", bytes.toStdString(), name, "image/png"}};
        return parse(client->Post("/xq-file-server/upload.do", headers, items));
    };

    // The whole answer must be exactly {"code":"00"}, with no other keys.
    EXPECT_EQ(upload("13800138000_1.png", image, header), QJsonObject({{"code", "00"}}));
    const auto result = client->Get("/xq-file-server/download.do?file=13800138000_1.png", header);
    ASSERT_TRUE(result);
    // The download returns the uploaded bytes unchanged.
    EXPECT_EQ(QByteArray::fromStdString(result->body), image);

    // The same owner may replace his file.
    const QByteArray blue = pngBytes(Qt::blue);
    EXPECT_EQ(upload("13800138000_1.png", blue, header).value(QStringLiteral("code")).toString(), QStringLiteral("00"));
    EXPECT_EQ(
        QByteArray::fromStdString(client->Get("/xq-file-server/download.do?file=13800138000_1.png", header)->body),
        blue);

    struct Case
    {
        std::string name;
        QByteArray bytes;
        httplib::Headers headers;
        const char* code;
    };
    // A second account is registered so there is an owner whose file names the demo user may not
    // use.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13900003333"}, {"type", "0"}}));
    EXPECT_SUCCESS(
        post("/user/register",
             {{"usercode", "13900003333"}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode("13900003333")}}));
    const auto other =
        xToken(QStringLiteral("13900003333"), login(QStringLiteral("13900003333"), QStringLiteral("abc123")));
    // Without a token or with a bad signature the answer is 100002. With a valid token, "a.png" is
    // refused with 07, so the token is checked before the name.
    const Case refused[] = {
        {"a.png", image, {}, "100002"},
        {"a.png", image, {{"X-Token", "code=13800138000;timestamp=20261212093000;token=x;signature=y"}}, "100002"},
        {"../a.png", image, header, "02"},
        {".hidden.png", image, header, "02"},
        {"", image, header, "01"}, // the client leaves an empty file name out: no file
        {"13800138000_a.png", QByteArray("not an image"), header, "04"},
        {"13800138000_a.png", image.left(image.size() / 2), header, "04"},
        {"13800138000_a.png", QByteArray(3 * 1024 * 1024, 'x'), header, "03"},
        {"13800138000_a.png", QByteArray(20 * 1024 * 1024, 'x'), header, "03"}, // beyond what the server reads at all
        // Names of another account: its avatar, and the next name the app would give it.
        {DemoData::kAvatarName.toStdString(), image, other, "07"},
        {"MEB026121209300013800138000.png", image, other, "07"},
        {"a.png", image, header, "07"},
    };
    for (const Case& c : refused) {
        const QJsonObject answer = upload(c.name, c.bytes, c.headers);
        // Every refusal carries both the expected code and a non-empty message.
        EXPECT_EQ(answer.value(QStringLiteral("code")).toString(), QLatin1String(c.code)) << c.name;
        EXPECT_FALSE(answer.value(QStringLiteral("msg")).toString().isEmpty()) << c.name;
    }
    // A multipart form without the "file" part.
    const auto noFile = parse(client->Post("/xq-file-server/upload.do", header,
                                           httplib::MultipartFormDataItems{{"other", "x", "", "text/plain"}}));
    // A form with no "file" part gets the same 01 as an empty file name.
    EXPECT_EQ(noFile.value(QStringLiteral("code")).toString(), QStringLiteral("01"));
    // The demo avatar was not replaced by the refused upload.
    EXPECT_FALSE(
        QImage::fromData(
            QByteArray::fromStdString(
                client->Get("/xq-file-server/download.do?file=" + DemoData::kAvatarName.toStdString(), header)->body))
            .isNull());
}

TEST_F(DevServerTest, UploadTakesTheAppsExactForm)
{
    // The app's upload: a fixed boundary, its own part header, and nothing after the closing boundary.
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const QByteArray image = pngBytes(Qt::green);
    const QByteArray name = "13800138000_20261212093000.png";
    // The app's multipart body, built byte by byte: a fixed boundary, an unusual part
    // Content-Type, and no CRLF after the closing boundary.
    const QByteArray body = "--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                            name +
                            "\"\r\n"
                            "Content-Type: image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n" +
                            image + "\r\n--0xKhTmLbOuNdArY--";
    const auto uploaded = client->Post("/xq-file-server/upload.do", xToken(DemoData::kUser, token), body.toStdString(),
                                       "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    // The server must accept this exact form and store the image bytes unchanged.
    EXPECT_EQ(parse(uploaded), QJsonObject({{"code", "00"}}));
    const auto result =
        client->Get("/xq-file-server/download.do?file=" + name.toStdString(), xToken(DemoData::kUser, token));
    ASSERT_TRUE(result);
    EXPECT_EQ(QByteArray::fromStdString(result->body), image);

    // Forms that end early or name no boundary.
    for (const char* contentType :
         {"multipart/form-data; boundary=0xKhTmLbOuNdArY", "multipart/form-data", "application/octet-stream"}) {
        const auto cut = client->Post("/xq-file-server/upload.do", xToken(DemoData::kUser, token),
                                      body.left(body.size() - 25).toStdString(), contentType);
        // With a boundary given, without one, or with no multipart type at all, the cut body
        // answers 01.
        EXPECT_EQ(parse(cut).value(QStringLiteral("code")).toString(), QStringLiteral("01")) << contentType;
    }
}

TEST_F(DevServerTest, PagesAndUnknownPaths)
{
    const struct
    {
        const char* path;
        const char* title;
    } pages[] = {{"/pages/protocol.html", "用户条款和隐私条款"},
                 {"/pages/value.html", "增值服务"},
                 {"/pages/purchase.html", "购买方式说明"}};
    for (const auto& page : pages) {
        const auto result = client->Get(page.path);
        ASSERT_TRUE(result) << page.path;
        EXPECT_EQ(result->status, 200);
        // Each page is served as UTF-8 HTML with the expected title and a meta charset tag.
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        const QString html = QString::fromUtf8(QByteArray::fromStdString(result->body));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>%1</title>").arg(QString::fromUtf8(page.title)))) << page.path;
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    }
    EXPECT_EQ(client->Get("/pages/none.html")->status, 404);
    // Unknown methods still answer the envelope.
    const QJsonObject unknown = get("/user/nothing", {});
    // An unknown application method still answers with a JSON envelope, carrying resultCode
    // 100004, not an HTTP error.
    EXPECT_EQ(unknown.value(QStringLiteral("resultCode")).toString(), QStringLiteral("100004"));
}

TEST(DevServerProcessTest, StateSurvivesARestartAndDemoDataIsMadeOnce)
{
    QTemporaryDir dir;
    QString token;
    {
        // Scoped so the first server stops before a second one opens the same folder.
        testsupport::DevServerProcess first(dir.path());
        ASSERT_TRUE(first.start());
        httplib::Client client("127.0.0.1", first.port());
        client.Get("/xq-app-inf/user/send/register_identifying_code?phoneNum=13900004444&type=0");
        const QString code = first.takeSmsCode(QStringLiteral("13900004444"));
        const auto done = client.Post(
            "/xq-app-inf/user/register",
            QStringLiteral(R"({"usercode":"13900004444","pwd":"abc123","msgpwd":"%1"})").arg(code).toStdString(),
            "application/json");
        ASSERT_TRUE(done);
        EXPECT_NE(done->body.find("000000"), std::string::npos);
    }
    testsupport::DevServerProcess second(dir.path());
    ASSERT_TRUE(second.start());
    httplib::Client client("127.0.0.1", second.port());
    // After the restart, the registered user and the demo user must both log in: the registration
    // was kept and the demo user is still there.
    for (const char* body : {R"({"usercode":"13900004444","password":"abc123","type":"1"})",
                             R"({"usercode":"13800138000","password":"123456","type":"1"})"}) {
        const auto result = client.Post("/xq-app-inf/user/login", body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_NE(result->body.find("\"resultCode\":\"000000\""), std::string::npos) << body;
    }
}

TEST(DevServerProcessTest, RefusesNonLoopbackHostsAndMissingArguments)
{
    QTemporaryDir dir;
    // Expected refusals: a wildcard host, a LAN address, missing --data, missing --port, and a
    // port that isn't a number.
    const QStringList refused[] = {
        {"--port", "0", "--data", dir.path(), "--host", "0.0.0.0"},
        {"--port", "0", "--data", dir.path(), "--host", "192.168.1.2"},
        {"--port", "0"},
        {"--data", dir.path()},
        {"--port", "http", "--data", dir.path()},
    };
    for (const QStringList& arguments : refused) {
        QProcess process;
        process.start(QStringLiteral(CHENGLAN_DEVSERVER_PATH), arguments);
        // Each process must end within 10 seconds on its own, with a non-zero exit code.
        ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(' ').toStdString();
        EXPECT_NE(process.exitCode(), 0) << arguments.join(' ').toStdString();
        // A refused start prints nothing on standard output.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
