#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <unordered_map>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace platform {

// How one request ended. `answered` is false when no answer came at all (refused, dropped, timed
// out); otherwise `body` is what the server sent, whatever its HTTP status.
struct HttpReply
{
    bool answered = false;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The app's one HTTP client: a shared QNetworkAccessManager on the main thread, without proxy.
//  - Headers set with setHeader() are kept across requests; each request carries a copy of them as
//    they were when it was handed over.
//  - Each request ends after timeoutMs() counted from its start, even while bytes still arrive
//    (Qt's own transfer timeout restarts on every byte, which is not what we promise).
//  - Every end is delivered on the main thread, exactly once. A request handed over from another
//    thread is started on the main thread.
//  - With a context object, the handler is dropped (not called) when the context is gone by then.
//  - Redirects are not followed: a 3xx is an answer with its body, like any other status.
//  - No retries of our own. Qt itself sends a request once more when the server drops the
//    connection before a single byte of answer; the handler still runs once.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpReply&)>;

    static HttpClient& shared();

    static constexpr int defaultTimeoutMs = 20000;
    int timeoutMs() const;
    void setTimeoutMs(int ms); // tests shorten it; applies to requests started afterwards

    // Thread-safe. An empty value removes the header.
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;

    // Thread-safe; `url` goes out exactly as its encoded form.
    void get(const QUrl& url, Handler done, QObject* context = nullptr);
    void post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, Handler done,
              QObject* context = nullptr);

    // A page of a web host: the same, without any of the kept headers. Those belong to the calls to
    // the application server and never go to a page host or a site a page links to.
    void getPage(const QUrl& url, Handler done, QObject* context = nullptr);

    // Whether a finished reply is an answer (any HTTP status) rather than a failed exchange.
    static bool isAnswer(const QNetworkReply* reply);
    // What every request of the app is made with: no cache, HTTP/1.1, redirects not followed.
    static QNetworkRequest prepared(const QUrl& url);

    // Requests started and not yet ended (main thread).
    int pendingCount() const;

    // For tests: no kept header, the default time limit.
    void reset();

    // Ends every request under way, without calling its handler, and the manager with its network thread.
    // Called on the main thread once the event loop is over, before the application object goes: the
    // network thread must not run on into the process's exit, which tears down what it uses. A request
    // made afterwards starts a manager anew.
    void shutDown();

private:
    struct Request
    {
        QByteArray method;
        QUrl url;
        QByteArray body;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool keptHeaders = true;
        Handler done;
        bool bound = false;
        QPointer<QObject> context;
        QDeadlineTimer deadline;
    };

    // A request under way.
    struct Exchange
    {
        Handler done;
        bool bound = false;
        QPointer<QObject> context;
        QDeadlineTimer deadline;
    };

    HttpClient();
    void send(const QByteArray& method, const QUrl& url, const QByteArray& body, const QByteArray& contentType,
              bool keptHeaders, Handler done, QObject* context);
    void submit(Request request);
    void start(Request request);
    void finished(QNetworkReply* reply);
    void end(QNetworkReply* reply, const HttpReply& result);
    void armLimit(const QDeadlineTimer& deadline);
    void timerEvent(QTimerEvent* event) override;
    QNetworkAccessManager* manager();

    mutable QMutex m_mutex;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_timeoutMs = defaultTimeoutMs;
    QNetworkAccessManager* m_manager = nullptr;
    std::unordered_map<QNetworkReply*, Exchange> m_exchanges; // main thread only
    QBasicTimer m_limit;
    QDeadlineTimer m_armedFor;
};

} // namespace platform
