/*
 * Tests WebView against a ScriptedServer: loadRequest emits loadStarted, then loadFinished or
 * loadFailed, and shows the answer body as the view's text. Clicked anchors resolve against the
 * current page and load in the same view. An error status still shows the host's body, while a
 * closed connection fails and keeps the previous page. Empty or invalid URLs do nothing, page
 * requests carry neither the shared HttpClient's X-Token nor any added query, and a stopped or
 * destroyed load emits nothing further.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

#include <memory>

#include "platform/HttpClient.h"
#include "platform/WebView.h"
#include "support/AnswerStatuses.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::WebView;
using testsupport::ScriptedAnswer;

namespace {

QByteArray utf8(const char* text)
{
    // Copies the literal's bytes unchanged, so the bodies carry the source text's bytes while
    // their answers declare utf-8.
    return QByteArray(text);
}

// The page host: "/pages/value.html" with a link to "next.html"; any other page a 404.
void servePages(testsupport::ScriptedServer& host)
{
    host.setAnswer(
        "/pages/value.html",
        ScriptedAnswer::bytes(utf8("<html><head><title>页面自己的标题</title></head><body><p>增值服务内容</p>"
                                   "<a href=\"next.html\">下一页</a></body></html>"),
                              "text/html; charset=utf-8"));
    host.setAnswer("/pages/next.html", ScriptedAnswer::bytes(utf8("<p>第二页</p>"), "text/html; charset=utf-8"));
    // Every other path answers 404 with a body, so a missing page still has something to show.
    host.setDefaultAnswer(ScriptedAnswer::bytes("<p>no such page</p>", "text/html", 404));
}

struct Events
{
    // Each signal is recorded as "start", "finish" or "fail" plus the path, in the order emitted.
    QStringList list;
    void watch(WebView* view)
    {
        // Only the path is kept, so the expectations do not depend on the server's port.
        QObject::connect(view, &WebView::loadStarted, [this](const QUrl& url) { list << "start " + url.path(); });
        QObject::connect(view, &WebView::loadFinished, [this](const QUrl& url) { list << "finish " + url.path(); });
        QObject::connect(view, &WebView::loadFailed,
                         [this](const QUrl& url, const QString&) { list << "fail " + url.path(); });
    }
};

} // namespace

TEST(WebView, LoadsAPageAndFollowsLinksInTheSameView)
{
    testsupport::ScriptedServer host;
    servePages(host);
    WebView view;
    Events events;
    events.watch(&view);
    view.loadRequest(QUrl(host.url(QStringLiteral("/pages/value.html"))));
    // Loading is already under way before any answer arrives.
    EXPECT_TRUE(view.isLoading());
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 2; }));
    EXPECT_EQ(events.list, (QStringList{"start /pages/value.html", "finish /pages/value.html"}));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("增值服务内容")));
    // One GET for the page and nothing else.
    EXPECT_EQ(host.requestCount(), 1);
    EXPECT_EQ(host.lastRequest().method, "GET");

    // Emitted as a click would be; the relative "next.html" resolves against the current page to
    // /pages/next.html.
    emit view.anchorClicked(QUrl(QStringLiteral("next.html")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 4; }));
    EXPECT_EQ(events.list.mid(2), (QStringList{"start /pages/next.html", "finish /pages/next.html"}));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("第二页")));
    EXPECT_EQ(view.url(), QUrl(host.url(QStringLiteral("/pages/next.html"))));
}

TEST(WebView, AnErrorPageIsShownAndNoAnswerFails)
{
    testsupport::ScriptedServer host;
    servePages(host);
    WebView view;
    Events events;
    events.watch(&view);
    view.loadRequest(QUrl(host.url(QStringLiteral("/pages/missing.html"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 2; }));
    // A 404 with a body counts as finished, not failed.
    EXPECT_EQ(events.list.last(), QStringLiteral("finish /pages/missing.html"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("no such page")));

    // A host that hangs up without a word: a failure, and the page shown stays.
    host.setAnswer("/pages/value.html", ScriptedAnswer::close());
    view.loadRequest(QUrl(host.url(QStringLiteral("/pages/value.html"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 4; }));
    EXPECT_EQ(events.list.last(), QStringLiteral("fail /pages/value.html"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("no such page")));

    // No URL: nothing at all.
    view.loadRequest(QUrl());
    // The missing closing bracket makes this URL invalid, so, like the empty URL, it emits no
    // signal.
    view.loadRequest(QUrl(QStringLiteral("http://[::1")));
    // Spinning gives any late signal the chance to show up.
    testsupport::spin(50);
    EXPECT_EQ(events.list.size(), 4);
}

TEST(WebView, EveryStatusShowsTheHostsPage)
{
    testsupport::ScriptedServer host;
    WebView view;
    for (const int status : testsupport::kAnswerStatuses) {
        if (status == 204) // no body to show
            continue;
        // For example, status 404 uses path "/pages/404.html" and text "page of status 404".
        const QByteArray path = "/pages/" + QByteArray::number(status) + ".html";
        const QByteArray text = "page of status " + QByteArray::number(status);
        host.setAnswer(path, ScriptedAnswer::bytes("<p>" + text + "</p>", "text/html", status));
        Events events;
        events.watch(&view);
        view.loadRequest(QUrl(host.url(QString::fromLatin1(path))));
        ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 2; })) << status;
        EXPECT_EQ(events.list.last(), "finish " + QString::fromLatin1(path));
        // Exact equality: the body is all that is shown, whatever the status.
        EXPECT_EQ(view.toPlainText(), QString::fromLatin1(text));
        // Events dies at the end of each iteration and its lambdas capture it, so they are
        // disconnected before the next load could call them.
        QObject::disconnect(&view, nullptr, nullptr, nullptr);
    }
}

// The application server's token goes neither to the page host nor to a site a page links to, and
// nothing is added to a page's address.
TEST(WebView, PagesCarryNoCredentials)
{
    testsupport::ScriptedServer host;
    testsupport::ScriptedServer elsewhere;
    elsewhere.setDefaultAnswer(ScriptedAnswer::bytes("<p>另一个站点</p>", "text/html"));
    host.setAnswer("/pages/links.html",
                   ScriptedAnswer::bytes("<a href=\"next.html?a=1\">next</a><a href=\"" +
                                             elsewhere.url(QStringLiteral("/other.html")).toUtf8() + "\">out</a>",
                                         "text/html"));
    host.setAnswer("/pages/next.html", ScriptedAnswer::bytes("<p>第二页</p>", "text/html"));
    // Sets the token on the shared client used for app server calls; pages must not pick it up.
    platform::HttpClient::shared().setHeader("X-Token", "code=13800138000;timestamp=t;token=secret;signature=s");

    WebView view;
    Events events;
    events.watch(&view);
    view.loadRequest(QUrl(host.url(QStringLiteral("/pages/links.html"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 2; }));
    emit view.anchorClicked(QUrl(QStringLiteral("next.html?a=1")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 4; }));
    emit view.anchorClicked(QUrl(elsewhere.url(QStringLiteral("/other.html"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.list.size() == 6; }));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("另一个站点")));

    auto requests = host.requests();
    const auto more = elsewhere.requests();
    requests.insert(requests.end(), more.begin(), more.end());
    // Three requests, the host's two first: links.html, next.html with a=1, then other.html on the
    // second server.
    ASSERT_EQ(requests.size(), 3u);
    // Only the link's own query appears; nothing is appended to any address.
    const QByteArray queries[] = {"", "a=1", ""};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].query, queries[i]) << requests[i].path.constData();
        for (const auto& [name, value] : requests[i].headers) {
            EXPECT_FALSE(value.contains("secret")) << name.constData();
            // Header names are compared in lower case, as HTTP header names ignore case.
            EXPECT_NE(name.toLower(), "x-token");
        }
    }
    // The application server's calls keep their header.
    EXPECT_FALSE(platform::HttpClient::shared().header("X-Token").isEmpty());
}

TEST(WebView, AStoppedOrDestroyedLoadReportsNothing)
{
    testsupport::ScriptedServer host;
    // The answer comes late, and the 500 spins below outlast that delay, so both stop and
    // destruction happen before it arrives.
    host.setDefaultAnswer(ScriptedAnswer::bytes("<p>slow</p>", "text/html").late(300));
    const QUrl slow(host.url(QStringLiteral("/pages/slow.html")));
    Events events;
    auto view = std::make_unique<WebView>();
    events.watch(view.get());
    view->loadRequest(slow);
    view->stopLoading();
    EXPECT_FALSE(view->isLoading());
    testsupport::spin(500);
    // Only the start was reported: no finish or fail after stopLoading, and no text was shown.
    EXPECT_EQ(events.list, QStringList{"start /pages/slow.html"});
    EXPECT_EQ(view->toPlainText(), QString());

    view->loadRequest(slow);
    // Waits until the second request reaches the server, so the view is destroyed in the middle of
    // the load.
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.requestCount() == 2; }));
    view.reset();
    testsupport::spin(500);
    // The second start is the last event; deleting the view mid-load reports nothing more.
    EXPECT_EQ(events.list, (QStringList{"start /pages/slow.html", "start /pages/slow.html"}));
}
