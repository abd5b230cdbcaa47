#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationItem.h"
#include "platform/Window.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using platform::NavigationController;
using platform::ViewController;

namespace {

class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Animation::setEnabled(false); }

    // A shown window whose root is a navigation controller holding the given screens; log cleared.
    NavigationController* showStack(const QList<ViewController*>& screens)
    {
        auto* nav = new NavigationController;
        nav->setViewControllers(screens);
        window.setRootViewController(nav);
        window.show();
        log.clear();
        return nav;
    }

    RecordingScreen* screen(const QString& name) { return new RecordingScreen(name, &log); }

    QStringList log;
    platform::Window window;
};

} // namespace

TEST_F(NavigationTest, PushAndPopRunTheLifecycleInOrder)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* b = screen(QStringLiteral("B"));

    nav->pushViewController(b, true);
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    EXPECT_TRUE(b->hadNavigationControllerAtLoad);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    testsupport::Screenshots::save(&window, QStringLiteral("platform_push"));

    log.clear();
    QPointer<ViewController> popped = b;
    EXPECT_EQ(nav->popViewController(true), b);
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear A.didAppear");
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(nav->viewControllers(), QList<ViewController*>{a});
    // The popped screen goes once the event loop runs; a guarded reference sees it go.
    EXPECT_TRUE(testsupport::waitUntil([&] { return popped.isNull(); }));

    // The root stays: popping it does nothing.
    log.clear();
    EXPECT_EQ(nav->popViewController(true), nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(NavigationTest, SetViewControllersLoadsOnlyTheTopAndTheRestLazily)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* b = screen(QStringLiteral("B"));
    auto* c = screen(QStringLiteral("C"));

    nav->setViewControllers({a, b, c});
    EXPECT_EQ(joined(log), "C.load A.willDisappear C.willAppear A.didDisappear C.didAppear");
    EXPECT_EQ(b->loads, 0);
    EXPECT_EQ(b->navigationController(), nav);

    log.clear();
    nav->popViewController(false);
    EXPECT_EQ(joined(log), "B.load C.willDisappear B.willAppear C.didDisappear B.didAppear");
    EXPECT_TRUE(b->hadNavigationControllerAtLoad);

    // Replacing the stack with screens already in it reads as going back; the ones dropped go.
    QPointer<ViewController> gone = b;
    log.clear();
    nav->setViewControllers({a});
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear A.didAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone.isNull(); }));
}

TEST_F(NavigationTest, PopToRootAndPopToReleaseEveryScreenAbove)
{
    auto* a = screen(QStringLiteral("A"));
    auto* b = screen(QStringLiteral("B"));
    auto* c = screen(QStringLiteral("C"));
    auto* d = screen(QStringLiteral("D"));
    auto* nav = showStack({a, b, c, d});
    QPointer<ViewController> cGuard = c, dGuard = d;

    EXPECT_EQ(nav->popToViewController(b, false), (QList<ViewController*>{c, d}));
    EXPECT_EQ(joined(log), "B.load D.willDisappear B.willAppear D.didDisappear B.didAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return cGuard.isNull() && dGuard.isNull(); }));

    // Unknown or top screens: nothing happens.
    log.clear();
    EXPECT_TRUE(nav->popToViewController(b, false).isEmpty());
    EXPECT_TRUE(nav->popToViewController(c, false).isEmpty());
    EXPECT_TRUE(log.isEmpty());

    QPointer<ViewController> bGuard = b;
    EXPECT_EQ(nav->popToRootViewController(false), QList<ViewController*>{b});
    EXPECT_EQ(joined(log), "A.load B.willDisappear A.willAppear B.didDisappear A.didAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return bGuard.isNull(); }));
    EXPECT_TRUE(nav->popToRootViewController(false).isEmpty());
}

TEST_F(NavigationTest, AnimatedPushEndsAfterTheSlideAndANewChangeCompletesTheRunningOne)
{
    platform::Animation::setEnabled(true);
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* b = screen(QStringLiteral("B"));
    auto* c = screen(QStringLiteral("C"));

    nav->pushViewController(b, true);
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.size() == 5; }));
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    EXPECT_EQ(b->pos(), QPoint(0, 0));

    // A second push while the first still slides: the first ends before the second starts.
    log.clear();
    nav->popViewController(true);
    nav->pushViewController(c, true);
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear A.didAppear "
                           "C.load A.willDisappear C.willAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("C.didAppear")); }));
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{a, c}));
}

