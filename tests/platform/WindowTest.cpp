#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "RecordingScreen.h"
#include "platform/ActivityIndicatorView.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/StatusBar.h"
#include "platform/Window.h"
#include "support/Wait.h"

using platform::Window;

TEST(Window, SizeFollowsTheConfiguredScreenClass)
{
    const struct
    {
        const char* setting;
        QSize size;
    } rows[] = {
        {"", QSize(320, 568)},        {"375x667", QSize(375, 667)}, {"414x736", QSize(414, 736)},
        {"320x480", QSize(320, 480)}, {"bogus", QSize(320, 568)},
    };
    for (const auto& row : rows) {
        qputenv("CHENGLAN_SCREEN", row.setting);
        platform::Config::shared().reload();
        Window window;
        EXPECT_EQ(window.size(), row.size) << row.setting;
        EXPECT_EQ(window.statusBar()->width(), row.size.width()) << row.setting;
    }
    qunsetenv("CHENGLAN_SCREEN");
    platform::Config::shared().reload();
}

TEST(Window, KeyWindowIsTheFirstUntilAnotherIsMadeKey)
{
    EXPECT_EQ(Window::keyWindow(), nullptr);
    {
        Window first;
        EXPECT_EQ(Window::keyWindow(), &first);
        Window second;
        EXPECT_EQ(Window::keyWindow(), &first);
        EXPECT_EQ(Window::windows(), (QList<Window*>{&first, &second}));
        second.makeKeyAndVisible();
        EXPECT_EQ(Window::keyWindow(), &second);
        EXPECT_TRUE(second.isVisible());
    }
    EXPECT_EQ(Window::keyWindow(), nullptr);
    EXPECT_TRUE(Window::windows().isEmpty());
}

TEST(Window, RootAppearsWhenTheWindowShowsAndTheOldRootGoes)
{
    platform::Animation::setEnabled(false);
    QStringList log;
    Window window;
    QPointer<RecordingScreen> a = new RecordingScreen(QStringLiteral("A"), &log);
    window.setRootViewController(a);
    EXPECT_EQ(joined(log), "A.load");
    window.makeKeyAndVisible();
    EXPECT_EQ(joined(log), "A.load A.willAppear A.didAppear");
    EXPECT_EQ(a->geometry(), window.rect());

    log.clear();
    auto* b = new RecordingScreen(QStringLiteral("B"), &log);
    window.setRootViewController(b);
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    EXPECT_EQ(window.rootViewController(), b);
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
    EXPECT_EQ(window.childAt(10, 10), toast);
    EXPECT_EQ(window.childAt(200, 300), window.rootViewController());
}
