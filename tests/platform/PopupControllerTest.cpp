/*
 * Tests PopupController, which shows a content screen in a centered card, with its own navigation
 * bar, over the presenting screen. The fixture turns animations off so presentation finishes
 * inside the call. It roots the window in a NavigationController around screen A, gives the
 * content screen its popup sizes and presents the popup from A, then clears the log so each test
 * sees only its own events.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/PopupController.h"
#include "platform/Window.h"
#include "support/Wait.h"

using platform::PopupController;

namespace {

class PopupControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Animation::setEnabled(false);
        below = new RecordingScreen(QStringLiteral("A"), &log);
        window.setRootViewController(new platform::NavigationController(below));
        window.show();
        content = new RecordingScreen(QStringLiteral("R"), &log);
        // 280x175 is the card's content area, and the card adds the bar height to it. 400x200 is
        // what contentSizeInPopup returns when asked with true.
        PopupController::setContentSizeInPopup(content, QSize(280, 175), QSize(400, 200));
        popup = new PopupController(content);
        below->presentViewController(popup, true);
        log.clear();
    }

    QStringList log;
    platform::Window window;
    RecordingScreen* below = nullptr;
    // QPointers let tests see the popup and its content deleted after closing.
    QPointer<RecordingScreen> content;
    QPointer<PopupController> popup;
};

} // namespace

TEST_F(PopupControllerTest, TheContentSitsInACardWithItsOwnBarOverTheScreenBelow)
{
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(below->isVisible()); // the screen below stays in view
    EXPECT_EQ(popup->card()->size(), QSize(280, 175 + platform::NavigationBar::barHeight));
    EXPECT_EQ(popup->card()->geometry().center(), window.rect().center());
    EXPECT_EQ(popup->containerNavigation()->topViewController(), content);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(PopupController::contentSizeInPopup(content, true), QSize(400, 200));
}

TEST_F(PopupControllerTest, ATapOnTheCardKeepsItAndATapBesideOrEscapeClosesIt)
{
    // A click inside the centered card keeps the popup open. A click at (2, 2), outside the card,
    // closes it, and the deletion needs a turn of the event loop.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->card()->geometry().center());
    EXPECT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible());

    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(2, 2));
    testsupport::turnEventLoop();
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(content.isNull()); // released with the popup
    EXPECT_EQ(below->presentedViewController(), nullptr);

    popup = new PopupController(new RecordingScreen(QStringLiteral("S"), &log));
    below->presentViewController(popup, false);
    QTest::keyClick(popup, Qt::Key_Escape);
    testsupport::turnEventLoop();
    EXPECT_TRUE(popup.isNull());
}
