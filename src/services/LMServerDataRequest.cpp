#include "services/LMServerDataRequest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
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
// user record, and writing the local time, for every request cost more than the rest of the request's own
// work. The login is read again when the settings store has changed since, so any write of the login - a
// login, a logout, a switched data folder - shows in the very next header; the time is written again when
// the second has moved on or the clock's setting has changed. The app's requests are seconds apart, so most
// headers are made anew for the time alone, from the login kept.
class StoredLogin
{
public:
    struct Header
    {
        QString account;
        QString token;
        QString timestamp;
        QString signature;
        QByteArray bytes; // the header's text in UTF-8, as it goes out
    };

    // The header for the stored login now, on the device's clock.
    Header header()
    {
        const qint64 second = platform::Clock::secsSinceEpoch();
        const quint64 clock = platform::Clock::revision();
        const quint64 stored = platform::UserDefaults::standard().revision();
        QMutexLocker lock(&m_mutex);
        const bool loginKept = m_made && stored == m_stored;
        if (loginKept && second == m_second && clock == m_clock)
            return m_header;
        if (!loginKept) {
            const std::shared_ptr<LMUserInfo> info = LMLocalDataGet::shared().userInfo();
            m_header.account = LMLocalDataGet::shared().account();
            m_header.token = info ? info->token : QString();
            // The text around the time and the signature, which only the login changes.
            m_before = (QLatin1String("code=") + textOrNull(m_header.account) + QLatin1String(";timestamp=")).toUtf8();
            m_between = (QLatin1String(";token=") + textOrNull(m_header.token) + QLatin1String(";signature=")).toUtf8();
            m_stored = stored;
        }
        m_header.timestamp = compactTime(localSeconds(second));
        m_header.signature =
            LMTool::sharedServer().sha1WithAccount(m_header.account, m_header.timestamp, m_header.token);
        // Written in place into a new array (the copies handed out keep theirs): the time and the signature
        // are ASCII, so each of their characters is one byte.
        const QString signature = textOrNull(m_header.signature);
        QByteArray bytes(m_before.size() + m_header.timestamp.size() + m_between.size() + signature.size(),
                         Qt::Uninitialized);
        char* out = std::copy(m_before.cbegin(), m_before.cend(), bytes.data());
        out = asciiInto(m_header.timestamp, out);
        out = std::copy(m_between.cbegin(), m_between.cend(), out);
        asciiInto(signature, out);
        m_header.bytes = std::move(bytes);
        m_made = true;
        m_second = second;
        m_clock = clock;
        return m_header;
    }

    // The device's local time at a second since the epoch, as seconds since 1970-01-01 00:00 of that local time.
    // The zone's offset from UTC is kept until the zone's next change of offset, or another zone: converting each
    // time cost a fifth of the header's making.
    qint64 localSeconds(qint64 second)
    {
        const QTimeZone zone = platform::Clock::timeZone();
        if (!m_offsetKept || zone != m_offsetZone || second < m_offsetFrom || second >= m_offsetUntil) {
            const QDateTime instant = QDateTime::fromSecsSinceEpoch(second, Qt::UTC);
            m_offset = zone.offsetFromUtc(instant);
            m_offsetFrom = second;
            m_offsetUntil = second + 1; // a zone that cannot tell its changes is asked every second
            if (zone.hasTransitions()) {
                const QTimeZone::OffsetData next = zone.nextTransition(instant);
                m_offsetUntil =
                    next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
            }
            m_offsetZone = zone;
            m_offsetKept = true;
        }
        return second + m_offset;
    }

