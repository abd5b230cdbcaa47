/*
 * Checks LMHttp's image upload against a scripted local server. The tests cover the exact
 * multipart bytes and headers it sends, how each kind of reply maps to a result code and text,
 * that a timeout ends the wait, and that bad input is refused before sending. The helpers write
 * files under Config's home and re-encode the picture the way the expected body needs. They also
 * run each blocking upload on its own thread.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <functional>
#include <thread>

#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "services/LMHttp.h"
#include "support/ScriptedServer.h"

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;

namespace {

// The upload blocks its thread, so it runs on a thread of its own as in the app.
LMResult uploadOnWorker(const QString& url, const QString& imagePath, const QString& imageName,
                        const QString& xtoken = QStringLiteral("code=13800138000;timestamp=x;token=y;signature=z"))
{
    // result is captured by reference and read only after join, so the worker's write is finished
    // when it is returned.
    LMResult result;
    std::thread worker(
        [&] { result = LMHttp::sharedServer().uploadImageToServerWithUrl(url, imagePath, imageName, xtoken); });
    worker.join();
    return result;
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = platform::Config::shared().home() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QString writePicture()
{
    // A 5x4 picture, mostly one colour with a single yellow pixel.
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200, 255));
    image.setPixelColor(1, 2, Qt::yellow);
    const QString path = platform::Config::shared().home() + QStringLiteral("/pick.png");
    image.save(path, "PNG");
    return path;
}

QByteArray pngOfFile(const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The expected body holds the picture as QImage saves it to PNG, not the bytes on disk, so
    // this helper encodes it the same way.
    QImage(path).save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(LMHttp, UploadBodyIsByteExact)
{
    ScriptedServer server;
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"code":"00"})")));
    const QString picture = writePicture();
    const QString name = QStringLiteral("13800138000_头像.png");
    // The token is sent unchanged, including the (null) text in its signature.
    const QByteArray xtoken = "code=13800138000;timestamp=20260102030405;token=t;signature=(null)";

    const LMResult result = uploadOnWorker(server.url(QStringLiteral("/xq-file-server/upload.do")), picture, name,
                                           QString::fromUtf8(xtoken));
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.explain, QStringLiteral("上传图片：操作成功！"));
    EXPECT_TRUE(result.data.isUndefined());

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.lastRequest();
    const QByteArray image = pngOfFile(picture);
    // The opening boundary, the part headers with the UTF-8 file name, the image, then the closing
    // boundary with no line break after its final dashes.
    const QByteArray expected = "--0xKhTmLbOuNdArY\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                                name.toUtf8() +
                                "\"\r\n"
                                "Content-Type: image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n" +
                                image + "\r\n--0xKhTmLbOuNdArY--";
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/xq-file-server/upload.do");
    EXPECT_EQ(request.body, expected);
    // The 174 fixed bytes are made up of 19 for the opening boundary line and 58 for the
    // disposition text with its quote and line break. Add 76 for the content type line plus the
    // blank line, and 21 for the closing boundary.
    EXPECT_EQ(request.body.size(), 174 + name.toUtf8().size() + image.size());
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    EXPECT_EQ(request.header("X-Token"), xtoken);
    // The upload has its own manager: the app's shared client was not involved.
    EXPECT_EQ(platform::HttpClient::shared().pendingCount(), 0);
    EXPECT_TRUE(platform::HttpClient::shared().header("X-Token").isEmpty());
}

TEST(LMHttp, ReplyTable)
{
    ScriptedServer server;
    const QString picture = writePicture();
    const QString failed = QStringLiteral("上传图片：操作失败！");
    // Only the text code 00 means success, whatever the status and whatever msg says. A nonzero
    // numeric text code such as 3001 becomes the result code; msg follows the upload prefix, the
    // generic failure text replaces a missing msg, and a null msg shows as <null>. Code 0, as
    // number or text, and any other JSON give 3020023. Empty, HTML or truncated bodies give
    // 3020022; a closed connection gives 3020016.
    const struct
    {
        ScriptedAnswer answer;
        int code;
        QString explain;
    } rows[] = {
        {ScriptedAnswer::json(QByteArray(R"({"code":"00","msg":"ignored"})")), 0,
         QStringLiteral("上传图片：操作成功！")},
        {ScriptedAnswer::json(QByteArray(R"({"code":"00"})"), 500), 0, QStringLiteral("上传图片：操作成功！")},
        {ScriptedAnswer::json(QByteArray(R"({"code":"3001","msg":"文件太大"})")), 3001,
         QStringLiteral("上传图片：文件太大")},
        {ScriptedAnswer::json(QByteArray(R"({"code":"3001"})")), 3001, failed},
        {ScriptedAnswer::json(QByteArray(R"({"code":"3001","msg":null})")), 3001, QStringLiteral("上传图片：<null>")},
        // Not "00" is never success, also when the integer value is 0.
        {ScriptedAnswer::json(QByteArray(R"({"code":0,"msg":"m"})")), 3020023, QStringLiteral("上传图片：m")},
        {ScriptedAnswer::json(QByteArray(R"({"code":"0"})")), 3020023, failed},
        {ScriptedAnswer::json(QByteArray(R"({"code":"E01","msg":"e"})")), 3020023, QStringLiteral("上传图片：e")},
        {ScriptedAnswer::json(QByteArray(R"({"code":null})")), 3020023, failed},
        {ScriptedAnswer::json(QByteArray(R"({"msg":"no code"})")), 3020023, failed},
        {ScriptedAnswer::json(QByteArray("[1,2]")), 3020023, failed},
        {ScriptedAnswer::json(QByteArray()), 3020022, failed},
        {ScriptedAnswer::html(500), 3020022, failed},
        {ScriptedAnswer::json(QByteArray(R"({"code":"0)")), 3020022, failed},
        {ScriptedAnswer::json(QByteArray("\xff\xfe{}")), 3020021, failed},
        {ScriptedAnswer::close(), 3020016, failed},
    };
    for (const auto& row : rows) {
        const std::string label = row.answer.body.toStdString();
        // The answer is replaced for each row, at the path the upload URL points to.
        server.setAnswer("/upload.do", row.answer);
        const LMResult result =
            uploadOnWorker(server.url(QStringLiteral("/upload.do")), picture, QStringLiteral("a.png"));
        EXPECT_EQ(result.code, row.code) << label;
        EXPECT_EQ(result.explain, row.explain) << label;
    }

    // A 300 ms timeout makes the never-answering server end quickly in 3020016, the same code as a
    // closed connection; the 10000 ms default is put back.
    LMHttp::sharedServer().setTimeoutMs(300);
    server.setAnswer("/upload.do", ScriptedAnswer::never());
    const LMResult late = uploadOnWorker(server.url(QStringLiteral("/upload.do")), picture, QStringLiteral("a.png"));
    EXPECT_EQ(late.code, 3020016);
    EXPECT_EQ(late.explain, failed);
    LMHttp::sharedServer().setTimeoutMs(LMHttp::defaultTimeoutMs);
    EXPECT_EQ(LMHttp::defaultTimeoutMs, 10000);
}

TEST(LMHttp, LocalFailuresSendNothing)
{
    ScriptedServer server;
    server.setDefaultAnswer(ScriptedAnswer::json(QByteArray(R"({"code":"00"})")));
    const QString url = server.url(QStringLiteral("/upload.do"));
    const QString picture = writePicture();
    // An empty URL gives 3020013 and an empty path 3020014. A path that is missing, is a folder,
    // or is a file that does not load as a picture gives 3020015.
    const struct
    {
        QString url;
        QString path;
        int code;
        const char* explain;
    } rows[] = {
        {QString(), picture, 3020013, "上传图片：url为空!"},
        {url, QString(), 3020014, "上传图片：图片地址为空！"},
        {url, picture + QStringLiteral(".missing"), 3020015, "上传图片：图片不存在！"},
        {url, platform::Config::shared().home(), 3020015, "上传图片：图片不存在！"},
        {url, writeFile(QStringLiteral("not-a-picture.png"), "{\"code\":\"00\"}"), 3020015, "上传图片：图片不存在！"},
    };
    for (const auto& row : rows) {
        const LMResult result = uploadOnWorker(row.url, row.path, QStringLiteral("a.png"));
        EXPECT_EQ(result.code, row.code) << row.explain;
        EXPECT_EQ(result.explain, QString::fromUtf8(row.explain));
    }
    // None of these local failures reached the server.
    EXPECT_EQ(server.requestCount(), 0);
}
