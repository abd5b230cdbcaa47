/*
 * Fetches pages through the shared HTTP client and renders them in a QTextBrowser. A generation
 * counter ties each answer to the load that requested it: every new load or stop increments the
 * counter, so a late answer finds a newer generation and is dropped.
 */
#include "platform/WebView.h"

#include <QStringDecoder>

#include "platform/HttpClient.h"

namespace platform {

namespace {

QString decode(const QByteArray& body)
{
    // The encoding comes from the page's BOM or meta charset, with UTF-8 when neither gives one.
    QStringDecoder decoder(QStringConverter::encodingForHtml(body).value_or(QStringConverter::Utf8));
    return decoder.decode(body);
}

} // namespace

WebView::WebView(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("webView"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { loadRequest(m_url.resolved(link)); });
}

void WebView::loadRequest(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return;
    // Stopping first increments the generation, so the previous load's callback returns without
    // reporting anything.
    stopLoading();
    m_url = url;
    m_loading = true;
    const quint64 generation = m_generation;
    // Bound to this view: an answer for a view that is gone is dropped by the client. A page gets none
    // of the application server's headers.
    HttpClient::shared().getPage(
        url,
        [this, generation](const HttpReply& reply) {
            if (generation != m_generation)
                return;
            m_loading = false;
            if (!reply.answered) {
                emit loadFailed(m_url, QStringLiteral("no answer from %1").arg(m_url.host()));
                return;
            }
            show(reply);
            emit loadFinished(m_url);
        },
        this);
    emit loadStarted(url);
}

void WebView::stopLoading()
{
    ++m_generation;
    m_loading = false;
}

void WebView::show(const HttpReply& reply)
{
    // The base URL is set before the content, so relative links inside the page resolve against
    // it.
    document()->setBaseUrl(m_url);
    if (reply.contentType.startsWith("text/plain"))
        setPlainText(decode(reply.body));
    else
        setHtml(decode(reply.body));
}

QVariant WebView::loadResource(int type, const QUrl& name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

} // namespace platform