    // "yyyyMMddHHmmss" of a local time, as QLocale::c() writes it (as LMDevice does), without the cost of
    // reading the format or of a date object: those were a third of the header's making. The days become a
    // date of the proleptic Gregorian calendar, as in QDate, counted in whole eras of 400 years.
    static QString compactTime(qint64 local)
    {
        const qint64 days = (local >= 0 ? local : local - 86399) / 86400;
        const int secondOfDay = int(local - days * 86400);
        const qint64 shifted = days + 719468; // from 0000-03-01, so that a leap day ends its year
        const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
        const int dayOfEra = int(shifted - era * 146097);
        const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int monthFromMarch = (5 * dayOfYear + 2) / 153;
        const int day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
        const int month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
        const qint64 year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
        if (year < 1 || year > 9999)
            return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(local, Qt::UTC),
                                         QStringLiteral("yyyyMMddHHmmss"));
        const int pairs[] = {int(year / 100),    int(year % 100),       month,           day,
                             secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
        QString text(2 * std::size(pairs), Qt::Uninitialized);
        QChar* digit = text.data();
        for (const int pair : pairs) {
            *digit++ = QLatin1Char(char('0' + pair / 10));
            *digit++ = QLatin1Char(char('0' + pair % 10));
        }
        return text;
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

    static char* asciiInto(const QString& text, char* out)
    {
        for (const QChar c : text)
            *out++ = static_cast<char>(c.unicode());
        return out;
    }

    QMutex m_mutex;
    bool m_made = false;
    qint64 m_second = 0;
    quint64 m_clock = 0;
    quint64 m_stored = 0;
    Header m_header;
    QByteArray m_before;
    QByteArray m_between;
    bool m_offsetKept = false;
    QTimeZone m_offsetZone;
    qint64 m_offsetFrom = 0;
    qint64 m_offsetUntil = 0;
    int m_offset = 0;
};

LMServerDataRequest::Envelope failure(int code, const QString& explain)
{
    LMServerDataRequest::Envelope envelope;
    envelope.result.code = code;
    envelope.result.explain = explain;
    return envelope;
}

// Whether the failure callback running now is the server's refusal (see failureIsRefusal).
thread_local bool t_refusal = false;

void deliver(const LMServerDataRequest::Envelope& envelope, const LMRequestCompletedBlock& completed,
             const LMRequestFailedBlock& failed)
{
    if (envelope.completed) {
        if (completed)
            completed(envelope.result.data, envelope.result.code, envelope.result.explain);
    } else if (failed) {
        const bool outer = std::exchange(t_refusal, envelope.refused);
        failed(envelope.result.explain);
        t_refusal = outer;
    }
}

const QString kBasePath = QStringLiteral("/xq-app-inf");
const QString kWxPrepayPath = QStringLiteral("/xq-wx/wx/app/prepay");
const QString kAlipayPrepayPath = QStringLiteral("/xq-alipay/alipay/prepay");

// Whether the address is one of the payment server's prepay addresses; the addresses are made only for an
// address that ends in one of their paths and has its length.
bool isPrepayAddress(const QString& address)
{
    // The paths first: they rule out nearly every address without asking the settings for the server.
    const bool wx = address.endsWith(kWxPrepayPath);
    if (!wx && !address.endsWith(kAlipayPrepayPath))
        return false;
    const qsizetype server = platform::Config::shared().payServer().size();
    return wx ? address.size() == server + kWxPrepayPath.size() && address == LMServerDataRequest::wxPrepayAddress()
              : address.size() == server + kAlipayPrepayPath.size() &&
                    address == LMServerDataRequest::alipayPrepayAddress();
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

LMServerDataRequest::Sender senderOf(const QString& address)
{
    return isPrepayAddress(address) ? LMServerDataRequest::Sender::PaymentServer
                                    : LMServerDataRequest::Sender::ApplicationServer;
}

platform::HttpClient::Handler unwrap(LMServerDataRequest::Sender sender, LMRequestCompletedBlock completed,
                                     LMRequestFailedBlock failed)
{
    return [completed = std::move(completed), failed = std::move(failed), sender](const platform::HttpReply& reply) {
        deliver(LMServerDataRequest::readEnvelope(reply.answered, reply.body, sender), completed, failed);
    };
}

// A GET to its address, stamped with the stored login's header at this moment; its answer read as the sender's.
void sendGet(const QUrl& url, LMServerDataRequest::Sender sender, LMRequestCompletedBlock completed,
             LMRequestFailedBlock failed, QObject* context)
{
    LMServerDataRequest::shared().setHttpToken();
    platform::HttpClient::shared().get(url, unwrap(sender, std::move(completed), std::move(failed)), context);
}

// The application server's address, parsed once for as long as the server stays the same: a request's address
// is it with the method's path added and the query set, and only those two are parsed for each request. Main
// thread only.
struct BaseAddress
{
    QString server;
    QString text;
    QUrl url;
    QString path;
    bool usable = false;          // valid, without a query or a fragment of its own
    QHash<QString, QUrl> methods; // each method's address under the base, made once (checking a path costs)

    static BaseAddress& now()
    {
        static BaseAddress base;
        const QString server = platform::Config::shared().appServer();
        if (base.text.isNull() || server != base.server) {
            base.server = server;
            base.text = LMServerDataRequest::baseAddress();
            base.url = QUrl(base.text, QUrl::StrictMode);
            base.path = base.url.path(QUrl::FullyEncoded);
            base.usable = base.url.isValid() && !base.url.hasQuery() && !base.url.hasFragment();
            base.methods.clear();
        }
        return base;
    }
};

// The address of a method under the application server's base (a path of its own: "/" first, no query nor
// fragment) with the query set; an empty address for any other method.
QUrl methodAddress(const QString& method, const QByteArray& query)
{
    BaseAddress& base = BaseAddress::now();
    QUrl url = base.methods.value(method);
    if (url.isEmpty()) {
        if (!base.usable || !method.startsWith(u'/') || method.contains(u'?') || method.contains(u'#'))
            return QUrl();
        url = base.url;
        url.setPath(QString(base.path).append(method), QUrl::StrictMode);
        if (base.methods.size() >= 256) // the app has a few dozen methods; anything else is not kept for ever
            base.methods.clear();
        base.methods.insert(method, url);
    }
    // Strict: the query is already encoded and must go out as it is.
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Any address with its query: a method's under the base as above, any other (a prepay address, a method that
// carries its own query) parsed whole.
QUrl requestAddress(const QString& address, const QByteArray& query)
{
    const QString& base = BaseAddress::now().text;
    if (address.startsWith(base)) {
        QUrl url = methodAddress(address.sliced(base.size()), query);
        if (!url.isEmpty())
            return url;
    }
    return QUrl(query.isEmpty() ? address : address + u'?' + QLatin1String(query), QUrl::StrictMode);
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
    return platform::Config::shared().appServer() + kBasePath;
}

QString LMServerDataRequest::wxPrepayAddress()
{
    return platform::Config::shared().payServer() + kWxPrepayPath;
}

QString LMServerDataRequest::alipayPrepayAddress()
{
    return platform::Config::shared().payServer() + kAlipayPrepayPath;
}

QString LMServerDataRequest::fullAddress(const QString& method)
{
    // A method path begins with "/", a prepay address with its scheme: only the latter need the comparison.
    if (!method.startsWith(QLatin1Char('/')) && isPrepayAddress(method))
        return method;
    // Made in one piece: every request comes this way.
    const QString server = platform::Config::shared().appServer();
    QString address;
    address.reserve(server.size() + kBasePath.size() + method.size());
    return address.append(server).append(kBasePath).append(method);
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
    if (requestType != LMRequestTypePOST && !method.endsWith(kWxPrepayPath) && !method.endsWith(kAlipayPrepayPath)) {
        // A GET of an application server's method, nearly every request: its address is made from the method
        // itself, without writing out the whole address first. A method that is not one goes the long way.
        const QUrl url = methodAddress(method, queryString(params));
        if (!url.isEmpty()) {
            sendGet(url, Sender::ApplicationServer, std::move(completed), std::move(failed), context);
            return;
        }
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
    sendGet(requestAddress(address, queryString(params)), senderOf(address), std::move(completed), std::move(failed),
            context);
}

void LMServerDataRequest::POST(const QString& address, const QJsonObject& params, LMRequestCompletedBlock completed,
                               LMRequestFailedBlock failed, QObject* context)
{
    setHttpToken();
    platform::HttpClient::shared().post(QUrl(address, QUrl::StrictMode),
                                        QJsonDocument(params).toJson(QJsonDocument::Compact),
                                        QByteArrayLiteral("application/json"),
                                        unwrap(senderOf(address), std::move(completed), std::move(failed)), context);
}

QString LMServerDataRequest::xTokenText(const QString& account, const QString& timestamp, const QString& token)
{
    return StoredLogin::headerText(account, timestamp, token,
                                   LMTool::sharedServer().sha1WithAccount(account, timestamp, token));
}

QString LMServerDataRequest::xTokenText()
{
    return QString::fromUtf8(StoredLogin::shared().header().bytes);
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
    // Encoded straight into the query from the texts' UTF-16, as QByteArray::toPercentEncoding would encode their
    // UTF-8 with "~" added (our servers expect it encoded): every request with parameters makes one, and the
    // conversions and copies were most of its cost.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto escaped = [](char* out, char c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            *out++ = c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            *out++ = '%';
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0xf];
        }
        return out;
    };
    const auto plain = [](char* out, char c) {
        *out++ = c;
        return out;
    };
    // A text's UTF-8 bytes through `put`; ASCII without a conversion.
    const auto utf8 = [](const QString& text, char* out, const auto& put) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= 0x80) {
                for (const char byte : QStringView(text).sliced(i).toUtf8())
                    out = put(out, byte);
                return out;
            }
            out = put(out, static_cast<char>(c));
        }
        return out;
    };
    QByteArray query;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = it.key();
        const QString value = ValueText::text(it.value());
        const bool first = it == params.begin();
        const qsizetype at = query.size();
        // Room for the most a UTF-16 unit can take: three bytes of UTF-8, each escaped.
        query.resize(at + (first ? 0 : 1) + 3 * key.size() + 1 + 9 * value.size());
        char* out = query.data() + at;
        if (!first)
            *out++ = '&';
        out = utf8(key, out, plain);
        *out++ = '=';
        out = utf8(value, out, escaped);
        query.truncate(out - query.constData());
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
    const QJsonValue resultCode = object.value(QLatin1String("resultCode"));
    Envelope envelope;
    if (ValueText::text(resultCode) == QLatin1String("000000")) {
        envelope.completed = true;
        envelope.result.explain = ValueText::text(object.value(QLatin1String("resultMsg")));
        envelope.result.data = object.value(QLatin1String("data"));
        return envelope;
    }
    const QJsonValue code = object.value(QLatin1String("code"));
    if (ValueText::text(code) == QLatin1String("100002")) {
        envelope.refused = true;
        envelope.result.code = ValueText::intValue(code);
        envelope.result.explain = ValueText::text(object.value(QStringLiteral("msg")));
    } else if (object.contains(QStringLiteral("resultCode"))) {
        envelope.refused = true;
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

bool LMServerDataRequest::failureIsRefusal()
{
    return t_refusal;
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
