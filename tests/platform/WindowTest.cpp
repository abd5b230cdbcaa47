/*
 * Checks the top-level Window in several ways. Its size comes from the CHENGLAN_SCREEN setting
 * read through Config. The tests also cover which window is key, how a root screen is loaded,
 * shown and replaced, and the status strip's time, network indicator and hiding. Config,
 * Application and Clock are shared singletons, so a test that changes the screen setting or status
 * style puts back the default at its end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "RecordingScreen.h"
#include "platform/ActivityIndicatorView.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/StatusBar.h"
#include "platform/Window.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using platform::Window;

TEST(Window, SizeFollowsTheConfiguredScreenClass)
{
    // Each row holds the raw setting, the size the window must take and whether Config reports a
    // problem. Refused text falls back to 320x568, like an empty setting. It may be malformed
    // (bogus), well-formed but unlisted (400x800) or have an extra part (320x568x2). Surrounding
    // spaces are trimmed.
    const struct
    {
        const char* setting;
        QSize size;
        bool refused;
    } rows[] = {
        {"", QSize(320, 568), false},          {"375x667", QSize(375, 667), false}, {"414x736", QSize(414, 736), false},
        {" 320x480 ", QSize(320, 480), false}, {"bogus", QSize(320, 568), true},    {"400x800", QSize(320, 568), true},
        {"320x568x2", QSize(320, 568), true},
    };
    for (const auto& row : rows) {
        qputenv("CHENGLAN_SCREEN", row.setting);
        // The setting takes effect only on reload, so the reload must come before the Window is
        // built.
        platform::Config::shared().reload();
        Window window;
        EXPECT_EQ(window.size(), row.size) << row.setting;
        EXPECT_EQ(window.statusBar()->width(), row.size.width()) << row.setting;
        const QString problem = platform::Config::shared().screenProblem();
        EXPECT_EQ(!problem.isEmpty(), row.refused) << row.setting;
        if (row.refused) {
            EXPECT_TRUE(problem.contains(QString::fromLatin1(row.setting))) << problem.toStdString();
            // The problem text names the rejected setting and lists the accepted sizes in this
            // order.
            EXPECT_TRUE(problem.contains(QStringLiteral("320x568, 375x667, 414x736, 320x480")))
                << problem.toStdString();
        }
    }
    qunsetenv("CHENGLAN_SCREEN");
    platform::Config::shared().reload();
}

// White time on a white screen, black time on a black one: a halo of the other colour keeps it legible.
TEST(Window, StatusStripTimeIsLegibleOnLightAndDarkScreens)
{
    // A fixed clock keeps the drawn time, and so the screenshot, the same on every run.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(8, 8)));
    auto& app = platform::Application::shared();
    for (const auto style :
         {platform::Application::StatusBarStyle::LightContent, platform::Application::StatusBarStyle::Default}) {
        const bool lightInk = style == platform::Application::StatusBarStyle::LightContent;
        app.setStatusBarStyle(style, false);
        Window window;
        QStringList log;
        auto* screen = new RecordingScreen(QStringLiteral("A"), &log);
        QPalette palette = screen->palette();
        // LightContent draws white ink, so the background is made white to match it; Default ink
        // is drawn over black.
        palette.setColor(QPalette::Window, lightInk ? Qt::white : Qt::black);
        screen->setPalette(palette);
        screen->setAutoFillBackground(true);
        window.setRootViewController(screen);
        window.show();
        const QImage strip = window.grab(window.statusBar()->geometry()).toImage();
        int contrasting = 0;
        for (int y = 0; y < strip.height(); ++y) {
            for (int x = 0; x < strip.width(); ++x) {
                const int gray = qGray(strip.pixel(x, y));
                // Counts pixels of the opposite tone to the background within the strip; more than
                // 20 are needed for the test to pass.
                contrasting += lightInk ? gray < 128 : gray > 128;
            }
        }
        EXPECT_GT(contrasting, 20) << (lightInk ? "white ink on white" : "black ink on black");
        if (lightInk)
            testsupport::Screenshots::save(&window, QStringLiteral("window_status_time_on_white"));
    }
    app.setStatusBarStyle(platform::Application::StatusBarStyle::Default, false);
}

TEST(Window, KeyWindowIsTheFirstUntilAnotherIsMadeKey)
{
    EXPECT_EQ(Window::keyWindow(), nullptr);
    {
        Window first;
        // The first window constructed becomes key by itself; a later one takes over only through
        // makeKeyAndVisible.
        EXPECT_EQ(Window::keyWindow(), &first);
        Window second;
        EXPECT_EQ(Window::keyWindow(), &first);
        EXPECT_EQ(Window::windows(), (QList<Window*>{&first, &second}));
        second.makeKeyAndVisible();
        EXPECT_EQ(Window::keyWindow(), &second);
        EXPECT_TRUE(second.isVisible());
    }
    // Destroying the windows removes them from the list and leaves no key window.
    EXPECT_EQ(Window::keyWindow(), nullptr);
    EXPECT_TRUE(Window::windows().isEmpty());
}

TEST(Window, RootAppearsWhenTheWindowShowsAndTheOldRootGoes)
{
    // With animation off, the whole transition runs inside setRootViewController, so the log can
    // be checked right after each call.
    platform::Animation::setEnabled(false);
    QStringList log;
    Window window;
    QPointer<RecordingScreen> a = new RecordingScreen(QStringLiteral("A"), &log);
    window.setRootViewController(a);
    // Setting the root only loads it; the appear events wait until the window is shown.
    EXPECT_EQ(joined(log), "A.load");
    window.makeKeyAndVisible();
    EXPECT_EQ(joined(log), "A.load A.willAppear A.didAppear");
    EXPECT_EQ(a->geometry(), window.rect());

    log.clear();
    auto* b = new RecordingScreen(QStringLiteral("B"), &log);
    window.setRootViewController(b);
    // The new root loads first, then both will-events run, old before new, then both did-events in
    // the same order.
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    EXPECT_EQ(window.rootViewController(), b);
    // The old root is deleted later rather than at once, so the test waits for the QPointer to
    // clear.
    EXPECT_TRUE(testsupport::waitUntil([&] { return a.isNull(); }));
}

TEST(Window, StatusStripShowsTheNetworkActivityAndHidesOnRequest)
{
    Window window;
    window.show();
    auto& app = platform::Application::shared();
    auto* indicator = window.statusBar()->networkActivityIndicator();
    EXPECT_FALSE(indicator->isAnimating());
    app.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isVisible());
    app.setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_FALSE(indicator->isVisible());

    // The strip reports a height of 20 while shown and 0 once hidden.
    EXPECT_EQ(app.statusBarHeight(), 20);
    app.setStatusBarHidden(true);
    EXPECT_EQ(app.statusBarHeight(), 0);
    EXPECT_FALSE(window.statusBar()->isVisible());
    app.setStatusBarHidden(false);
    EXPECT_TRUE(window.statusBar()->isVisible());
}

TEST(Window, OverlayChildrenLieAboveTheScreensAndTheStatusStrip)
{
    QStringList log;
    Window window;
    window.setRootViewController(new RecordingScreen(QStringLiteral("A"), &log));
    window.show();
    // What a toast does: a label added on top of the key window.
    auto* toast = new QLabel(QStringLiteral("预买成功"), Window::keyWindow());
    toast->setGeometry(0, 0, 100, 30);
    toast->show();
    EXPECT_EQ(window.childAt(10, 10), toast);
    // A new root replaces only the screen beneath.
    window.setRootViewController(new RecordingScreen(QStringLiteral("B"), &log));
    // After a root change the toast still wins hit-testing at its spot, while lower down the new
    // root is found.
    EXPECT_EQ(window.childAt(10, 10), toast);
    EXPECT_EQ(window.childAt(200, 300), window.rootViewController());
}
