// The envelope of the application server and the upload's answer are read from the body alone,
// whatever HTTP status carries it.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include <thread>

#include "platform/Config.h"
#include "services/LMHttp.h"
#include "services/LMServerDataRequest.h"
#include "support/AnswerStatuses.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;

TEST(AnswerStatus, EnvelopeIsReadFromTheBodyWhateverTheStatus)
{
    ScriptedServer server;
    // The request below asks for /status while the answer is scripted at /xq-app-inf/status, so
    // the app server adds that prefix.
    platform::Config::shared().setAppServer(server.url());
    // A resultCode of 000000 completes with resultMsg as its text. A code/msg pair fails with msg.
    // An HTML page fails with the JSON conversion message.
    const struct
    {
        QByteArray body;
        bool completed;
        QString explain;
    } rows[] = {
        {R"({"resultCode":"000000","resultMsg":"成功"})", true, QStringLiteral("成功")},
        {R"({"code":"100002","msg":"验证码错误"})", false, QStringLiteral("验证码错误")},
        {ScriptedAnswer::html(400).body, false, QStringLiteral("http请求的结果数据json转换失败")},
    };
    // Every row is tried under each status in kAnswerStatuses, so the outcome must depend on the
    // body alone.
    for (const int status : testsupport::kAnswerStatuses) {
        for (const auto& row : rows) {
            // A 204 carries no body: nothing to read, like an empty body.
            const bool noBody = status == 204;
            const std::string label = std::to_string(status) + " " + row.body.toStdString();
            server.setAnswer("/xq-app-inf/status", ScriptedAnswer::json(row.body, status));
            int completed = 0;
            int failed = 0;
            QString explain;
            // Completion gets its text as the third argument and failure as its only one; both
            // feed explain so a single check covers either path.
            const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
                QStringLiteral("/status"), QJsonObject(), LMRequestTypePOST,
                [&](const QJsonValue&, int, const QString& text) {
                    ++completed;
                    explain = text;
                },
                [&](const QString& text) {
                    ++failed;
                    explain = text;
                });
            // Waits for either callback; if neither comes, the row fails here.
            ASSERT_TRUE(testsupport::waitUntil([&] { return completed + failed > 0; })) << label;
            // Under 204 even a success body ends in failure with the conversion message.
            EXPECT_EQ(completed, row.completed && !noBody ? 1 : 0) << label;
            EXPECT_EQ(explain, noBody ? QStringLiteral("http请求的结果数据json转换失败") : row.explain) << label;
        }
    }
}

TEST(AnswerStatus, UploadIsReadFromTheBodyWhateverTheStatus)
{
    ScriptedServer server;
    const QString picture = platform::Config::shared().home() + QStringLiteral("/pick.png");
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const struct
    {
        QByteArray body;
        int code;
        QString explain;
    } rows[] = {
        {R"({"code":"00"})", 0, QStringLiteral("上传图片：操作成功！")},
        {R"({"code":"3001","msg":"文件太大"})", 3001, QStringLiteral("上传图片：文件太大")},
        // Not JSON (here an error page) is an answer all the same, never "no answer" (3020016).
        {ScriptedAnswer::html(400).body, 3020022, QStringLiteral("上传图片：操作失败！")},
    };
    for (const int status : testsupport::kAnswerStatuses) {
        // A 204 carries no body, so uploads are not checked under it.
        if (status == 204)
            continue;
        for (const auto& row : rows) {
            const std::string label = std::to_string(status) + " " + row.body.toStdString();
            server.setAnswer("/upload.do", ScriptedAnswer::json(row.body, status));
            LMResult result;
            // The upload blocks its caller, so it runs on a separate thread that is joined before
            // the result is read.
            std::thread worker([&] {
                result = LMHttp::sharedServer().uploadImageToServerWithUrl(server.url(QStringLiteral("/upload.do")),
                                                                           picture, QStringLiteral("a.png"), QString());
            });
            worker.join();
            EXPECT_EQ(result.code, row.code) << label;
            EXPECT_EQ(result.explain, row.explain) << label;
        }
    }
}