TEST_F(NavigationTest, AnOwnedScreenOutlivesItsPopAndGoesWithItsOwner)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* owner = new QObject;
    QPointer<ViewController> kept = screen(QStringLiteral("K"));
    kept->setOwner(owner);

    nav->pushViewController(kept, false);
    nav->popViewController(false);
    testsupport::spin(50);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->navigationController(), nullptr);

    // Opened again, it keeps its loaded view.
    log.clear();
    nav->pushViewController(kept, false);
    EXPECT_EQ(joined(log), "A.willDisappear K.willAppear A.didDisappear K.didAppear");

    // The stack goes (a new root): the kept screen survives it, then dies with its owner.
    window.setRootViewController(new NavigationController(screen(QStringLiteral("N"))));
    testsupport::spin(50);
    ASSERT_FALSE(kept.isNull());
    delete owner;
    EXPECT_TRUE(testsupport::waitUntil([&] { return kept.isNull(); }));
}

TEST_F(NavigationTest, AScreenAlreadyShownCannotBePushedAgain)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* b = screen(QStringLiteral("B"));
    nav->pushViewController(b, false);
    log.clear();
    nav->pushViewController(b, false);
    nav->pushViewController(a, false);
    nav->pushViewController(nav, false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{a, b}));
}

TEST_F(NavigationTest, BarShowsTheTopTitleABackButtonOrTheLeftItem)
{
    auto* a = screen(QStringLiteral("首页"));
    auto* nav = showStack({a});
    auto* bar = nav->navigationBar();
    EXPECT_EQ(bar->titleText(), QStringLiteral("首页"));
    EXPECT_FALSE(bar->backButton()->isVisible());

    auto* b = screen(QStringLiteral("B"));
    nav->pushViewController(b, false);
    EXPECT_EQ(bar->titleText(), QStringLiteral("B"));
    ASSERT_TRUE(bar->backButton()->isVisible());
    EXPECT_TRUE(bar->backButton()->text().contains(QStringLiteral("首页")));
    b->setTitle(QStringLiteral("钱包"));
    EXPECT_EQ(bar->titleText(), QStringLiteral("钱包"));

    // The platform back button pops.
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    EXPECT_EQ(nav->topViewController(), a);

    // A left item takes the back button's place and runs its own action.
    auto* c = screen(QStringLiteral("C"));
    int taps = 0;
    QPixmap arrow(22, 22);
    arrow.fill(Qt::black);
    c->navigationItem()->setLeftBarButtonItem({arrow, {}, [&] { ++taps; }});
    nav->pushViewController(c, false);
    EXPECT_FALSE(bar->backButton()->isVisible());
    ASSERT_TRUE(bar->leftButton()->isVisible());
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(nav->topViewController(), c);

    // Removing the left item brings the back button back.
    c->navigationItem()->removeLeftBarButtonItem();
    EXPECT_FALSE(bar->leftButton()->isVisible());
    EXPECT_TRUE(bar->backButton()->isVisible());
}

TEST_F(NavigationTest, BarStyleReachesTheTitleAndTheItemImageTakesTheTint)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* bar = nav->navigationBar();
    QFont font;
    font.setPixelSize(20);
    bar->setTitleTextAttributes({QColor(Qt::white), font});
    bar->setBarTintColor(QColor(0x2d, 0xa6, 0xec));
    bar->setTintColor(QColor(Qt::white));
    EXPECT_EQ(bar->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 20);

    QPixmap dark(10, 10);
    dark.fill(Qt::black);
    a->navigationItem()->setLeftBarButtonItem({dark, {}, {}});
    const QImage icon = bar->leftButton()->icon().pixmap(QSize(10, 10)).toImage();
    EXPECT_EQ(QColor(icon.pixel(5, 5)), QColor(Qt::white));
    // The bar's own colour fills it, under the status strip too.
    EXPECT_EQ(QColor(bar->grab().toImage().pixel(bar->width() / 2, 5)), QColor(0x2d, 0xa6, 0xec));
}

TEST_F(NavigationTest, BarAndToolbarFlagsSetTheScreenArea)
{
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    const int height = window.height();
    const int statusAndBar = platform::Application::statusBarFullHeight + platform::NavigationBar::barHeight;
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->isToolbarHidden());
    EXPECT_EQ(a->mapTo(&window, QPoint(0, 0)).y(), statusAndBar);
    EXPECT_EQ(a->height(), height - statusAndBar);

    nav->setToolbarHidden(false, true);
    EXPECT_TRUE(nav->toolbar()->isVisible());
    EXPECT_EQ(a->height(), height - statusAndBar - NavigationController::toolbarHeight);

    nav->setNavigationBarHidden(true, true);
    nav->setToolbarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(nav->navigationBar()->isVisible());
    EXPECT_EQ(a->mapTo(&window, QPoint(0, 0)).y(), 0);
    EXPECT_EQ(a->height(), height);

    // Without the status bar the platform bar sits at the very top.
    nav->setNavigationBarHidden(false, false);
    platform::Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(a->mapTo(&window, QPoint(0, 0)).y(), platform::NavigationBar::barHeight);
    platform::Application::shared().setStatusBarHidden(false);
}

