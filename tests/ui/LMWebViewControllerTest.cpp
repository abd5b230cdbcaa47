/*
 * Drives LMWebViewController against a scripted local server and checks what a maintainer could
 * break. Each opening sends exactly one GET for the whole address, and the bar shows the opener's
 * title rather than the page's. A return from a screen above does not reload. A hang-up, an error
 * page, leaving mid-load and an unparsable address each end with the network indicator off. The
 * fixture points the shared web host at the server before any screen is built, and open() then
 * joins that host with a page name the way real openers do.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "UiFixture.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationItem.h"
#include "platform/Toast.h"
#include "platform/WebView.h"
#include "services/LMTool.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "ui/LMWebViewController.h"

using platform::Application;
using testsupport::ScriptedAnswer;

namespace {

// The opener of the pages (with its own title in the bar) on a web-page host served by a scripted server.
class WebPageTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The served page carries its own different title, so the title checks show that the
        // opener's title wins.
        host.setAnswer("/pages/value.html",
                       ScriptedAnswer::bytes(QByteArray("<html><head><title>页面自己的标题</title></head>"
                                                        "<body><p>增值服务内容</p></body></html>"),
                                             "text/html; charset=utf-8"));
        // Every path without its own answer gets a 404 with a body, which is what the error-page
        // test loads.
        host.setDefaultAnswer(ScriptedAnswer::bytes("<p>no such page</p>", "text/html", 404));
        // Must come before any screen is built, because open() reads this host to form each
        // address.
        platform::Config::shared().setWebHost(host.url(QStringLiteral("/pages/")));
        // Cleared so an indicator left on by an earlier test cannot satisfy or spoil the
        // indicatorOn checks.
        Application::shared().setNetworkActivityIndicatorVisible(false);
        opener = new TitledScreen(QStringLiteral("菜单"));
        nav = showStack(opener);
    }

    // Opens a page the way openers do: whole address, title, enterViewAction.
    LMWebViewController* open(const QString& page, const QString& title)
    {
        // For example, a host of host.url("/pages/") plus "value.html" gives the request path
        // /pages/value.html seen by the server.
        auto* screen = LMWebViewController::initWithAddress(platform::Config::shared().webHost() + page);
        screen->setWebtitle(title);
        opener->enterViewAction(screen);
        return screen;
    }

    // Counts by exact path instead of requestCount, so a wait can target one page's loads.
    int requestsFor(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : host.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    static bool indicatorOn() { return Application::shared().isNetworkActivityIndicatorVisible(); }

    testsupport::ScriptedServer host;
    TitledScreen* opener = nullptr;
    platform::NavigationController* nav = nullptr;
};

} // namespace

TEST_F(WebPageTest, LoadsItsPageOnceUnderTheOpenersTitle)
{
    LMWebViewController* screen = open(QStringLiteral("value.html"), QStringLiteral("增值服务"));
    ASSERT_EQ(nav->topViewController(), screen);
    // Checked straight after the push, so the indicator must already be on before any answer
    // arrives.
    EXPECT_TRUE(indicatorOn());
    // The indicator going off is the sign that loading ended, so the page text is read only after
    // this wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicatorOn(); }));
    EXPECT_EQ(host.requestCount(), 1);
    EXPECT_EQ(host.lastRequest().method, "GET");
    EXPECT_EQ(host.lastRequest().path, "/pages/value.html");
    EXPECT_TRUE(screen->webView()->toPlainText().contains(QStringLiteral("增值服务内容")));

    // The opener's title in the styled bar with the back image, whatever the page calls itself.
    EXPECT_EQ(screen->title(), QStringLiteral("增值服务"));
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("增值服务"));
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->isToolbarHidden());
    EXPECT_EQ(nav->navigationBar()->barTintColor(),
              LMTool::sharedServer().colorWithHexString(QStringLiteral("2da6ec")));
    ASSERT_TRUE(screen->navigationItem()->hasLeftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem().image.isNull());
    // The page is the whole screen, on the grey background.
    EXPECT_EQ(screen->webView()->geometry(), screen->rect());
    EXPECT_EQ(backgroundOf(screen), QColor(0xec, 0xec, 0xec));
    testsupport::Screenshots::save(&window, QStringLiteral("web_page"));

    // Coming back from a screen above does not reload.
    screen->enterViewAction(new TitledScreen(QStringLiteral("上面")));
    nav->popViewController(false);
    ASSERT_EQ(nav->topViewController(), screen);
    // Gives the event loop time so that a reload, if one happened, would already have reached the
    // server before counting.
    testsupport::spin(50);
    EXPECT_EQ(host.requestCount(), 1);

    // The back item closes the screen.
    QPointer<LMWebViewController> gone(screen);
    QTest::mouseClick(nav->navigationBar()->leftButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), opener);
    // The closed screen goes away later, not inside the click, so the test waits for the pointer
    // to clear.
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone.isNull(); }));
}

TEST_F(WebPageTest, EachOpeningLoadsThePageAfresh)
{
    LMWebViewController* first = open(QStringLiteral("value.html"), QStringLiteral("增值服务"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsFor("/pages/value.html") == 1 && !indicatorOn(); }));
    // Closes the first screen before the second opening, so the second request comes from a new
    // instance.
    first->returnBtnAction();
    LMWebViewController* second = open(QStringLiteral("value.html"), QStringLiteral("增值服务"));
    EXPECT_NE(first, second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsFor("/pages/value.html") == 2 && !indicatorOn(); }));
    EXPECT_TRUE(second->webView()->toPlainText().contains(QStringLiteral("增值服务内容")));
}

TEST_F(WebPageTest, AFailedLoadShowsNothingAndTurnsTheIndicatorOff)
{
    // The host hangs up without a byte of answer.
    host.setAnswer("/pages/closed.html", ScriptedAnswer::close());
    LMWebViewController* screen = open(QStringLiteral("closed.html"), QStringLiteral("退费提现"));
    EXPECT_TRUE(indicatorOn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicatorOn(); }));
    // Even after a hang-up, the view must not be left in its loading state.
    EXPECT_FALSE(screen->webView()->isLoading());
    EXPECT_TRUE(screen->webView()->toPlainText().isEmpty());
    // A failed load raises no toast, and the screen stays on top under its title.
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("退费提现"));
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(WebPageTest, AnErrorPageOfTheHostIsShownLikeAnyPage)
{
    LMWebViewController* screen = open(QStringLiteral("missing.html"), QStringLiteral("发票申领"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !indicatorOn(); }));
    EXPECT_TRUE(screen->webView()->toPlainText().contains(QStringLiteral("no such page")));
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("发票申领"));
}

TEST_F(WebPageTest, LeavingWhileThePageLoadsTurnsTheIndicatorOffAtOnce)
{
    host.setAnswer("/pages/question.html", ScriptedAnswer::never());
    LMWebViewController* screen = open(QStringLiteral("question.html"), QStringLiteral("问卷调查"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsFor("/pages/question.html") == 1; }));
    EXPECT_TRUE(indicatorOn());
    QPointer<LMWebViewController> gone(screen);
    screen->returnBtnAction();
    // Checked at once after the back action, before the screen is deleted, while the server never
    // answers.
    EXPECT_FALSE(indicatorOn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.isNull(); }));
    EXPECT_FALSE(indicatorOn());
}

TEST_F(WebPageTest, AnAddressThatIsNoUrlLoadsNothing)
{
    // The unclosed bracket leaves no parsable host, so URL() is empty and nothing is requested.
    LMWebViewController* screen = LMWebViewController::initWithAddress(QStringLiteral("http://[not an address"));
    EXPECT_TRUE(screen->URL().isEmpty());
    screen->setWebtitle(QStringLiteral("用户协议"));
    opener->enterViewAction(screen);
    // A short spin lets any request that was wrongly made reach the server before the count is
    // read.
    testsupport::spin(50);
    EXPECT_EQ(host.requestCount(), 0);
    EXPECT_FALSE(indicatorOn());
    EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("用户协议"));

    // The survey address is taken whole, query and all.
    const QString survey =
        platform::Config::shared().webHost() + QStringLiteral("question.html?userCode=13800138000&token=ab%2Bc");
    // The unique_ptr owns this screen, because it is never pushed onto the stack.
    const std::unique_ptr<LMWebViewController> unopened(LMWebViewController::initWithAddress(survey));
    // A fully encoded string must equal the input exactly, so the query survives whole and %2B is
    // neither decoded nor re-encoded.
    EXPECT_EQ(unopened->URL().toString(QUrl::FullyEncoded), survey);
}
