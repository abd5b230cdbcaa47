/*
 * Tests presenting and dismissing view controllers over a Window root. It checks the lifecycle
 * order that RecordingScreen writes to the log, which controller acts as presenter, the geometry a
 * presented screen takes, and when presented screens are deleted. The fixture roots the window in
 * NavigationController nav around screen A, with animations off so present and dismiss finish
 * inside the call unless a test turns them on. The alert tests cover AlertController labels, a
 * plain-text message, each action running once, and Tab focus staying inside the alert.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "RecordingScreen.h"
#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/Window.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using platform::AlertController;
using platform::NavigationController;
using platform::ViewController;

namespace {

class PresentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Animation::setEnabled(false);
        a = new RecordingScreen(QStringLiteral("A"), &log);
        nav = new NavigationController(a);
        window.setRootViewController(nav);
        window.show();
        log.clear();
    }

    QStringList log;
    platform::Window window;
    RecordingScreen* a = nullptr;
    NavigationController* nav = nullptr;
};

} // namespace

TEST_F(PresentationTest, PresentAndDismissRunTheLifecycleAndReleaseThePresented)
{
    // QPointer so the test can see when B is deleted after dismissal.
    QPointer<RecordingScreen> b = new RecordingScreen(QStringLiteral("B"), &log);
    bool presented = false;
    a->presentViewController(b, true, [&] { presented = true; });
    // With animations off, the completion has already run when the call returns.
    EXPECT_TRUE(presented);
    // B loads first, then the will calls run for A and B, then the did calls, each with the old
    // screen before the new one.
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
    // Presented from the outermost container, over the whole window.
    EXPECT_EQ(b->presentingViewController(), nav);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(b->geometry(), window.rect());

    // A screen without a navigation controller closes itself by dismissal.
    log.clear();
    bool dismissed = false;
    b->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(joined(log), "B.willDisappear A.willAppear B.didDisappear A.didAppear");
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_TRUE(nav->isVisible());
    // Deletion is deferred, so the test waits for the QPointer to turn null.
    EXPECT_TRUE(testsupport::waitUntil([&] { return b.isNull(); }));

    // Nothing presented and not presented: nothing happens.
    log.clear();
    // Dismissing a screen that has nothing presented and was not itself presented logs nothing.
    a->dismissViewController(false);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PresentationTest, AScreenInAPresentedStackDismissesTheStack)
{
    auto* c = new RecordingScreen(QStringLiteral("C"), &log);
    QPointer<NavigationController> modal = new NavigationController(c);
    // The log shows C's lifecycle, because the presented NavigationController passes the events on
    // to its top screen.
    a->presentViewController(modal, false);
    EXPECT_EQ(joined(log), "C.load A.willDisappear C.willAppear A.didDisappear C.didAppear");
    EXPECT_EQ(c->presentingViewController(), nav);

    log.clear();
    // Dismissing from C removes the whole presented stack, and the NavigationController around it
    // is deleted.
    c->dismissViewController(false);
    EXPECT_EQ(joined(log), "C.willDisappear A.willAppear C.didDisappear A.didAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return modal.isNull(); }));
}

TEST_F(PresentationTest, AnimatedPresentEndsAfterTheSlide)
{
    // With animations on, present returns after willAppear. The two did calls arrive when the
    // slide ends, bringing the log to 5 entries.
    platform::Animation::setEnabled(true);
    auto* b = new RecordingScreen(QStringLiteral("B"), &log);
    a->presentViewController(b, true);
    EXPECT_EQ(joined(log), "B.load A.willDisappear B.willAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.size() == 5; }));
    EXPECT_EQ(b->pos(), QPoint(0, 0));

    // Dismissing during the slide in finishes it first.
    log.clear();
    auto* c = new RecordingScreen(QStringLiteral("C"), &log);
    // Dismissal starts while C is still sliding in. The log shows C's did calls finishing before
    // the dismissal's will calls begin.
    b->presentViewController(c, true);
    c->dismissViewController(true);
    EXPECT_EQ(joined(log), "C.load B.willDisappear C.willAppear B.didDisappear C.didAppear "
                           "C.willDisappear B.willAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.endsWith(QStringLiteral("B.didAppear")); }));
}

TEST_F(PresentationTest, AlertLiesOverTheScreenAndRunsTheTappedActionOnce)
{
    auto* alert = new AlertController(QString(), QStringLiteral("您输入的泊位号不存在"));
    int known = 0;
    alert->addAction({QStringLiteral("我知道了"), platform::AlertAction::Style::Default, [&] { ++known; }});
    QPointer<AlertController> guard = alert;
    a->presentViewController(alert, false);
    // The screen beneath stays in view: no disappearance.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(a->isVisible());
    // A null title creates no title label.
    EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("alertTitle")), nullptr);
    auto* message = alert->findChild<QLabel*>(QStringLiteral("alertMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("您输入的泊位号不存在"));
    // Plain text, so markup in the message is shown as written rather than rendered.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->window(), &window);
    testsupport::Screenshots::save(&window, QStringLiteral("platform_alert"));

    QPushButton* button = alert->buttonForAction(QStringLiteral("我知道了"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click finds the alert already dismissed, so the action still runs only once.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(known, 1);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return guard.isNull(); }));
}

// Tab in an alert's field keeps the focus in the alert, as in a sheet: what is typed after it goes on into
// the field, not to a field of the screen beneath.
TEST_F(PresentationTest, TabStaysWithinAPresentedAlert)
{
    // A field on A beneath the alert catches any keystroke that escapes the alert.
    auto* beneath = new QLineEdit(a);
    beneath->setGeometry(10, 100, 200, 30);
    beneath->show();
    auto* alert = new AlertController(QStringLiteral("提示"), QStringLiteral("注：输入6位数字支付密码"));
    QLineEdit* field = alert->addTextField();
    alert->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, {}});
    alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, {}});
    // The window must be active for focus to move into the alert's field.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    a->presentViewController(alert, true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == field; }));
    // Sends each character to whichever widget holds focus, so a focus change would send the keys
    // elsewhere.
    const auto type = [](const QString& keys) {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    };
    type(QStringLiteral("123"));
    // Both Tab and Backtab must leave focus inside the alert.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        testsupport::pressKey(key);
        EXPECT_TRUE(alert->isAncestorOf(QApplication::focusWidget())) << QApplication::focusWidget();
    }
    type(QStringLiteral("456"));
    EXPECT_EQ(field->text(), QStringLiteral("123456"));
    EXPECT_EQ(beneath->text(), QString());
}

TEST_F(PresentationTest, AlertWithTitleAndTwoActions)
{
    auto* alert = new AlertController(QStringLiteral("提示"), QStringLiteral("<b>not bold</b>"));
    QString chosen;
    alert->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, [&] { chosen = "cancel"; }});
    alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, [&] { chosen = "ok"; }});
    a->presentViewController(alert, true);
    ASSERT_NE(alert->findChild<QLabel*>(QStringLiteral("alertTitle")), nullptr);
    EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("alertTitle"))->text(), QStringLiteral("提示"));
    EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("alertMessage"))->textFormat(), Qt::PlainText);
    QTest::mouseClick(alert->buttonForAction(QStringLiteral("确定")), Qt::LeftButton);
    EXPECT_EQ(chosen, "ok");
}

TEST_F(PresentationTest, ANewRootTakesThePresentedScreensAlong)
{
    QPointer<RecordingScreen> b = new RecordingScreen(QStringLiteral("B"), &log);
    QPointer<NavigationController> oldRoot = nav;
    a->presentViewController(b, false);
    log.clear();
    auto* n = new RecordingScreen(QStringLiteral("N"), &log);
    // Only the presented B, being the visible screen, swaps lifecycle calls with N. Both B and the
    // old root are then deleted.
    window.setRootViewController(new NavigationController(n));
    EXPECT_EQ(joined(log), "N.load B.willDisappear N.willAppear B.didDisappear N.didAppear");
    EXPECT_TRUE(testsupport::waitUntil([&] { return b.isNull() && oldRoot.isNull(); }));
}

TEST_F(PresentationTest, DeletingAPresenterReleasesWhatItPresents)
{
    QPointer<RecordingScreen> b = new RecordingScreen(QStringLiteral("B"), &log);
    a->presentViewController(b, false);
    // Deleting the presenting container also deletes the screen it presented.
    delete nav;
    EXPECT_TRUE(testsupport::waitUntil([&] { return b.isNull(); }));
}
