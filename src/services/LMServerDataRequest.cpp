#include "services/LMServerDataRequest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/WholeFile.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataKeys.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"

namespace {

// Off unless asked for ("chenglan.request.info=true"): the line would be built for every request.
Q_LOGGING_CATEGORY(lcRequest, "chenglan.request", QtWarningMsg)

const QByteArray kXToken = QByteArrayLiteral("X-Token");

// The stored login as the token header needs it, kept between requests: reading and parsing the stored
// user record for every request costs more than the rest of the request's own work. The cache is keyed on
// the stored values themselves (the account text and the record's dictionary), so any write of either -
// a login, a logout, a switched data folder - shows in the very next header.
class StoredLogin
{
public:
    struct Header
    {
        QString account;
        QString token;
        QString timestamp;
        QString signature;
        QString text;
        QByteArray bytes; // text in UTF-8, as the header goes out
    };

    // The header for the stored login now, on the device's clock.
    Header header()
    {
        const QDateTime now = platform::Clock::now();
        const QString timestamp = timestampText(now);
        const QString account = LMLocalDataGet::shared().account();
        const QJsonObject record = LMLocalDataGet::shared().dictionaryValueWithKey(LMLocalDataKeys::userInfo);
        QMutexLocker lock(&m_mutex);
        if (!m_read || record != m_record) {
            const std::shared_ptr<LMUserInfo> info = LMLocalDataGet::shared().userInfo();
            m_record = record;
            m_token = info ? info->token : QString();
            m_read = true;
        }
        if (account != m_header.account || m_token != m_header.token || timestamp != m_header.timestamp ||
            account.isNull() != m_header.account.isNull() || m_token.isNull() != m_header.token.isNull()) {
            m_header.account = account;
            m_header.token = m_token;
            m_header.timestamp = timestamp;
            m_header.signature = LMTool::sharedServer().sha1WithAccount(account, timestamp, m_token);
            m_header.text = headerText(account, timestamp, m_token, m_header.signature);
            m_header.bytes = m_header.text.toUtf8();
        }
        return m_header;
    }

    static QString headerText(const QString& account, const QString& timestamp, const QString& token,
                              const QString& signature)
    {
        return QStringLiteral("code=%1;timestamp=%2;token=%3;signature=%4")
            .arg(textOrNull(account), textOrNull(timestamp), textOrNull(token), textOrNull(signature));
    }

    static StoredLogin& shared()
    {
        static StoredLogin instance;
        return instance;
    }

private:
    static QString textOrNull(const QString& text) { return text.isNull() ? QStringLiteral("(null)") : text; }

    // "yyyyMMddHHmmss" of the device's local time; written once per second and zone offset.
    QString timestampText(const QDateTime& now)
    {
        const qint64 second = now.toSecsSinceEpoch();
        const int offset = now.offsetFromUtc();
        QMutexLocker lock(&m_mutex);
        if (m_timestamp.isNull() || second != m_second || offset != m_offset) {
            m_timestamp = QLocale::c().toString(now, QStringLiteral("yyyyMMddHHmmss")); // as LMDevice writes it
            m_second = second;
            m_offset = offset;
        }
        return m_timestamp;
    }

    QMutex m_mutex;
    bool m_read = false;
    QJsonObject m_record;
    QString m_token;
    Header m_header;
    QString m_timestamp;
    qint64 m_second = 0;
    int m_offset = 0;
};

LMServerDataRequest::Envelope failure(int code, const QString& explain)
{
    LMServerDataRequest::Envelope envelope;
    envelope.result.code = code;
    envelope.result.explain = explain;
    return envelope;
}

void deliver(const LMServerDataRequest::Envelope& envelope, const LMRequestCompletedBlock& completed,
             const LMRequestFailedBlock& failed)
{
    if (envelope.completed) {
        if (completed)
            completed(envelope.result.data, envelope.result.code, envelope.result.explain);
    } else if (failed) {
        failed(envelope.result.explain);
    }
}

// A failure found before anything was sent still arrives from the event loop, as an answer does: the
// caller has its handle first, and a callback that starts the next request on it keeps that one.
void deliverLater(const LMServerDataRequest::Envelope& envelope, LMRequestCompletedBlock completed,
                  LMRequestFailedBlock failed, QObject* context)
{
    const bool bound = context != nullptr;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [envelope, completed = std::move(completed), failed = std::move(failed), bound, guard] {
            if (!bound || guard)
                deliver(envelope, completed, failed);
        },
        Qt::QueuedConnection);
}

