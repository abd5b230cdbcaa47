/*
 * Tests the logged-in main menu against a scripted server: each entry tag pushes a fresh screen of
 * its class with its title, the layout and pictures follow MenuLayout and the bundle images, and
 * the user-detail refresh stores the record and downloads the avatar. The fixture points the app
 * and web hosts at the server, gives every unscripted path an answer that never comes, serves a
 * PNG for downloads and logs in with a stored token. Each test scripts its answers before calling
 * show(), because the detail request follows show(). The failure tests check that an answer whose
 * data is not an object, one arriving after logout, or one arriving after the menu is destroyed
 * stores nothing and leads to no further request.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/LMMainViewController.h"
#include "map/LMNearbyPageViewController.h"
#include "parking/LMParkNewViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageViewController.h"
#include "platform/Animation.h"
#include "platform/Config.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "support/AtRest.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "ui/AheadPictureView.h"
#include "ui/LMWebViewController.h"
#include "wallet/LMMyWalletViewController.h"

#include "../../resources/tools/MenuLayout.h"

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Both the logged-in account and kUser's usercode, so the detail query and the avatar file name
// are built from it.
const QString kAccount = QStringLiteral("13800138000");
// Differs from kUser's "server-token", so the refresh test can tell that the stored token is kept
// rather than taken from the answer.
const QString kToken = QStringLiteral("stored-token-1");
const QByteArray kDetailPath = QByteArrayLiteral("/xq-app-inf/user/detail");
const QByteArray kDownloadPath = QByteArrayLiteral("/xq-file-server/download.do");

// Eight-by-eight blue PNG bytes served for every download, so the saved avatar decodes as a real
// image.
QByteArray png()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps any data in a success envelope with code 000000; passing a QJsonArray yields a success
// whose data is not a user object.
ScriptedAnswer detailAnswer(const QJsonValue& data)
{
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                                            {QStringLiteral("resultMsg"), QStringLiteral("成功")},
                                            {QStringLiteral("data"), data}});
}

// The userpic value becomes the download's file= query, and the nickname is what the personal
// centre must show.
const QJsonObject kUser{{QStringLiteral("usercode"), QStringLiteral("13800138000")},
                        {QStringLiteral("nickname"), QStringLiteral("小岚")},
                        {QStringLiteral("userpic"), QStringLiteral("13800138000_1.png")},
                        {QStringLiteral("token"), QStringLiteral("server-token")}};

// A logged-in main menu as the window's root, against a scripted server.
class MainMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Config::shared().setAppServer(server.url());
        platform::Config::shared().setWebHost(server.url(QStringLiteral("/pages/")));
        // Requests with no scripted answer are recorded but never answered, so detailRequests()
        // and requestCount() still count them.
        server.setDefaultAnswer(ScriptedAnswer::never());
        server.setAnswer(kDownloadPath, ScriptedAnswer::bytes(png(), "image/png"));
        // Runs after the hosts are set, so the login already targets the scripted server.
        apptest::logIn(kAccount, kToken);
    }

    // The menu becomes the navigation root inside the window; tests compare the stack size against
    // 1 (menu alone) or 2 (one entry pushed).
    void show()
    {
        menu = new LMMainViewController;
        navigation = new platform::NavigationController(menu);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }

    // Each bool comparison adds 0 or 1; for example three recorded requests with one to the detail
    // path give 1.
    int detailRequests() const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == kDetailPath;
        return count;
    }

    // Where the downloaded avatar is saved: storage folder 1, then the account, then ".png".
    QString avatarPath() const { return LMDevice::getStorepath(1) + kAccount + QStringLiteral(".png"); }

    ScriptedServer server;
    platform::Window window;
    // Guarded so a test can wait for the menu to be deleted after the root is cleared.
    QPointer<LMMainViewController> menu;
    QPointer<platform::NavigationController> navigation;
};

// Taps the entry twice and requires each tap to push exactly one screen of type Screen, with the
// second a different object from the first.
template<typename Screen>
void expectTapOpensNewInstances(platform::NavigationController* navigation, LMMainViewController* menu, int tag)
{
    QWidget* target = platform::viewWithTag(menu, tag);
    ASSERT_NE(target, nullptr) << tag;
    testsupport::clickAtRest(target, Qt::LeftButton, {}, target->rect().center());
    ASSERT_EQ(navigation->viewControllers().size(), 2) << tag;
    QPointer<Screen> first = qobject_cast<Screen*>(navigation->topViewController());
    ASSERT_TRUE(first) << tag;
    QObject keeper; // keeps the first alive, so the second cannot reuse its address
    first->setOwner(&keeper);
    // Popped without animation; the wait for the entry to show again keeps the second tap from
    // landing on a hidden widget.
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return target->isVisible(); }));

    testsupport::clickAtRest(target, Qt::LeftButton, {}, target->rect().center());
    ASSERT_EQ(navigation->viewControllers().size(), 2) << tag;
    auto* second = qobject_cast<Screen*>(navigation->topViewController());
    ASSERT_NE(second, nullptr) << tag;
    // The pointer comparison is meaningful only because the keeper still holds the first screen.
    EXPECT_NE(second, first.data()) << tag;
    navigation->popViewController(false);
}

} // namespace

TEST_F(MainMenu, EachEntryPushesANewScreenOfItsClass)
{
    show();
    testsupport::Screenshots::save(&window, QStringLiteral("app-main-menu"));
    expectTapOpensNewInstances<LMParkNewViewController>(navigation, menu, 1000);
    expectTapOpensNewInstances<LMNearbyPageViewController>(navigation, menu, 1001);
    expectTapOpensNewInstances<LMMyWalletViewController>(navigation, menu, 1002);
    expectTapOpensNewInstances<LMMyPageViewController>(navigation, menu, 1003);
    expectTapOpensNewInstances<LMMoreServerViewController>(navigation, menu, 1004);
    expectTapOpensNewInstances<LMWebViewController>(navigation, menu, 1005);

    // Tags 999 and 1006 lie just outside the entry range 1000 to 1005 and must push nothing.
    menu->menuButtonClicked(999);
    menu->menuButtonClicked(1006);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    // Coming back never asks for the user again.
    ASSERT_TRUE(waitUntil([&] { return detailRequests() >= 1; }));
    // A short spin gives a second detail request time to appear before the count is required to be
    // exactly one.
    testsupport::spin(50);
    EXPECT_EQ(detailRequests(), 1);
}

// The entry screens with a plain title show it over the ordinary light body (the map's title is its search
// box, and the map is its body).
TEST_F(MainMenu, EntryScreensShowTheirTitleOnALightBody)
{
    show();
    const struct
    {
        int tag;
        const char* title;
    } entries[] = {{1000, "快速泊车"}, {1002, "我的钱包"}, {1003, "个人中心"}, {1004, "更多服务"}};
    for (const auto& entry : entries) {
        menu->menuButtonClicked(entry.tag);
        ASSERT_EQ(navigation->viewControllers().size(), 2) << entry.tag;
        auto* screen = navigation->topViewController();
        // Once it has slid in.
        ASSERT_TRUE(waitUntil([&] { return screen->appearance() == platform::ViewController::Appearance::Appeared; }))
            << entry.tag;
        // The body is sampled at half the width and three quarters of the height; a gray level
        // above 200 counts as light.
        const QImage shot = window.grab().toImage();
        const QColor body = shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4);
        EXPECT_GT(qGray(body.rgb()), 200) << entry.tag;
        EXPECT_EQ(screen->title(), QString::fromUtf8(entry.title)) << entry.tag;
        navigation->popViewController(false);
    }
}

TEST_F(MainMenu, EntriesCarryTheirTitlesAndTheUserRecord)
{
    show();
    const QList<QPair<int, QString>> titles = {{1002, QStringLiteral("我的钱包")},
                                               {1003, QStringLiteral("个人中心")},
                                               {1004, QStringLiteral("更多服务")},
                                               {1005, QStringLiteral("增值服务")}};
    for (const auto& [tag, title] : titles) {
        menu->menuButtonClicked(tag);
        platform::ViewController* top = navigation->topViewController();
        // The tap must have pushed something, or the title and bar checks would test the menu
        // itself.
        ASSERT_NE(top, menu.data());
        // Forces the view to load so anything the screen sets while loading is in place before its
        // title is read.
        top->loadViewIfNeeded();
        EXPECT_EQ(top->title(), title) << tag;
        EXPECT_FALSE(navigation->isNavigationBarHidden()) << tag;
        if (auto* page = qobject_cast<LMMyPageViewController*>(top)) {
            EXPECT_EQ(page->userInfo(), menu->userInfo()); // none yet: the refresh has not answered
        }
        navigation->popViewController(false);
        // The menu keeps the navigation bar hidden, while every entry screen shows it.
        EXPECT_TRUE(navigation->isNavigationBarHidden()) << tag;
    }
    // The value-added page comes from the web-page host.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = server.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& request) { return request.path == "/pages/value.html"; });
    }));
}

TEST_F(MainMenu, LayoutFollowsTheArtworkGeometry)
{
    show();
    const QSize screen = platform::Config::shared().screenSize();
    // MenuLayout computes the expected geometry from the same screen size the menu used.
    const MenuLayout layout{QSizeF(screen)};
    EXPECT_FLOAT_EQ(menu->centerX(), float(layout.centerX));
    EXPECT_FLOAT_EQ(menu->centerY(), float(layout.centerY));
    // Entry buttons are 44 by 44 at their layout slot; 1003 sits in slot 2 and 1001 in slot 0,
    // while the parking entry is a square of parkHeight.
    EXPECT_EQ(platform::viewWithTag(menu, 1003)->geometry(), QRectF(layout.button(2), QSizeF(44, 44)).toRect());
    EXPECT_EQ(platform::viewWithTag(menu, 1001)->geometry(), QRectF(layout.button(0), QSizeF(44, 44)).toRect());
    EXPECT_EQ(platform::viewWithTag(menu, 1000)->geometry(),
              QRectF(layout.parkDefX, layout.parkTop, layout.parkHeight, layout.parkHeight).toRect());
    auto* background = menu->findChild<AheadPictureView*>(QStringLiteral("backgroundImageView"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->geometry(), QRect(QPoint(0, 0), screen));
    EXPECT_EQ(background->picture().deviceIndependentSize().toSize(), screen);
    // Longer screen sides map to artwork: 480 to i4, 568 to i5, 667 to i6, and both 736 and 812 to
    // i6p.
    EXPECT_EQ(LMMainViewController::backgroundImageForLongerSide(480), QStringLiteral("main/bg_secondpagei4"));
    EXPECT_EQ(LMMainViewController::backgroundImageForLongerSide(568), QStringLiteral("main/bg_secondpagei5"));
    EXPECT_EQ(LMMainViewController::backgroundImageForLongerSide(667), QStringLiteral("main/bg_secondpagei6"));
    EXPECT_EQ(LMMainViewController::backgroundImageForLongerSide(736), QStringLiteral("main/bg_secondpagei6p"));
    EXPECT_EQ(LMMainViewController::backgroundImageForLongerSide(812), QStringLiteral("main/bg_secondpagei6p"));
}

TEST_F(MainMenu, EachEntryAndTheNodeShowTheirOwnBundlePicture)
{
    show();
    const auto bundle = [](const char* name) {
        return LMTool::sharedServer().getImageFromTBBundleWithImageName(QString::fromLatin1(name));
    };
    // Both sides are converted to ARGB32 so equal pixels compare equal whatever format each pixmap
    // holds.
    const auto pixels = [](const QPixmap& picture) { return picture.toImage().convertToFormat(QImage::Format_ARGB32); };
    const struct
    {
        int tag;
        const char* picture;
    } entries[] = {{1001, "main/button_postion"},
                   {1002, "main/button_wallet"},
                   {1003, "main/button_personalcenter"},
                   {1004, "main/button_moresurvice"},
                   {1005, "main/button_addsurvice"}};
    for (const auto& entry : entries) {
        const QPixmap expected = bundle(entry.picture);
        ASSERT_FALSE(expected.isNull()) << entry.picture;
        auto* button = qobject_cast<QPushButton*>(platform::viewWithTag(menu, entry.tag));
        ASSERT_NE(button, nullptr) << entry.tag;
        EXPECT_EQ(button->iconSize(), expected.deviceIndependentSize().toSize()) << entry.tag;
        // Exactly one available size, the pixmap's pixel size, so the icon holds that single
        // picture and nothing scaled from another.
        EXPECT_EQ(button->icon().availableSizes(), QList<QSize>{expected.size()}) << entry.tag;
        EXPECT_EQ(pixels(button->icon().pixmap(expected.size())), pixels(expected)) << entry.tag;
    }
    auto* node = menu->findChild<QLabel*>(QStringLiteral("iconC"));
    ASSERT_NE(node, nullptr);
    const QPixmap expectedNode = bundle("main/icon_c");
    ASSERT_FALSE(expectedNode.isNull());
    EXPECT_EQ(node->size(), expectedNode.deviceIndependentSize().toSize());
    EXPECT_EQ(pixels(node->pixmap()), pixels(expectedNode));
}

TEST_F(MainMenu, RefreshStoresTheUserWithTheStoredTokenAndDownloadsTheAvatar)
{
    server.setAnswer(kDetailPath, detailAnswer(kUser));
    show();
    // The avatar file appears only after both the detail answer and the download, so it marks the
    // end of the refresh.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(avatarPath()); }));

    const auto stored = LMLocalDataGet::shared().userInfo();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->nickName, QStringLiteral("小岚"));
    EXPECT_EQ(stored->token, kToken);
    ASSERT_NE(menu->userInfo(), nullptr);
    EXPECT_EQ(menu->userInfo()->token, kToken);

    const auto requests = server.requests();
    // The detail GET comes first with the account as usercode, then the download asks for the
    // userpic by name.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kDetailPath);
    EXPECT_EQ(requests[0].query, "usercode=13800138000");
    EXPECT_EQ(requests[1].path, kDownloadPath);
    EXPECT_EQ(requests[1].query, "file=13800138000_1.png");
    EXPECT_FALSE(QImage(avatarPath()).isNull());

    // The personal centre gets the same record.
    menu->menuButtonClicked(1003);
    auto* page = qobject_cast<LMMyPageViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->userInfo(), menu->userInfo());
}

// The centre opened before the record arrived gets it when it comes, and shows it.
TEST_F(MainMenu, ThePersonalCentreOpenedBeforeTheRecordGetsItWhenItArrives)
{
    // Held for 300 ms so the personal centre can be opened before the record arrives.
    server.setAnswer(kDetailPath, detailAnswer(kUser).late(300));
    show();
    ASSERT_TRUE(waitUntil([&] { return detailRequests() == 1; }));
    menu->menuButtonClicked(1003);
    QPointer<LMMyPageViewController> page = qobject_cast<LMMyPageViewController*>(navigation->topViewController());
    ASSERT_TRUE(page);
    // Nothing yet: the menu has no record to hand over.
    EXPECT_EQ(page->userInfo(), nullptr);

    ASSERT_TRUE(waitUntil([&] { return menu->userInfo() != nullptr; }));
    EXPECT_EQ(page->userInfo(), menu->userInfo());
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("小岚"));
}

// A quick double tap on an entry, with the slides on, opens one screen.
TEST_F(MainMenu, ADoubleTapOnAnEntryOpensOneScreen)
{
    // Slides are on so the second click lands while the first push is still animating.
    platform::Animation::setEnabled(true);
    show();
    for (const int tag : {1002, 1003}) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(waitUntil([&] { return menu->appearance() == platform::ViewController::Appearance::Appeared; }));
        ASSERT_TRUE(testsupport::screensSettled()); // the hand pauses before its next double tap
        QWidget* entry = platform::viewWithTag(menu, tag);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        EXPECT_EQ(navigation->viewControllers().size(), 2);
        menu->menuButtonClicked(tag); // as a late call does, while the first screen still slides in
        EXPECT_EQ(navigation->viewControllers().size(), 2);
        // Back to the menu without animation before the next tag is tried.
        navigation->popToRootViewController(false);
    }
}

TEST_F(MainMenu, AnswersThatAreNotAUserChangeNothing)
{
    // A success envelope whose data is an array holding the user, not the user object itself.
    server.setAnswer(kDetailPath, detailAnswer(QJsonArray{kUser}));
    show();
    ASSERT_TRUE(waitUntil([&] { return detailRequests() == 1; }));
    testsupport::spin(300);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->nickName, QStringLiteral("(null)")); // as the login left it
    EXPECT_EQ(menu->userInfo(), nullptr);
    // A single request: no avatar download followed the unusable answer.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(MainMenu, ALateAnswerAfterLogoutStoresNothing)
{
    server.setAnswer(kDetailPath, detailAnswer(kUser).late(300));
    show();
    ASSERT_TRUE(waitUntil([&] { return detailRequests() == 1; }));
    // Logout: the device's identifier becomes the account again and the user goes.
    LMLocalDataSet::shared().loginStatus(false);
    LMLocalDataSet::shared().account(LMDevice::systemUUID());
    LMLocalDataSet::shared().userInfo(nullptr);

    // 800 ms comfortably outlasts the 300 ms hold, so the late answer has surely arrived.
    testsupport::spin(800);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo(), nullptr);
    EXPECT_EQ(menu->userInfo(), nullptr);
    EXPECT_EQ(server.requestCount(), 1);
    // No avatar was downloaded either.
    EXPECT_FALSE(QFile::exists(avatarPath()));
}

TEST_F(MainMenu, AnAnswerAfterTheScreenIsGoneTouchesNothing)
{
    // The answer is held long enough that the screen is surely gone first, also on a loaded machine
    // under the sanitizers.
    server.setAnswer(kDetailPath, detailAnswer(kUser).late(1500));
    show();
    ASSERT_TRUE(waitUntil([&] { return detailRequests() == 1; }));
    // Clearing the root releases the navigation and the menu; the guarded pointer turning null
    // confirms the menu was destroyed.
    window.setRootViewController(nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu.isNull(); }));

    // 1800 ms outlasts the 1500 ms hold, so the answer has come while no menu exists.
    testsupport::spin(1800);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->nickName, QStringLiteral("(null)")); // as the login left it
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(MainMenu, EachScreenClassGetsItsPictureAndIconOffset)
{
    struct Case
    {
        QSize screen;
        double k;
    };
    // k is the icon's vertical offset in units of a 518-high screen; x is the width less 80 units
    // of a 320-wide screen. For 375 by 667 with k 60: x = 375 - 93.75 = 281.25, y = centerY + 60 *
    // 667 / 518 ≈ centerY + 77.3.
    for (const Case& c : {Case{{320, 480}, 80}, Case{{320, 568}, 60}, Case{{375, 667}, 60}, Case{{414, 736}, 50}}) {
        platform::Config::shared().setScreenSize(c.screen);
        // A new controller is built after the size changes, so its layout uses that size.
        LMMainViewController screen;
        screen.loadViewIfNeeded();
        const MenuLayout layout{QSizeF(c.screen)};
        auto* icon = screen.findChild<QLabel*>(QStringLiteral("iconC"));
        ASSERT_NE(icon, nullptr);
        const QPointF expected(c.screen.width() - 80 * c.screen.width() / 320.0,
                               layout.centerY + c.k * c.screen.height() / 518.0);
        // Within two points in total across x and y, allowing for rounding to whole pixels.
        EXPECT_LE((QPointF(icon->pos()) - expected).manhattanLength(), 2.0) << c.screen.height();
        auto* background = screen.findChild<AheadPictureView*>(QStringLiteral("backgroundImageView"));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->picture().deviceIndependentSize().toSize(), c.screen) << c.screen.height();
        // The value-added entry sits at layout slot 4 for every screen class.
        EXPECT_EQ(platform::viewWithTag(&screen, 1005)->geometry().topLeft(), layout.button(4).toPoint());
    }
}