TEST_F(NavigationTest, AnimatedBarHideEndsHidden)
{
    platform::Animation::setEnabled(true);
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !nav->navigationBar()->isVisible(); }));
    EXPECT_EQ(a->mapTo(&window, QPoint(0, 0)).y(), 0);
}

namespace {

// A screen with one button that counts its taps.
struct TappableScreen
{
    TappableScreen(RecordingScreen* screen)
        : screen(screen)
        , button(new QPushButton(QStringLiteral("提交"), screen))
    {
        button->setGeometry(20, 100, 120, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++taps; });
    }
    // Each tap reaches the button while it lives; a popped screen may already be gone.
    void tap()
    {
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    RecordingScreen* screen;
    QPointer<QPushButton> button;
    int taps = 0;
};

} // namespace

// While a slide runs, the screen going out of view takes no tap: its action does not run a second time.
TEST_F(NavigationTest, AScreenSlidingOutOfViewTakesNoInput)
{
    platform::Animation::setEnabled(true);
    TappableScreen a(screen(QStringLiteral("A")));
    auto* nav = showStack({a.screen});
    TappableScreen b(screen(QStringLiteral("B")));
    QPointer<QLineEdit> field = new QLineEdit(b.screen);

    // Covered by a push.
    nav->pushViewController(b.screen, true);
    a.tap();
    EXPECT_EQ(a.taps, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("B.didAppear")); }));
    ASSERT_TRUE(testsupport::screensSettled()); // the hand pauses after its tap was held back
    b.tap();
    QTest::keyClicks(field, QStringLiteral("12"));
    EXPECT_EQ(b.taps, 1);
    EXPECT_EQ(field->text(), QStringLiteral("12"));

    // Popped: neither a tap nor a key reaches it while it slides out.
    nav->popViewController(true);
    b.tap();
    if (field)
        QTest::keyClicks(field, QStringLiteral("34"));
    EXPECT_EQ(b.taps, 1);
    EXPECT_TRUE(!field || field->text() == QStringLiteral("12"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("A.didAppear")); }));
    ASSERT_TRUE(testsupport::screensSettled());
    a.tap();
    EXPECT_EQ(a.taps, 1);
}

// A kept screen tapped open again while it still slides out comes back: the push ends the running slide
// first, as a pop does.
TEST_F(NavigationTest, AKeptScreenReopensWhileItSlidesOut)
{
    platform::Animation::setEnabled(true);
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    QObject owner;
    QPointer<ViewController> kept = screen(QStringLiteral("K"));
    kept->setOwner(&owner);

    nav->pushViewController(kept, true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept->appearance() == ViewController::Appearance::Appeared; }));
    nav->popViewController(true);
    nav->pushViewController(kept, true);
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{a, kept.data()}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept->appearance() == ViewController::Appearance::Appeared; }));
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->pos(), QPoint(0, 0));
    EXPECT_EQ(kept->navigationController(), nav);
}

// A popped screen leaves at once: what slides out is its picture, so nothing bound to the screen (a timer,
// a connection, an answer) runs on it after the user has left it.
TEST_F(NavigationTest, APoppedScreenLeavesAtOnceAndItsPictureSlidesOut)
{
    platform::Animation::setEnabled(true);
    auto* a = screen(QStringLiteral("A"));
    auto* nav = showStack({a});
    auto* b = screen(QStringLiteral("B"));
    nav->pushViewController(b, true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("B.didAppear")); }));
    log.clear();

    QPointer<ViewController> popped = b;
    QObject emitter;
    int ran = 0;
    QObject::connect(&emitter, &QObject::objectNameChanged, b, [&] { ++ran; });
    QTimer::singleShot(100, b, [&] { ++ran; });
    EXPECT_EQ(nav->popViewController(true), b);
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear");
    EXPECT_TRUE(b->isHidden());
    // The slide runs over a picture of the screen that left.
    EXPECT_EQ(a->appearance(), ViewController::Appearance::Appearing);
    auto* content = nav->findChild<QWidget*>(QStringLiteral("navigationContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->findChild<QLabel*>(QStringLiteral("leavingScreen")), nullptr);
    testsupport::turnEventLoop();
    EXPECT_TRUE(popped.isNull());
    emitter.setObjectName(QStringLiteral("answer"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("A.didAppear")); }));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("leavingScreen")), nullptr);
    EXPECT_EQ(a->pos(), QPoint(0, 0));
}
