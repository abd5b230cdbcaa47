// Arbitrary server bytes through the two readers of answers: the result envelope of the request client and
// the file server's upload reply. Each verdict is checked against the parsed body: which callback runs,
// the code it carries and the text of the member it promises to pass on.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

#include "services/LMHttp.h"
#include "services/LMServerDataRequest.h"
#include "services/ValueText.h"

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

// The text a member passes on: "(null)" when missing, "<null>" when null, an empty text as it is.
QString memberText(const QJsonObject& object, const char* key)
{
    return ValueText::text(object.value(QLatin1String(key)));
}

void checkEnvelope(const QByteArray& body)
{
    const LMServerDataRequest::Envelope envelope = LMServerDataRequest::readEnvelope(true, body);
    const LMResult& result = envelope.result;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        check(!envelope.completed && result.code == 3020012 &&
              result.explain == QStringLiteral("http请求的结果数据json转换失败"));
        return;
    }
    const QJsonObject object = document.object();
    const QJsonValue resultCode = object.value(QLatin1String("resultCode"));
    // Only the text "000000" is success: a number never reads with leading zeros.
    const bool success = resultCode == QJsonValue(QStringLiteral("000000"));
    const bool tokenFailed =
        !success && ValueText::text(object.value(QLatin1String("code"))) == QLatin1String("100002");
    if (success || (!tokenFailed && resultCode.isUndefined())) {
        check(envelope.completed && result.code == 0);
        check(result.explain == memberText(object, "resultMsg"));
        check(success ? result.data == object.value(QLatin1String("data")) : result.data == QJsonValue(object));
    } else if (tokenFailed) {
        check(!envelope.completed && result.code == 100002);
        check(result.explain == memberText(object, "msg"));
    } else {
        check(!envelope.completed && result.code == ValueText::intValue(resultCode));
        check(result.explain == memberText(object, "resultMsg"));
    }
}

void checkUpload(const QByteArray& body)
{
    const LMResult upload = LMHttp::resultWithReply(true, body);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Success is the text "00" in "code" of a UTF-8 JSON object and nothing else; every other reply carries
    // a non-zero code, so a caller that looks at the code alone never takes a failure for success.
    const bool success = !decoder.hasError() && document.isObject() &&
                         document.object().value(QLatin1String("code")) == QJsonValue(QStringLiteral("00"));
    check((upload.code == 0) == success);
    check(!upload.explain.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkEnvelope(body);
    checkUpload(body);
    return 0;
}
