/*
 * These tests drive the process-wide Application singleton through launch, moves between
 * foreground and background, URL opening, the badge and local notifications. A recording delegate
 * turns each callback into a word, so a test checks order and count against one joined string. The
 * singleton outlives every test, so its state and delegate carry over from one test to the next.
 * Each test that installs a stack delegate clears it again before that delegate is destroyed.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/Application.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Window.h"

namespace {

// Each callback appends one word to calls. The launch word carries the option count, and the open
// word carries the URL and its sourceApplication, so the wiring shows in plain text.
class RecordingDelegate : public platform::ApplicationDelegate
{
public:
    QStringList calls;
    bool applicationDidFinishLaunching(const QVariantMap& options) override
    {
        calls << QStringLiteral("launch:%1").arg(options.size());
        return true;
    }
    void applicationWillResignActive() override { calls << QStringLiteral("resign"); }
    void applicationDidEnterBackground() override { calls << QStringLiteral("background"); }
    void applicationWillEnterForeground() override { calls << QStringLiteral("foreground"); }
    void applicationDidBecomeActive() override { calls << QStringLiteral("active"); }
    bool applicationOpenURL(const QUrl& url, const QVariantMap& options) override
    {
        // A missing sourceApplication option gives an empty tail after the last ':' rather than a
        // failure.
        calls << QStringLiteral("open:") + url.toString() + QLatin1Char(':') +
                     options.value(QStringLiteral("sourceApplication")).toString();
        return true;
    }
};

} // namespace

TEST(Application, LifecycleReachesTheDelegateInOrderAndOnlyOnChange)
{
    auto& app = platform::Application::shared();
    RecordingDelegate delegate;
    app.setDelegate(&delegate);
    EXPECT_TRUE(app.launch({{QStringLiteral("k"), 1}}));
    app.enterForeground(); // already active: nothing
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), platform::Application::State::Background);
    // A second enterBackground while already in the background must add nothing, which is why the
    // expected string holds a single "resign background".
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.applicationState(), platform::Application::State::Active);
    // Leaving the active state reports resign before background, and returning reports foreground
    // before active.
    EXPECT_EQ(delegate.calls.join(QLatin1Char(' ')), QStringLiteral("launch:1 resign background foreground active"));

    const QUrl url(QStringLiteral("wx0123://pay/?returnKey=&ret=0"));
    EXPECT_TRUE(app.openURL(url, {{QStringLiteral("sourceApplication"), QStringLiteral("chenglan.payapp")}}));
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("open:wx0123://pay/?returnKey=&ret=0:chenglan.payapp"));

    // With no delegate, openURL reports false while launch still reports true.
    app.setDelegate(nullptr);
    EXPECT_FALSE(app.openURL(url));
    EXPECT_TRUE(app.launch());
}

TEST(Application, BadgeAndLocalNotifications)
{
    auto& app = platform::Application::shared();
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    app.scheduleLocalNotification({{QStringLiteral("alertBody"), QStringLiteral("a")}});
    app.scheduleLocalNotification({{QStringLiteral("alertBody"), QStringLiteral("b")}});
    // Scheduled notifications accumulate, so two calls give two entries and
    // cancelAllLocalNotifications empties the list.
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 2);
    app.cancelAllLocalNotifications();
    EXPECT_TRUE(app.scheduledLocalNotifications().isEmpty());
}

TEST(Application, MinimisingTheWindowSendsTheAppToTheBackground)
{
    auto& app = platform::Application::shared();
    RecordingDelegate delegate;
    app.setDelegate(&delegate);
    platform::Window window;
    window.show();
    window.showMinimized();
    EXPECT_EQ(app.applicationState(), platform::Application::State::Background);
    window.showNormal();
    EXPECT_EQ(app.applicationState(), platform::Application::State::Active);
    // The expected calls begin with "resign", so the shared app must be active when the window is
    // minimised, and window state drives the same callbacks as direct calls.
    EXPECT_EQ(delegate.calls.join(QLatin1Char(' ')), QStringLiteral("resign background foreground active"));
    app.setDelegate(nullptr);
}
