// Clicks, keys and the wheel while screens move: during a slide of a screen, a sheet or an alert, and for
// as long as a slide after one that comes or goes at once, no screen takes them (neither the leaving one,
// the one under its picture, nor the arriving one); the first click after the move acts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

#include "RecordingScreen.h"
#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/InputGate.h"
#include "platform/PaymentSheet.h"
#include "platform/Window.h"
#include "support/Wait.h"

using platform::NavigationController;
using platform::ViewController;
using testsupport::waitUntil;

namespace {

// A screen that is one big button: any click on it counts.
class TapScreen : public RecordingScreen
{
public:
    TapScreen(const QString& name, QStringList* log, int* allTaps)
        : RecordingScreen(name, log)
        , button(new QPushButton(name, this))
    {
        QObject::connect(button, &QPushButton::clicked, [this, allTaps] {
            ++taps;
            ++*allTaps;
        });
    }
    QPushButton* button;
    int taps = 0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        RecordingScreen::resizeEvent(event);
        button->setGeometry(rect());
    }
};

class ScreenMovesInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Animation::setEnabled(true);
        a = new TapScreen(QStringLiteral("A"), &log, &taps);
        nav = new NavigationController(a);
        window.setRootViewController(nav);
        window.show();
        platform::PaymentSheet::setHostProvider([this] { return &window; });
    }
    void TearDown() override { platform::PaymentSheet::setHostProvider({}); }

    // A click at the window's centre, routed by the window to the widget under it as a real one is.
    void clickCentre()
    {
        const QPoint centre = window.rect().center();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centre);
    }
    // Taps of every screen shown so far, those gone included.
    int allTaps() const { return taps; }
    TapScreen* make(const QString& name)
    {
        auto* screen = new TapScreen(name, &log, &taps);
        screens.append(screen);
        return screen;
    }
    // As an eye waits: until nothing moves any more.
    [[nodiscard]] static bool settled()
    {
        return waitUntil([] { return !platform::InputGate::isHeld(); });
    }

    QStringList log;
    int taps = 0;
    platform::Window window;
    TapScreen* a = nullptr;
    NavigationController* nav = nullptr;
    QList<QPointer<TapScreen>> screens;
};

} // namespace

// Each move, started from a settled window: the clicks that follow at once reach nothing; once it settled
// the next click reaches the screen in front, once.
TEST_F(ScreenMovesInputTest, NoScreenTakesAClickWhileScreensMove)
{
    TapScreen* b = make(QStringLiteral("B"));
    TapScreen* c = make(QStringLiteral("C"));
    TapScreen* d = make(QStringLiteral("D"));
    d->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
    const struct
    {
        const char* move;
        std::function<void()> start;
        std::function<TapScreen*()> front; // where the first click after the move goes
    } rows[] = {
        {"push", [&] { nav->pushViewController(b, true); }, [&] { return b; }},
        {"pop", [&] { nav->popViewController(true); }, [&] { return a; }},
        {"full-screen present", [&] { a->presentViewController(c, true); }, [&] { return c; }},
        {"full-screen dismiss", [&] { c->dismissViewController(true); }, [&] { return a; }},
        {"alert shows at once", [&] { a->presentViewController(d, true); }, [&] { return d; }},
        {"alert goes at once", [&] { d->dismissViewController(true); }, [&] { return a; }},
        {"payment sheet goes at once",
         [&] {
             ASSERT_TRUE(platform::PaymentSheet::present(QStringLiteral("支付宝"), QStringLiteral("充值"),
                                                         QStringLiteral("¥50.00"), {}));
             platform::PaymentSheet::current()->choose(platform::PaymentSheet::Choice::Cancel);
         },
         [&] { return a; }},
        {"push after a pop", [&] { nav->pushViewController(make(QStringLiteral("E")), true); },
         [&] { return screens.constLast().data(); }},
        {"new root at once",
         [&] {
             auto* root = make(QStringLiteral("R"));
             window.setRootViewController(new NavigationController(root));
         },
         [&] { return screens.constLast().data(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.move);
        ASSERT_TRUE(settled());
        const int before = allTaps();
        row.start();
        for (int click = 0; click < 3; ++click)
            clickCentre();
        EXPECT_EQ(allTaps(), before) << "a click reached a screen while it moved";
        ASSERT_TRUE(settled());
        TapScreen* front = row.front();
        ASSERT_NE(front, nullptr);
        const int frontBefore = front->taps;
        clickCentre();
        EXPECT_EQ(front->taps, frontBefore + 1) << "the first click after the move did not act";
        EXPECT_EQ(allTaps(), before + 1);
    }
}

// Keys and the wheel wait as clicks do; a release whose press went through passes, so that no button stays
// down, and a release whose press was held back does not click.
TEST_F(ScreenMovesInputTest, KeysWheelAndReleasesFollowTheGate)
{
    TapScreen* b = make(QStringLiteral("B"));
    b->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
    auto* field = new QLineEdit(b);
    field->setGeometry(0, 0, 100, 30);

    // A press on A, the alert shows at once, then the release: A's button comes up (and clicks, as a
    // release over a pressed button does); the key typed under the new alert waits.
    const QPoint centre = window.rect().center();
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(a->button->isDown());
    a->presentViewController(b, true);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(a->button->isDown());
    EXPECT_EQ(a->taps, 1);
    EXPECT_EQ(b->taps, 0);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12"));
    EXPECT_EQ(field->text(), QString());
    QWheelEvent wheel(QPointF(centre), window.mapToGlobal(QPointF(centre)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    int wheels = 0;
    struct WheelCounter : QObject
    {
        int* count;
        explicit WheelCounter(int* count)
            : count(count)
        {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *count += event->type() == QEvent::Wheel;
            return false;
        }
    } counter(&wheels);
    b->button->installEventFilter(&counter);
    QApplication::sendEvent(b->button, &wheel);
    EXPECT_EQ(wheels, 0);

    // A press held back while the alert is new, its release after the gate opened: no click.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(settled());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(b->taps, 0);
    EXPECT_FALSE(b->button->isDown());
    QApplication::sendEvent(b->button, &wheel);
    EXPECT_EQ(wheels, 1);
    clickCentre();
    EXPECT_EQ(b->taps, 1);
    QTest::keyClicks(field, QStringLiteral("34"));
    EXPECT_EQ(field->text(), QStringLiteral("34"));
}

// With animations off nothing moves: a click right after a push, a pop or an alert acts.
TEST_F(ScreenMovesInputTest, WithAnimationsOffEveryClickActs)
{
    platform::Animation::setEnabled(false);
    TapScreen* b = make(QStringLiteral("B"));
    nav->pushViewController(b, true);
    clickCentre();
    EXPECT_EQ(b->taps, 1);
    nav->popViewController(true);
    clickCentre();
    EXPECT_EQ(a->taps, 1);
    TapScreen* d = make(QStringLiteral("D"));
    d->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
    a->presentViewController(d, true);
    clickCentre();
    EXPECT_EQ(d->taps, 1);
    d->dismissViewController(true);
    clickCentre();
    EXPECT_EQ(a->taps, 2);
}
