/*
 * Tests two window-level overlays, a progress HUD and a notice banner, which are shown and
 * dismissed through static functions and placed as children of the shown Window. Each fixture test
 * disables animation and shows a window whose root is a RecordingScreen, so the overlays have a
 * window to attach to; the ProgressHUDWithoutWindow test instead runs with no fixture window.
 * Labels are found by object name, opacity is checked through pixel colours in a grab of the
 * window, and deletion is checked through guarded pointers with waitUntil, because a dismissed
 * overlay leaves view() at once but its widget is destroyed only later.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "RecordingScreen.h"
#include "platform/Animation.h"
#include "platform/NoticeBanner.h"
#include "platform/ProgressHUD.h"
#include "platform/Window.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using platform::NoticeBanner;
using platform::ProgressHUD;

namespace {

class OverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Animation::setEnabled(false);
        screen = new RecordingScreen(QStringLiteral("A"), &log);
        window.setRootViewController(screen);
        window.show();
    }

    QStringList log;
    platform::Window window;
    RecordingScreen* screen = nullptr;
};

QString labelText(QWidget* root, const char* name)
{
    auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

TEST_F(OverlayTest, HudShowsOverEveryScreenLetsTouchesThroughAndDismisses)
{
    auto* button = new QPushButton(QStringLiteral("tap"), screen);
    // The button covers the whole window, so a click at the centre, which lies under the HUD,
    // reaches it only if the HUD lets touches through.
    button->setGeometry(0, 0, window.width(), window.height());
    button->show();
    int taps = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });

    ProgressHUD::dismiss(); // not shown: nothing
    ProgressHUD::showWithStatus(QStringLiteral("加载中"));
    ASSERT_TRUE(ProgressHUD::isVisible());
    QWidget* hud = ProgressHUD::view();
    EXPECT_EQ(hud->parentWidget(), &window);
    EXPECT_EQ(labelText(hud, "progressHUDStatus"), QStringLiteral("加载中"));
    EXPECT_TRUE(hud->geometry().contains(window.rect().center()));
    testsupport::Screenshots::save(&window, QStringLiteral("platform_hud"));
    // The box is opaque: the screen under it does not show through.
    QWidget* box = hud->objectName() == QLatin1String("progressHUD")
                       ? hud
                       : hud->findChild<QWidget*>(QStringLiteral("progressHUD"));
    ASSERT_NE(box, nullptr);
    const QImage shot = window.grab().toImage();
    // Samples the box 12 px in from its left edge at half its height; the expected colour is the
    // box's own 0x333333, which the button below would change if it showed through.
    EXPECT_EQ(shot.pixelColor(box->mapTo(&window, QPoint(12, box->height() / 2))), QColor(0x33, 0x33, 0x33));

    // A second show reuses the one box.
    ProgressHUD::show();
    EXPECT_EQ(ProgressHUD::view(), hud);
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("progressHUD")).size(), 1);

    // Through the window system, so that the click finds its widget as a finger's would.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.rect().center());
    EXPECT_EQ(taps, 1);

    QPointer<QWidget> guard = hud;
    // Dismiss clears isVisible and view() at once, while the widget goes later, hence the wait on
    // the guard; the final dismiss checks that dismissing twice does no harm.
    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_EQ(ProgressHUD::view(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return guard.isNull(); }));
    ProgressHUD::dismiss();
}

TEST(ProgressHUDWithoutWindow, ShowsNothing)
{
    // With no window shown, show leaves isVisible false, and a later dismiss must cope with
    // nothing shown.
    ProgressHUD::show();
    EXPECT_FALSE(ProgressHUD::isVisible());
    ProgressHUD::dismiss();
}

TEST_F(OverlayTest, BannerShowsTitleAndTextAndHidesItself)
{
    // A 200 ms display duration lets the automatic hide at the end come well inside the 3000 ms
    // wait.
    NoticeBanner::setDisplayDuration(200);
    QPixmap icon(60, 60);
    icon.fill(Qt::blue);
    NoticeBanner::show(icon, QStringLiteral("澄岚停车"), QStringLiteral("<i>您的订单</i>已生效"));
    ASSERT_TRUE(NoticeBanner::isVisible());
    QWidget* banner = NoticeBanner::view();
    EXPECT_EQ(banner->parentWidget(), &window);
    EXPECT_EQ(banner->y(), 0);
    EXPECT_EQ(banner->width(), window.width());
    EXPECT_EQ(labelText(banner, "noticeBannerTitle"), QStringLiteral("澄岚停车"));
    EXPECT_EQ(labelText(banner, "noticeBannerMessage"), QStringLiteral("<i>您的订单</i>已生效"));
    // The message label uses plain text, so the markup in the message shows as literal characters
    // rather than as italics.
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("noticeBannerMessage"))->textFormat(), Qt::PlainText);
    // Over the screen: a touch on it lands on the banner.
    QWidget* touched = window.childAt(window.width() / 2, 30);
    // The banner sits at y 0 across the full width, so the point 30 px down at the centre must hit
    // the banner or one of its children.
    EXPECT_TRUE(touched == banner || banner->isAncestorOf(touched));
    testsupport::Screenshots::save(&window, QStringLiteral("platform_banner"));

    // A newer notice replaces the shown one.
    QPointer<QWidget> first = banner;
    // A second show replaces the banner: view() returns a new widget with the new message, and the
    // first one is destroyed afterwards.
    NoticeBanner::show(icon, QStringLiteral("澄岚停车"), QStringLiteral("second"));
    EXPECT_EQ(labelText(NoticeBanner::view(), "noticeBannerMessage"), QStringLiteral("second"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));

    QPointer<QWidget> second = NoticeBanner::view();
    EXPECT_TRUE(testsupport::waitUntil([&] { return second.isNull(); }, 3000));
    EXPECT_FALSE(NoticeBanner::isVisible());
}

TEST_F(OverlayTest, TappingTheBannerHidesIt)
{
    NoticeBanner::show(QPixmap(), QStringLiteral("澄岚停车"), QStringLiteral("text"));
    QPointer<QWidget> banner = NoticeBanner::view();
    ASSERT_FALSE(banner.isNull());
    // A click at (5, 5) inside the banner hides it at once; its widget is then destroyed later.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(NoticeBanner::isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return banner.isNull(); }));
}

// A long notice shows its whole text on an opaque banner, as tall as the text needs.
TEST_F(OverlayTest, ALongBannerIsOpaqueAndShowsItsWholeText)
{
    // A one-minute duration keeps the banner up while it is measured. The duration is set through
    // a static call rather than on one banner, so it is put back to 3000 at the end.
    NoticeBanner::setDisplayDuration(60000);
    const QString text =
        QStringLiteral("您的停车订单已生效：泊位100305，澜A12345，预买2小时，共10.00元；请在预买时长结束前驶离或续费，"
                       "超时将按收费规则产生欠费。");
    NoticeBanner::show(QPixmap(), QStringLiteral("澄岚停车"), text);
    QWidget* banner = NoticeBanner::view();
    ASSERT_NE(banner, nullptr);
    auto* message = banner->findChild<QLabel*>(QStringLiteral("noticeBannerMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), text);
    // Every line of the message lies within the banner.
    const QRect shown(message->mapTo(banner, QPoint()), message->size());
    // A height at least equal to heightForWidth means all wrapped lines fit in the label, and the
    // bottom check keeps the label inside the banner.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_LE(shown.bottom(), banner->height() - 1);
    // What lies under it does not show through: the window's picture has the banner's own colour there.
    const QImage picture = window.grab().toImage();
    // Samples the banner 3 px in from its bottom-right corner and expects its own colour (20, 20,
    // 20), not the screen beneath it.
    EXPECT_EQ(picture.pixelColor(banner->width() - 3, banner->height() - 3), QColor(20, 20, 20));
    testsupport::Screenshots::save(&window, QStringLiteral("platform_banner_long"));
    NoticeBanner::dismiss();
    NoticeBanner::setDisplayDuration(3000);
}
