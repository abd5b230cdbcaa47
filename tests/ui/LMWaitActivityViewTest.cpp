/*
 * Checks that LMWaitActivityView lays out its indicator and title label inside the frame it is
 * given, that the box hides the screen behind it, and that start and stop can be repeated without
 * stacking indicators or breaking the state. The first test reads the children by object name and
 * then grabs the screen. The second walks the waiting flag and the indicator's visibility through
 * repeated starts and stops.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "platform/ActivityIndicatorView.h"
#include "support/Screenshots.h"
#include "ui/LMWaitActivityView.h"

using platform::ActivityIndicatorView;

TEST(LMWaitActivityView, BuildsTheOverlayForItsFrame)
{
    QWidget screen;
    screen.resize(320, 568);
    LMWaitActivityView wait(QRect(100, 224, 120, 120), &screen);
    EXPECT_EQ(wait.geometry(), QRect(100, 224, 120, 120));
    EXPECT_EQ(wait.graphicsEffect(), nullptr);

    auto* indicator = wait.findChild<ActivityIndicatorView*>(QStringLiteral("waitAcitivity"));
    ASSERT_NE(indicator, nullptr);
    // The 60-pixel indicator is centred across the 120-pixel box, (120 - 60) / 2 = 30, and the
    // title row starts right under it at 30 + 60 = 90, filling the last 30 pixels.
    EXPECT_EQ(indicator->geometry(), QRect(30, 30, 60, 60));
    EXPECT_EQ(indicator->style(), ActivityIndicatorView::Style::WhiteLarge);
    auto* title = wait.findChild<QLabel*>(QStringLiteral("waitTitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->geometry(), QRect(0, 90, 120, 30));
    EXPECT_EQ(title->alignment(), Qt::AlignCenter);
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(title->text().isEmpty());

    wait.setWaitTitle(QStringLiteral("正在登录..."));
    EXPECT_EQ(title->text(), QStringLiteral("正在登录..."));
    EXPECT_EQ(wait.waitTitle(), QStringLiteral("正在登录..."));
    wait.startWaitAnimation();
    // Over a red screen, no red shows through the box: its corners are the only place the screen shows.
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, Qt::red);
    screen.setPalette(palette);
    screen.setAutoFillBackground(true);
    screen.show();
    // Only the box's own rectangle is grabbed, in screen coordinates, so every pixel checked lies
    // over the red screen.
    const QImage box = screen.grab(wait.geometry()).toImage();
    int reddish = 0;
    // A 10-pixel margin is skipped on every side so the corners, where the screen may show, are
    // not counted.
    for (int y = 10; y < box.height() - 10; ++y) {
        for (int x = 10; x < box.width() - 10; ++x) {
            const QColor pixel = box.pixelColor(x, y);
            // A pixel counts when red beats green by more than 10, as the pure red screen would.
            reddish += pixel.red() > pixel.green() + 10 ? 1 : 0;
        }
    }
    EXPECT_EQ(reddish, 0);
    testsupport::Screenshots::save(&screen, QStringLiteral("wait_activity_view"));
}

TEST(LMWaitActivityView, WaitsOnlyBetweenStartAndStop)
{
    QWidget screen;
    LMWaitActivityView wait(QRect(0, 0, 120, 120), &screen);
    screen.show();
    auto* indicator = wait.findChild<ActivityIndicatorView*>(QStringLiteral("waitAcitivity"));
    EXPECT_FALSE(wait.getWaitAnimation());
    EXPECT_FALSE(indicator->isVisible());
    wait.startWaitAnimation();
    // The second start must not add a second indicator, which the child count below checks.
    wait.startWaitAnimation();
    EXPECT_TRUE(wait.getWaitAnimation());
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(wait.findChildren<ActivityIndicatorView*>().size(), 1);
    wait.stopWaitAnimation();
    EXPECT_FALSE(wait.getWaitAnimation());
    EXPECT_FALSE(indicator->isVisible());
    // Stopping an already stopped view keeps the flag false, and a later start still turns it on.
    wait.stopWaitAnimation();
    EXPECT_FALSE(wait.getWaitAnimation());
    wait.startWaitAnimation();
    EXPECT_TRUE(wait.getWaitAnimation());
}