platform::HttpClient::Handler unwrap(const QString& address, LMRequestCompletedBlock completed,
                                     LMRequestFailedBlock failed)
{
    const auto sender =
        address == LMServerDataRequest::wxPrepayAddress() || address == LMServerDataRequest::alipayPrepayAddress()
            ? LMServerDataRequest::Sender::PaymentServer
            : LMServerDataRequest::Sender::ApplicationServer;
    return [completed = std::move(completed), failed = std::move(failed), sender](const platform::HttpReply& reply) {
        deliver(LMServerDataRequest::readEnvelope(reply.answered, reply.body, sender), completed, failed);
    };
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

LMServerDataRequest& LMServerDataRequest::shared()
{
    static LMServerDataRequest instance;
    return instance;
}

QString LMServerDataRequest::baseAddress()
{
    return platform::Config::shared().appServer() + QStringLiteral("/xq-app-inf");
}

QString LMServerDataRequest::wxPrepayAddress()
{
    return platform::Config::shared().payServer() + QStringLiteral("/xq-wx/wx/app/prepay");
}

QString LMServerDataRequest::alipayPrepayAddress()
{
    return platform::Config::shared().payServer() + QStringLiteral("/xq-alipay/alipay/prepay");
}

QString LMServerDataRequest::fullAddress(const QString& method)
{
    // A method path begins with "/", a prepay address with its scheme: only the latter need the comparison.
    if (!method.startsWith(QLatin1Char('/')) && (method == wxPrepayAddress() || method == alipayPrepayAddress()))
        return method;
    return baseAddress() + method;
}

LMPendingRequest LMServerDataRequest::requestWithMethod(const QString& method, const QJsonObject& params,
                                                        LMRequestType requestType, LMRequestCompletedBlock completed,
                                                        LMRequestFailedBlock failed)
{
    Q_ASSERT(onMainThread());
    LMPendingRequest request = LMPendingRequest::begin();
    requestWithMethod(method, params, requestType, request.deliver(std::move(completed)),
                      request.deliver(std::move(failed)), nullptr);
    return request;
}

void LMServerDataRequest::requestWithMethod(const QString& method, const QJsonObject& params, LMRequestType requestType,
                                            LMRequestCompletedBlock completed, LMRequestFailedBlock failed,
                                            QObject* context)
{
    if (!onMainThread()) {
        // The header and the shared client belong to the main thread: hand the whole request over.
        const bool bound = context != nullptr;
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, method, params, requestType, completed = std::move(completed), failed = std::move(failed), bound,
             guard]() mutable {
                if (bound && !guard)
                    return;
                requestWithMethod(method, params, requestType, std::move(completed), std::move(failed), guard.data());
            },
            Qt::QueuedConnection);
        return;
    }
    const QString address = fullAddress(method);
    if (requestType == LMRequestTypePOST)
        POST(address, params, std::move(completed), std::move(failed), context);
    else
        GET(address, params, std::move(completed), std::move(failed), context);
}

void LMServerDataRequest::GET(const QString& address, const QJsonObject& params, LMRequestCompletedBlock completed,
                              LMRequestFailedBlock failed, QObject* context)
{
    setHttpToken();
    QByteArray encoded = address.toUtf8();
    if (!params.isEmpty())
        encoded += '?' + queryString(params);
    // Strict: the query is already encoded and must go out as it is.
    platform::HttpClient::shared().get(QUrl::fromEncoded(encoded, QUrl::StrictMode),
                                       unwrap(address, std::move(completed), std::move(failed)), context);
}

void LMServerDataRequest::POST(const QString& address, const QJsonObject& params, LMRequestCompletedBlock completed,
                               LMRequestFailedBlock failed, QObject* context)
{
    setHttpToken();
    platform::HttpClient::shared().post(
        QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode), QJsonDocument(params).toJson(QJsonDocument::Compact),
        QByteArrayLiteral("application/json"), unwrap(address, std::move(completed), std::move(failed)), context);
}

QString LMServerDataRequest::xTokenText(const QString& account, const QString& timestamp, const QString& token)
{
    return StoredLogin::headerText(account, timestamp, token,
                                   LMTool::sharedServer().sha1WithAccount(account, timestamp, token));
}

QString LMServerDataRequest::xTokenText()
{
    return StoredLogin::shared().header().text;
}

