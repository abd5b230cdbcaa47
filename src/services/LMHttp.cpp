/*
 * Uploads one image synchronously. The file is encoded to PNG or JPEG bytes and wrapped in a
 * single-part multipart body. It is posted through a network manager of its own while a local
 * event loop waits for the reply or the time-out. The answer's JSON then becomes an LMResult. Each
 * failing step returns its own code with kFailed or a specific text, and success is code 0. The
 * instance holds only the time-out, which each upload reads atomically.
 */
#include "services/LMHttp.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include "platform/HttpClient.h"
#include "services/LMJson.h"
#include "services/ValueText.h"

namespace {

// Every return path builds its result here, so each failure stays one line.
LMResult result(int code, const QString& explain)
{
    LMResult outcome;
    outcome.code = code;
    outcome.explain = explain;
    return outcome;
}

const QString kFailed = QStringLiteral("上传图片：操作失败！");

} // namespace

LMHttp& LMHttp::sharedServer()
{
    static LMHttp instance;
    return instance;
}

QByteArray LMHttp::boundary()
{
    return QByteArrayLiteral("0xKhTmLbOuNdArY");
}

QByteArray LMHttp::multipartBody(const QString& imageName, const QByteArray& imageBytes)
{
    QByteArray body;
    body += "--" + boundary() + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + imageName.toUtf8() + "\"\r\n";
    body += "Content-Type: image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n";
    body += imageBytes;
    body += "\r\n--" + boundary() + "--";
    return body;
}

QByteArray LMHttp::imageBytes(const QString& imagePath)
{
    const QImage image(imagePath);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is tried first; a save that reports success but writes no bytes also falls through to
    // JPEG.
    if (image.save(&buffer, "PNG") && !bytes.isEmpty())
        return bytes;
    // The buffer is closed, emptied and reopened so that the JPEG attempt starts at offset zero
    // instead of appending after partial PNG bytes.
    buffer.close();
    bytes.clear();
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "JPEG", 100))
        return bytes;
    return {};
}

LMResult LMHttp::resultWithReply(bool answered, const QByteArray& body)
{
    if (!answered)
        return result(3020016, kFailed);
    // The whole body is decoded in one stateless pass, so hasError tells invalid UTF-8 apart from
    // valid text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return result(3020021, kFailed);
    const QJsonValue reply = LMJson::dictWithJsonString(text);
    if (reply.isUndefined())
        return result(3020022, kFailed);
    const QJsonObject object = reply.toObject();
    if (!object.contains(QStringLiteral("code")))
        return result(3020023, kFailed);

    const QJsonValue code = object.value(QStringLiteral("code"));
    // Only a code whose text is exactly "00" counts as success.
    if (ValueText::text(code) == QLatin1String("00"))
        return result(0, QStringLiteral("上传图片：操作成功！"));
    // Anything but "00" failed, also a code whose integer value is 0 ("0", 0, "E01", null): callers
    // only look at whether the code is 0.
    const int value = ValueText::intValue(code);
    const QJsonValue msg = object.value(QStringLiteral("msg"));
    // For example, {"code":"E01","msg":"x"} has integer value 0, so the result takes 3020023 and
    // the server's msg after the prefix; without "msg" the text is kFailed.
    return result(value != 0 ? value : 3020023, object.contains(QStringLiteral("msg"))
                                                    ? QStringLiteral("上传图片：%1").arg(ValueText::text(msg))
                                                    : kFailed);
}

LMResult LMHttp::uploadImageToServerWithUrl(const QString& url, const QString& imagePath, const QString& imageName,
                                            const QString& xtoken)
{
    if (url.isEmpty())
        return result(3020013, QStringLiteral("上传图片：url为空!"));
    if (imagePath.isEmpty())
        return result(3020014, QStringLiteral("上传图片：图片地址为空！"));
    // A file that is missing or encodes as neither PNG nor JPEG: nothing to send.
    const QByteArray image = QFileInfo(imagePath).isFile() ? imageBytes(imagePath) : QByteArray();
    if (image.isEmpty())
        return result(3020015, QStringLiteral("上传图片：图片不存在！"));

    const QByteArray body = multipartBody(imageName, image);
    QNetworkRequest request = platform::HttpClient::prepared(QUrl(url));
    if (!xtoken.isEmpty())
        request.setRawHeader(QByteArrayLiteral("X-Token"), xtoken.toUtf8());
    request.setRawHeader(QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + boundary());
    request.setRawHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));

    // A manager and an event loop of our own, on this thread, for this one request.
    QNetworkAccessManager manager;
    // NoProxy makes this request go direct, whatever proxy is set for the system or the
    // application.
    manager.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // The time-out and the reply's finished signal quit the same loop, so whichever comes first
    // ends the wait.
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QNetworkReply* reply = manager.post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeoutMs());
    // The loop is entered only when the reply is not finished yet, so a reply that is already done
    // does not leave the wait to the time-out.
    if (!reply->isFinished())
        loop.exec();

    // After a time-out the reply is unfinished, so answered is false and resultWithReply gives
    // 3020016.
    const bool answered = reply->isFinished() && platform::HttpClient::isAnswer(reply);
    const QByteArray answer = answered ? reply->readAll() : QByteArray();
    // Disconnecting first keeps the abort from emitting into the loop and the timer, which go out
    // of scope with this call; the reply is deleted here rather than left to the manager.
    reply->disconnect();
    reply->abort();
    delete reply;
    return resultWithReply(answered, answer);
}
