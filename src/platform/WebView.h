#pragma once

#include <QTextBrowser>
#include <QUrl>

namespace platform {

struct HttpReply;

// A page view for the app's static pages: fetches a page through the app's HTTP client and shows
// it. Links load in the same view. Every load reports its start and then exactly one of finished or
// failed; a stopped or replaced load reports nothing more. An answer with an HTTP status (an error
// page too) is shown and counts as finished; no answer at all is a failure.
class WebView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);

    // An empty or invalid URL loads nothing and reports nothing.
    void loadRequest(const QUrl& url);
    void stopLoading();
    bool isLoading() const { return m_loading; }
    QUrl url() const { return m_url; }

signals:
    void loadStarted(const QUrl& url);
    void loadFinished(const QUrl& url);
    void loadFailed(const QUrl& url, const QString& error);

protected:
    // Pages are only ever fetched over HTTP, never from local files; embedded resources stay empty.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void show(const HttpReply& reply);

    QUrl m_url;
    bool m_loading = false;
    quint64 m_generation = 0; // a load's answer counts only while no later load or stop came
};

} // namespace platform