void LMServerDataRequest::setHttpToken()
{
    const StoredLogin::Header header = StoredLogin::shared().header();
    qCInfo(lcRequest).noquote()
        << QStringLiteral("秘钥：%1").arg(header.signature.isNull() ? QStringLiteral("(null)") : header.signature);

    const QString& token = header.token;
    const bool usable = !token.isNull() && token != QLatin1String("null") && token != QLatin1String("<null>");
    platform::HttpClient::shared().setHeader(kXToken, usable ? header.bytes : QByteArray());
}

QByteArray LMServerDataRequest::queryString(const QJsonObject& params)
{
    QByteArray query;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!query.isEmpty())
            query += '&';
        // toPercentEncoding keeps "~" unless told otherwise; our servers expect it encoded.
        query += it.key().toUtf8() + '=' +
                 ValueText::text(it.value()).toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("~"));
    }
    return query;
}

LMServerDataRequest::Envelope LMServerDataRequest::readEnvelope(bool answered, const QByteArray& body, Sender sender)
{
    if (!answered)
        return failure(1, QStringLiteral("服务器连接错误"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(3020012, QStringLiteral("http请求的结果数据json转换失败"));

    const QJsonObject object = document.object();
    const QJsonValue resultCode = object.value(QStringLiteral("resultCode"));
    const QJsonValue code = object.value(QStringLiteral("code"));
    Envelope envelope;
    if (ValueText::text(resultCode) == QLatin1String("000000")) {
        envelope.completed = true;
        envelope.result.explain = ValueText::text(object.value(QStringLiteral("resultMsg")));
        envelope.result.data = object.value(QStringLiteral("data"));
    } else if (ValueText::text(code) == QLatin1String("100002")) {
        envelope.result.code = ValueText::intValue(code);
        envelope.result.explain = ValueText::text(object.value(QStringLiteral("msg")));
    } else if (object.contains(QStringLiteral("resultCode"))) {
        envelope.result.code = ValueText::intValue(resultCode);
        envelope.result.explain = ValueText::text(object.value(QStringLiteral("resultMsg")));
    } else if (sender == Sender::ApplicationServer) {
        return failure(3020012, QStringLiteral("http请求的结果数据json转换失败"));
    } else {
        envelope.completed = true;
        envelope.result.explain = ValueText::text(object.value(QStringLiteral("resultMsg")));
        envelope.result.data = object;
    }
    return envelope;
}

LMPendingRequest LMServerDataRequest::downloadImageWithXToken(const QString& xtoken, const QString& url,
                                                              const QString& localImagePath,
                                                              LMRequestCompletedBlock completed,
                                                              LMRequestFailedBlock failed)
{
    LMPendingRequest request = LMPendingRequest::begin();
    downloadImageWithXToken(xtoken, url, localImagePath, request.deliver(std::move(completed)),
                            request.deliver(std::move(failed)), nullptr);
    return request;
}

void LMServerDataRequest::downloadImageWithXToken(const QString& xtoken, const QString& url,
                                                  const QString& localImagePath, LMRequestCompletedBlock completed,
                                                  LMRequestFailedBlock failed, QObject* context)
{
    Q_UNUSED(xtoken);
    if (url.isNull()) {
        deliverLater(failure(3020007, QStringLiteral("http请求的url为空")), std::move(completed), std::move(failed),
                     context);
        return;
    }
    // Escape what an address may not hold (spaces, other scripts); keep the reserved characters (":",
    // "/", "?", "=", "&", ...) and the escapes already made (a query value encoded by the caller), a
    // stray "%" becoming "%25".
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        deliverLater(failure(3020008, QStringLiteral("url转码失败")), std::move(completed), std::move(failed), context);
        return;
    }

    auto done = [localImagePath, completed = std::move(completed),
                 failed = std::move(failed)](const platform::HttpReply& reply) {
        if (!reply.answered) {
            deliver(failure(1, QStringLiteral("服务器连接错误")), completed, failed);
            return;
        }
        QImage image;
        if (!image.loadFromData(reply.body)) {
            deliver(failure(3020019, QStringLiteral("下载图片：下载成功，数据转换成图片失败！")), completed, failed);
            return;
        }
        // Written whole or not at all: a failed write keeps the cached image.
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
            !platform::WholeFile::write(localImagePath, png).isEmpty()) {
            deliver(failure(3020020, QStringLiteral("下载图片：下载成功，本地图片保存失败！")), completed, failed);
            return;
        }
        Envelope success;
        success.completed = true;
        success.result.explain = QStringLiteral("下载图片：下载成功，本地保存成功！");
        deliver(success, completed, failed);
    };
    platform::HttpClient::shared().get(address, std::move(done), context);
}
