// Clicks, the keys that act and the wheel while screens move: during a slide of a screen, a sheet or an alert,
// for as long as a slide after one that comes or goes at once, and for the rest of a burst that saw the move,
// no screen takes them (neither the leaving one, the one under its picture, nor the arriving one); the first
// click after a pause acts. Text typed meanwhile goes to the field in focus on the screen on top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <functional>

#include "RecordingScreen.h"
#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/InputGate.h"
#include "platform/MapView.h"
#include "platform/PaymentSheet.h"
#include "platform/Toast.h"
#include "platform/Window.h"
#include "support/Burst.h"
#include "support/DesktopKeys.h"
#include "support/DesktopMouse.h"
#include "support/Wait.h"

using platform::NavigationController;
using platform::ViewController;
using testsupport::DesktopMouse;
using testsupport::waitUntil;

namespace {

// Counts the events of one type that reach what it watches.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, int* count)
        : m_type(type)
        , m_count(count)
    {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        *m_count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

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

// A screen whose field takes the focus when it loads, as a form does before it slides in; Return in the field
// counts.
class FieldScreen : public RecordingScreen
{
public:
    FieldScreen(const QString& name, QStringList* log)
        : RecordingScreen(name, log)
        , field(new QLineEdit(this))
    {
        field->setGeometry(10, 10, 200, 30);
        QObject::connect(field, &QLineEdit::returnPressed, [this] { ++returns; });
    }
    QLineEdit* field;
    int returns = 0;

protected:
    void viewDidLoad() override
    {
        RecordingScreen::viewDidLoad();
        field->setFocus();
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

    // A click at the window's centre, or 15 px beside it, routed by the window to the widget under it as a
    // real one is, stamped with the time now: two at one spot close together make a double click.
    void clickCentre(int dx = 0, ulong at = DesktopMouse::now())
    {
        DesktopMouse::click(window.windowHandle(), window.rect().center() + QPoint(dx, 0), at + later);
    }
    // The next click comes a while after the last one, as a user's next try does: it makes no double click with
    // it.
    void nextTry() { later += 1000; }
    void typeAtWindow(const QString& text) { testsupport::typeAtWindow(window.windowHandle(), text); }
    void keyAtWindow(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }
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
    ulong later = 0;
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

// The wheel and the keys that act wait as clicks do, text does not; a release whose press went through
// passes, so that no button stays down, and a release whose press was held back does not click.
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
    // Text typed under the new alert reaches its field; a key that acts waits as a click does.
    field->setFocus();
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClicks(field, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(returns, 0);
    QWheelEvent wheel(QPointF(centre), window.mapToGlobal(QPointF(centre)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    int wheels = 0;
    EventCounter counter(QEvent::Wheel, &wheels);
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
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    EXPECT_EQ(returns, 1);
}

// With animations off nothing moves: a click right after a push, a pop or an alert acts. A double click acts
// twice on a screen that stays, but its second press never reaches a screen that was not there at its first.
TEST_F(ScreenMovesInputTest, WithAnimationsOffEveryClickActs)
{
    platform::Animation::setEnabled(false);
    // Clicks a user makes one by one, each a double-click interval after the last.
    ulong time = DesktopMouse::now();
    const auto clickApart = [&] {
        ASSERT_TRUE(settled());
        time += 1000;
        DesktopMouse::click(window.windowHandle(), window.rect().center(), time);
    };
    TapScreen* b = make(QStringLiteral("B"));
    nav->pushViewController(b, true);
    clickApart();
    EXPECT_EQ(b->taps, 1);
    nav->popViewController(true);
    clickApart();
    EXPECT_EQ(a->taps, 1);
    TapScreen* d = make(QStringLiteral("D"));
    d->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
    a->presentViewController(d, true);
    clickApart();
    EXPECT_EQ(d->taps, 1);
    d->dismissViewController(true);
    clickApart();
    EXPECT_EQ(a->taps, 2);

    // A double click (120 ms between its presses) on a button that stays: both presses act.
    const auto doubleClick = [&] {
        ASSERT_TRUE(settled());
        time += 1000;
        DesktopMouse::click(window.windowHandle(), window.rect().center(), time);
        DesktopMouse::click(window.windowHandle(), window.rect().center(), time + 120);
    };
    doubleClick();
    EXPECT_EQ(a->taps, 4);
    // Its first click opens a screen at once, or an alert: the second press reaches neither.
    const struct
    {
        const char* name;
        bool pushes;
        std::function<TapScreen*()> open;
    } opens[] = {
        {"push", true,
         [&] {
             TapScreen* pushed = make(QStringLiteral("P"));
             nav->pushViewController(pushed, true);
             return pushed;
         }},
        {"alert", false,
         [&] {
             TapScreen* alert = make(QStringLiteral("L"));
             alert->setModalPresentationStyle(ViewController::ModalPresentationStyle::OverFullScreen);
             a->presentViewController(alert, true);
             return alert;
         }},
    };
    for (const auto& row : opens) {
        SCOPED_TRACE(row.name);
        TapScreen* opened = nullptr;
        const QMetaObject::Connection action =
            QObject::connect(a->button, &QPushButton::clicked, [&] { opened = opened ? opened : row.open(); });
        const int before = a->taps;
        doubleClick();
        QObject::disconnect(action);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(a->taps, before + 1);
        EXPECT_EQ(opened->taps, 0) << "the double click acted on the screen its first click opened";
        EXPECT_FALSE(opened->button->isDown());
        clickApart();
        EXPECT_EQ(opened->taps, 1) << "the next click did not act";
        if (row.pushes)
            nav->popToRootViewController(false);
        else
            opened->dismissViewController(false);
    }
}

// However long a burst lasts, at one spot (where its presses pair into double clicks) or wandering 15 px, it
// acts once: once a screen moved during it (a push at once, a push when a late answer comes, an answer that
// changes the screen in place under a toast), none of its later clicks reaches a screen, even after the move
// ended. A single click 400 ms after the last one, on a screen at rest, acts.
TEST_F(ScreenMovesInputTest, ABurstActsOnceHoweverLong)
{
    const struct
    {
        const char* name;
        int clicks;
        int gapMs;
        int answerMs; // from the first click to the move; -1 for at once
        bool toast;   // the answer changes the screen in place, with a toast; it stays on top and takes clicks again
    } rows[] = {
        {"double click, push at once", 2, 30, -1, false},
        {"eight quick clicks, push at once", 8, 60, -1, false},
        {"slow burst outlasting the slide", 5, 300, -1, false},
        {"push on an answer during the burst", 6, 150, 200, false},
        {"push on an answer after the third click", 6, 250, 600, false},
        {"toast answers", 6, 200, 100, true},
        {"toast answers, slow burst", 4, 300, 50, true},
    };
    for (const bool wander : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(wander ? "wandering" : "at one spot");
            ASSERT_TRUE(settled());
            nextTry();
            TapScreen* pushed = nullptr;
            int acted = 0;
            bool busy = false;
            const auto answer = [&] {
                if (row.toast) {
                    platform::InputGate::holdFor(300); // rows left, as a payment's answer takes them
                    platform::Toast::showText(a, QStringLiteral("补交成功"), QRect(10, 10, 100, 30), QFont(), 1500);
                    busy = false;
                    return;
                }
                pushed = make(QStringLiteral("B"));
                nav->pushViewController(pushed, true);
            };
            const QMetaObject::Connection action = QObject::connect(a->button, &QPushButton::clicked, [&] {
                if (busy)
                    return; // its request is under way, as every screen that sends does
                busy = true;
                ++acted;
                if (row.answerMs < 0)
                    answer();
                else
                    QTimer::singleShot(row.answerMs, a, answer);
            });
            QElapsedTimer sinceLast;
            int click = 0;
            testsupport::burst(row.clicks, row.gapMs, [&](ulong at) {
                clickCentre(wander && ++click % 2 ? 15 : 0, at);
                sinceLast.start();
            });
            ASSERT_TRUE(waitUntil([&] { return (row.toast || pushed) && !platform::InputGate::isHeld(); }))
                << "the answer did not come";
            EXPECT_EQ(acted, 1) << "the burst acted again";
            EXPECT_EQ(pushed ? pushed->taps : 0, 0) << "a click of the burst reached the screen it opened";
            EXPECT_EQ(nav->viewControllers().size(), row.toast ? 1 : 2) << "another screen opened";

            // The guard: 400 ms after the last click, on the screen at rest, one click acts at once.
            ASSERT_TRUE(waitUntil([&] { return sinceLast.elapsed() >= 400; }));
            const int before = row.toast ? acted : pushed->taps;
            clickCentre();
            EXPECT_EQ(row.toast ? acted : pushed->taps, before + 1) << "a click after a pause did not act";
            QObject::disconnect(action);
            nav->popToRootViewController(false);
            ASSERT_TRUE(settled());
        }
}

// Text typed at once goes to the field in focus on the screen on top while it moves in (a pushed screen, an
// alert shown at once); a key that acts (Return) waits for the move as a click does, and no key reaches a
// screen that leaves.
TEST_F(ScreenMovesInputTest, TypedTextIsNeverDropped)
{
    auto* form = new FieldScreen(QStringLiteral("F"), &log);
    nav->pushViewController(form, true);
    typeAtWindow(QStringLiteral("100305"));
    keyAtWindow(Qt::Key_Return);
    ASSERT_TRUE(platform::InputGate::isHeld()) << "the slide ended before the keys: the row says nothing";
    EXPECT_EQ(form->field->text(), QStringLiteral("100305"));
    EXPECT_EQ(form->returns, 0) << "Return acted while the screen slid in";
    ASSERT_TRUE(settled());
    keyAtWindow(Qt::Key_Return);
    EXPECT_EQ(form->returns, 1);

    auto* alert = new platform::AlertController(QStringLiteral("支付密码"), QString());
    QLineEdit* secret = alert->addTextField();
    alert->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, {}});
    form->presentViewController(alert, true);
    typeAtWindow(QStringLiteral("135790"));
    ASSERT_TRUE(platform::InputGate::isHeld());
    EXPECT_EQ(secret->text(), QStringLiteral("135790"));
    EXPECT_EQ(form->field->text(), QStringLiteral("100305"));
    ASSERT_TRUE(settled());
    alert->dismissViewController(false);

    // Popped with its field in focus: the keys typed while it leaves reach neither it nor the screen under it.
    ASSERT_TRUE(settled());
    form->field->setFocus();
    nav->popViewController(true);
    typeAtWindow(QStringLiteral("77"));
    keyAtWindow(Qt::Key_Return);
    EXPECT_EQ(form->field->text(), QStringLiteral("100305"));
    EXPECT_EQ(form->returns, 1);
    EXPECT_EQ(allTaps(), 0);
}

// The helper's clicks pair as a desktop's do: two presses at one spot within the double-click interval make a
// double click (its second press comes as one), 15 px apart or an interval apart they make two clicks.
TEST_F(ScreenMovesInputTest, DesktopClicksPairIntoDoubleClicksAtOneSpot)
{
    int presses = 0;
    int doubles = 0;
    EventCounter pressCounter(QEvent::MouseButtonPress, &presses);
    EventCounter doubleCounter(QEvent::MouseButtonDblClick, &doubles);
    a->button->installEventFilter(&pressCounter);
    a->button->installEventFilter(&doubleCounter);
    const QPoint centre = window.rect().center();
    const struct
    {
        const char* name;
        QPoint second;
        int afterMs;
        int doubles;
    } rows[] = {
        {"one spot, 120 ms", centre, 120, 1},
        {"one spot, 300 ms", centre, 300, 1},
        {"15 px apart", centre + QPoint(15, 0), 120, 0},
        {"an interval apart", centre, 1000, 0},
    };
    ulong time = DesktopMouse::now();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        presses = doubles = 0;
        time += 5000;
        DesktopMouse::click(window.windowHandle(), centre, time);
        DesktopMouse::click(window.windowHandle(), row.second, time + ulong(row.afterMs));
        EXPECT_EQ(doubles, row.doubles);
        EXPECT_EQ(presses, 2 - row.doubles);
    }
}

// A toast over a screen that did not change (a refusal, a page that failed) is no move: the click that
// follows 100 ms later acts, and the wheel goes on to the list. The wheel is never a press: a burst that saw
// a move does not hold it once the screens are at rest.
TEST_F(ScreenMovesInputTest, AToastOverAnUnchangedScreenHoldsNothing)
{
    auto* list = new QScrollArea(a);
    list->setGeometry(0, 0, 200, 100);
    list->show();
    int wheels = 0;
    EventCounter counter(QEvent::Wheel, &wheels);
    list->viewport()->installEventFilter(&counter);
    const auto notch = [&] {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    };

    // A refusal shown by the click itself, then a click 100 ms later.
    const QMetaObject::Connection refuse = QObject::connect(a->button, &QPushButton::clicked, [&] {
        platform::Toast::showText(a, QStringLiteral("请先选择充值方式"), QRect(10, 10, 100, 30), QFont(), 1500);
    });
    ASSERT_TRUE(settled());
    clickCentre();
    EXPECT_EQ(a->taps, 1);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitUntil([&] { return since.elapsed() >= 100; }));
    clickCentre(15);
    EXPECT_EQ(a->taps, 2) << "the click after the refusal was dropped";
    QObject::disconnect(refuse);

    // A page that failed: its toast comes later, on its own; each notch that follows reaches the list.
    for (int page = 0; page < 3; ++page) {
        platform::Toast::showText(a, QStringLiteral("服务器连接错误"), QRect(10, 10, 100, 30), QFont(), 1500);
        const int before = wheels;
        notch();
        EXPECT_EQ(wheels, before + 1) << "a notch after the failed page's toast was lost";
    }

    // A burst whose first click pushed: once the slide is over, the wheel turns the screen in front, though
    // the burst's clicks are still held.
    TapScreen* b = make(QStringLiteral("B"));
    const QMetaObject::Connection push =
        QObject::connect(a->button, &QPushButton::clicked, [&] { nav->pushViewController(b, true); });
    clickCentre(15);
    QObject::disconnect(push);
    since.start();
    ASSERT_TRUE(waitUntil([&] { return since.elapsed() >= 150; }));
    clickCentre(15);
    ASSERT_TRUE(waitUntil([&] { return b->appearance() == ViewController::Appearance::Appeared; }));
    list = new QScrollArea(b);
    list->setGeometry(0, 0, 200, 100);
    list->show();
    list->viewport()->installEventFilter(&counter);
    ASSERT_TRUE(platform::InputGate::isHeld()) << "the burst ended before the notch: the row says nothing";
    const int before = wheels;
    notch();
    EXPECT_EQ(wheels, before + 1) << "the wheel was held by the burst";
    EXPECT_EQ(b->taps, 0) << "the burst's later click acted";
}

// The map's own double click zooms in one level in the window, with the slides on.
TEST_F(ScreenMovesInputTest, TheMapsDoubleClickZooms)
{
    auto* map = new platform::MapView(a);
    map->setGeometry(a->rect());
    map->show();
    map->setZoomLevel(15, false);
    ASSERT_TRUE(settled());
    const ulong time = DesktopMouse::now();
    DesktopMouse::click(window.windowHandle(), window.rect().center(), time);
    DesktopMouse::click(window.windowHandle(), window.rect().center(), time + 150);
    EXPECT_TRUE(waitUntil([&] { return std::abs(map->zoomLevel() - 16.0f) < 1e-4f; })) << "zoom " << map->zoomLevel();
}
