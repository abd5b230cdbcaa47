/*
 * Checks the app's start-up path. A table of stored states fixes which first screen the launch
 * shows and where the guide's enter button leads. Further tests cover the first-run defaults,
 * guide paging by drag, keys and wheel, UIManager replacing the window's root, and badge clearing
 * on background and foreground. The font tests drive fontconfig directly to check that the app's
 * own configuration matches, and falls back to, the font folder's fonts. A fixture takes a
 * reference on the configuration in force and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "AppTestSupport.h"
#include "account/LMLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/AppFont.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/PageControl.h"
#include "platform/PushService.h"
#include "platform/UserDefaults.h"
#include "platform/WeChatPay.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMTool.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/UIManager.h"

using apptest::topAs;
using testsupport::waitUntil;

namespace {

// What the store holds before the launch, and what the launch must show.
struct LaunchCase
{
    const char* name;
    bool everLaunched;
    bool firstRunDone; // "lmFirstRunApp"
    bool loggedIn;
    // The screen expected on top of the window straight after launch.
    enum class Root { Guide, Login, Main } root;
    // Where the guide's enter button leads. None means the guide is not the first screen, and the
    // guide walk is skipped.
    enum class AfterGuide { None, Login, Main } afterGuide;
};

class Launch : public ::testing::TestWithParam<LaunchCase>
{
};

// Jumps straight to a page by setting the scroll bar to page times the viewport width; with a
// 320-pixel viewport, page 2 is value 640.
void scrollToPage(LMWelcomeViewController* guide, int page)
{
    guide->contentScrollView()->horizontalScrollBar()->setValue(page * guide->contentScrollView()->viewport()->width());
}

} // namespace

TEST_P(Launch, ChoosesTheFirstScreenAndTheGuideLeadsOn)
{
    const LaunchCase& c = GetParam();
    auto& defaults = platform::UserDefaults::standard();
    // everLaunched is written only when true, so a fresh install has no key at all.
    if (c.everLaunched)
        defaults.setBoolean(QStringLiteral("everLaunched"), true);
    // The stored account is read again after launch to prove the launch left it as it was.
    if (c.firstRunDone) {
        LMLocalDataSet::shared().notFirstRunApp(true);
        LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
        LMLocalDataSet::shared().loginStatus(c.loggedIn);
    }

    platform::Window window;
    AppDelegate delegate(&window);
    // The delegate must be in place before launch() or it would miss the launch.
    platform::Application::shared().setDelegate(&delegate);
    EXPECT_TRUE(platform::Application::shared().launch());

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("澄岚停车"));
    EXPECT_EQ(platform::Window::keyWindow(), &window);
    EXPECT_TRUE(defaults.boolean(QStringLiteral("everLaunched")));
    // firstLaunch is present exactly when no earlier launch was recorded.
    EXPECT_EQ(defaults.contains(QStringLiteral("firstLaunch")), !c.everLaunched);
    EXPECT_EQ(platform::WeChatPay::appId(), QStringLiteral("wxd1f7a0e93b5c8a46"));
    EXPECT_EQ(platform::PushService::shared().notificationTypes(), 7u);
    EXPECT_EQ(platform::PushService::shared().appKey(), QStringLiteral("7d7cca59da37169c8ae6823b"));
    // Stored defaults are never overwritten by a later launch.
    if (c.firstRunDone) {
        EXPECT_EQ(LMLocalDataGet::shared().account(), QStringLiteral("13800138000"));
    }

    // Besides the type on top, the delegate's accessor must return that same controller instance.
    switch (c.root) {
    case LaunchCase::Root::Guide:
        ASSERT_NE(topAs<LMWelcomeViewController>(window), nullptr);
        EXPECT_EQ(delegate.welcomeView(), topAs<LMWelcomeViewController>(window));
        break;
    case LaunchCase::Root::Login:
        ASSERT_NE(topAs<LMLoginViewController>(window), nullptr);
        EXPECT_EQ(delegate.loginView(), topAs<LMLoginViewController>(window));
        break;
    case LaunchCase::Root::Main:
        ASSERT_NE(topAs<LMMainViewController>(window), nullptr);
        EXPECT_EQ(delegate.mainView(), topAs<LMMainViewController>(window));
        break;
    }
    // Detaching the delegate before the early return keeps the application from holding a pointer
    // to this stack object.
    if (c.afterGuide == LaunchCase::AfterGuide::None) {
        platform::Application::shared().setDelegate(nullptr);
        return;
    }

    auto* guide = topAs<LMWelcomeViewController>(window);
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    // The enter button only appears on the third page, index 2. Its visibility can trail the
    // scroll, hence the wait.
    scrollToPage(guide, 2);
    QPushButton* enter = guide->enterMainPageBtn();
    ASSERT_NE(enter, nullptr);
    ASSERT_TRUE(waitUntil([&] { return enter->isVisible(); }));
    for (const char* name : {"guidePage1", "guidePage3"}) {
        auto* page = guide->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(page, nullptr) << name;
        EXPECT_EQ(page->pixmap().deviceIndependentSize().toSize(), QSize(320, 568)) << name;
    }
    testsupport::Screenshots::save(&window, QStringLiteral("app-guide-page3"));
    // Clicking leads to the main screen when logged in and to login otherwise, each under
    // UIManager's matching navigation controller.
    QTest::mouseClick(enter, Qt::LeftButton);

    if (c.afterGuide == LaunchCase::AfterGuide::Main) {
        ASSERT_NE(topAs<LMMainViewController>(window), nullptr);
        EXPECT_EQ(UIManager::sharedInstance().mainNavigationController(), window.rootViewController());
    } else {
        ASSERT_NE(topAs<LMLoginViewController>(window), nullptr);
        EXPECT_EQ(UIManager::sharedInstance().loginNavigationController(), window.rootViewController());
    }
    platform::Application::shared().setDelegate(nullptr);
}

// The name lambda turns each case's name into the test name, for example FreshInstall.
INSTANTIATE_TEST_SUITE_P(
    Table, Launch,
    ::testing::Values(
        LaunchCase{"FreshInstall", false, false, false, LaunchCase::Root::Guide, LaunchCase::AfterGuide::Login},
        LaunchCase{"GuideAgainLoggedOut", false, true, false, LaunchCase::Root::Guide, LaunchCase::AfterGuide::Login},
        LaunchCase{"GuideAgainLoggedIn", false, true, true, LaunchCase::Root::Guide, LaunchCase::AfterGuide::Main},
        LaunchCase{"LaterLoggedOut", true, true, false, LaunchCase::Root::Login, LaunchCase::AfterGuide::None},
        LaunchCase{"LaterLoggedIn", true, true, true, LaunchCase::Root::Main, LaunchCase::AfterGuide::None}),
    [](const auto& info) { return std::string(info.param.name); });

// On an empty store, initAppParam writes the first-run defaults: the first-run flag set, logged
// out, the device UUID as account, the fixed password and the current version.
TEST(StartUp, FirstRunDefaultsAndAVersionWrittenOnce)
{
    platform::Window window;
    AppDelegate delegate(&window);
    delegate.initAppParam();
    auto& get = LMLocalDataGet::shared();
    EXPECT_TRUE(get.notFirstRunApp());
    EXPECT_FALSE(get.loginStatus());
    EXPECT_EQ(get.account(), LMDevice::systemUUID());
    EXPECT_EQ(get.passwd(), QStringLiteral("907813"));
    EXPECT_EQ(get.appVersion(), LMDevice::softVersion());

    // A later launch (after an update, say) keeps the first version and the stored login.
    LMLocalDataSet::shared().appVersion(QStringLiteral("0.9(7)"));
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    LMLocalDataSet::shared().loginStatus(true);
    // A second call sees the first-run flag already set and overwrites none of the stored values.
    delegate.initAppParam();
    EXPECT_EQ(get.appVersion(), QStringLiteral("0.9(7)"));
    EXPECT_EQ(get.account(), QStringLiteral("13800138000"));
    EXPECT_TRUE(get.loginStatus());
}

// The picture set is chosen by the screen's longer side: 480, 568, 667 and 736 each have one, and
// 812 has none.
TEST(Guide, PagesPerScreenClassAndTheEnterButtonMadeOnce)
{
    EXPECT_EQ(LMWelcomeViewController::imageNamesForLongerSide(480),
              QStringList({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(LMWelcomeViewController::imageNamesForLongerSide(568).first(), QStringLiteral("001"));
    EXPECT_EQ(LMWelcomeViewController::imageNamesForLongerSide(667).first(), QStringLiteral("0001"));
    EXPECT_EQ(LMWelcomeViewController::imageNamesForLongerSide(736).first(), QStringLiteral("00001"));
    EXPECT_TRUE(LMWelcomeViewController::imageNamesForLongerSide(812).isEmpty());

    // On a 375x812 screen no set fits, so no images load, yet the page control still shows three
    // pages.
    platform::Config::shared().setScreenSize(QSize(375, 812)); // no picture set fits
    platform::Window window;
    auto* guide = new LMWelcomeViewController;
    window.setRootViewController(new platform::NavigationController(guide));
    window.makeKeyAndVisible();
    EXPECT_TRUE(guide->imageMutArray().isEmpty());
    EXPECT_EQ(guide->pageControl()->numberOfPages(), 3);
    // The dots are centred: x = (375 - 36) / 2 = 169 with integer division, and y = 812 - 30 =
    // 782.
    EXPECT_EQ(guide->pageControl()->geometry(), QRect((375 - 36) / 2, 812 - 30, 36, 12));
    // The enter button is created lazily, on reaching the last page.
    EXPECT_EQ(guide->enterMainPageBtn(), nullptr);

    // A short drag springs back, a longer one turns the page.
    QWidget* viewport = guide->contentScrollView()->viewport();
    // A horizontal drag at y 300 that passes its midpoint before release.
    auto drag = [&](int from, int to) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(from, 300));
        QTest::mouseMove(viewport, QPoint((from + to) / 2, 300));
        QTest::mouseMove(viewport, QPoint(to, 300));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(to, 300));
    };
    // A 20-pixel drag springs back to 0, while a 200-pixel drag settles one full viewport width
    // (375) on, at page 1.
    drag(300, 280);
    EXPECT_EQ(guide->contentScrollView()->horizontalScrollBar()->value(), 0);
    drag(300, 100);
    EXPECT_EQ(guide->contentScrollView()->horizontalScrollBar()->value(), 375);
    EXPECT_EQ(guide->pageControl()->currentPage(), 1);
    EXPECT_EQ(guide->enterMainPageBtn(), nullptr);
    scrollToPage(guide, 2);
    // Held in a QPointer so the test can later show the same button is reused rather than deleted
    // and made again.
    QPointer<QPushButton> enter = guide->enterMainPageBtn();
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->text(), QStringLiteral("进入系统"));
    // The button sits in page 2's content: x = 2 * 375 + (375 - 150) / 2 = 862, and y = 812 - 80 =
    // 732.
    EXPECT_EQ(enter->geometry(), QRect(2 * 375 + (375 - 150) / 2, 812 - 80, 150, 40));
    EXPECT_TRUE(enter->isVisible());
    // Leaving the last page hides the button without destroying it.
    scrollToPage(guide, 0);
    EXPECT_FALSE(enter->isVisible());
    scrollToPage(guide, 2);
    EXPECT_EQ(guide->enterMainPageBtn(), enter.data());
    EXPECT_TRUE(enter->isVisible());
}

// On a desktop the guide pages with the arrow keys and a sideways wheel or touchpad swipe as with a
// drag: whole pages only, the dots following.
TEST(Guide, KeysAndWheelTurnWholePages)
{
    platform::Window window;
    auto* guide = new LMWelcomeViewController;
    window.setRootViewController(new platform::NavigationController(guide));
    window.makeKeyAndVisible();
    // Key events go to the focus widget of the active window, so the test waits for activation
    // first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollBar* bar = guide->contentScrollView()->horizontalScrollBar();
    QWidget* viewport = guide->contentScrollView()->viewport();
    // True when both the scroll bar and the dots are on the given page. This test's pages are 320
    // pixels wide.
    const auto at = [&](int page) { return bar->value() == page * 320 && guide->pageControl()->currentPage() == page; };

    EXPECT_EQ(QApplication::focusWidget(), guide);
    const struct
    {
        Qt::Key key;
        int page;
    } keys[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_End, 2},   {Qt::Key_PageUp, 1}};
    for (const auto& row : keys) {
        QTest::keyClick(guide, row.key);
        EXPECT_TRUE(at(row.page)) << row.key << " " << bar->value();
    }

    // Sends a wheel event at (160, 300) in the viewport, with pixel and angle deltas and no scroll
    // phase.
    const auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent event(QPointF(160, 300), viewport->mapToGlobal(QPointF(160, 300)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    // A mouse's sideways notch: one page each way.
    wheel({}, QPoint(-120, 0));
    EXPECT_TRUE(at(2));
    // Lets time pass so the next notch is not taken as part of the same gesture.
    testsupport::spin(450);
    wheel({}, QPoint(120, 0));
    EXPECT_TRUE(at(1));
    testsupport::spin(450);
    // A touchpad swipe of many small steps, going on after the turn: one page, never between two.
    for (int i = 0; i < 30; ++i) {
        wheel(QPoint(-6, 1), QPoint(-18, 3));
        EXPECT_EQ(bar->value() % 320, 0);
    }
    EXPECT_TRUE(at(2));
    ASSERT_NE(guide->enterMainPageBtn(), nullptr);
    EXPECT_TRUE(guide->enterMainPageBtn()->isVisible());
    testsupport::Screenshots::save(&window, QStringLiteral("app-guide-paged-by-wheel"));

    // Enter or Space on the last page is its "进入系统"; on another page they do nothing. (Counted on the
    // button alone: this window has no app to enter.)
    QObject::disconnect(guide->enterMainPageBtn(), &QPushButton::clicked, guide, nullptr);
    // For each key, a counting connection checks that the key does nothing on page 0 and clicks
    // once on the last page. The lambda captures the loop's local entered by reference, so it is
    // disconnected before that variable goes out of scope.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        int entered = 0;
        const QMetaObject::Connection counting =
            QObject::connect(guide->enterMainPageBtn(), &QPushButton::clicked, [&] { ++entered; });
        QTest::keyClick(guide, Qt::Key_Home);
        QTest::keyClick(guide, key);
        EXPECT_EQ(entered, 0) << key;
        QTest::keyClick(guide, Qt::Key_End);
        QTest::keyClick(guide, key);
        EXPECT_EQ(entered, 1) << key;
        QObject::disconnect(counting);
    }
}

// showMainPage builds a new controller and navigation controller on every call. The old pair is
// deleted, possibly later, so the test waits for both QPointers to clear.
TEST(UIManagerRoot, EachCallSetsANewScreenInANewNavigationController)
{
    // A stored login lets the main page be shown.
    apptest::logIn(QStringLiteral("13800138000"), QStringLiteral("token-1"));
    platform::Window window;
    window.makeKeyAndVisible();
    auto& manager = UIManager::sharedInstance();

    manager.showMainPage();
    QPointer<LMMainViewController> first = topAs<LMMainViewController>(window);
    QPointer<platform::NavigationController> firstNavigation = manager.mainNavigationController();
    ASSERT_TRUE(first);
    EXPECT_EQ(window.rootViewController(), firstNavigation.data());

    manager.showMainPage();
    auto* second = topAs<LMMainViewController>(window);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(manager.mainNavigationController(), firstNavigation.data());
    // The old root goes with its stack.
    EXPECT_TRUE(waitUntil([&] { return first.isNull() && firstNavigation.isNull(); }));

    manager.showLoginPage();
    ASSERT_NE(topAs<LMLoginViewController>(window), nullptr);
    EXPECT_EQ(manager.loginNavigationController(), window.rootViewController());
    // sharedInstance keeps returning the same manager across these calls.
    EXPECT_EQ(&UIManager::sharedInstance(), &manager);
}

// Going to the background zeroes the badge but keeps scheduled notifications; coming to the
// foreground zeroes it and clears them too.
TEST(StartUp, BackgroundAndForegroundClearTheBadge)
{
    platform::Window window;
    AppDelegate delegate(&window);
    auto& application = platform::Application::shared();
    application.setDelegate(&delegate);
    application.setApplicationIconBadgeNumber(4);
    application.scheduleLocalNotification({{QStringLiteral("alertBody"), QStringLiteral("停车即将到期")}});

    application.enterBackground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(application.scheduledLocalNotifications().size(), 1);

    application.setApplicationIconBadgeNumber(2);
    application.enterForeground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(application.scheduledLocalNotifications().isEmpty());
    application.setDelegate(nullptr);
}

TEST(AppFontTest, ChineseLabelsShapeToRealGlyphs)
{
    // After install(), a label's default font is the app's family, and every character of the text
    // is in it.
    AppFont::install();
    const QString text = QStringLiteral("澄岚停车进入系统");
    QLabel label(text);
    EXPECT_EQ(label.font().family(), AppFont::family());
    const QFontMetrics metrics(label.font());
    for (const QChar c : text)
        EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << int(c.unicode());

    // The screens' "system font" of any size and weight is the app's font by name, alone: a font naming more
    // families sets off Qt's search of their fallbacks, which sorts every installed font.
    for (const unsigned type : {0u, 1u}) {
        // Both types at size 17 must name the app's family alone, compared case-insensitively.
        const QStringList families = LMTool::sharedServer().fontsCustomWithSize(17, type).families();
        ASSERT_EQ(families.size(), 1) << families.join(u',').toStdString();
        EXPECT_EQ(families[0].compare(AppFont::family(), Qt::CaseInsensitive), 0) << families[0].toStdString();
    }
    // The label's font and the custom font are both shaped. Each run must come from the named
    // family and contain no glyph 0. With all eight characters in the BMP, eight glyphs are
    // expected.
    for (const QFont& font : {label.font(), LMTool::sharedServer().fontsCustomWithSize(17, 0)}) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            EXPECT_TRUE(run.rawFont().familyName().contains(QStringLiteral("WenQuanYi"), Qt::CaseInsensitive))
                << run.rawFont().familyName().toStdString();
            for (quint32 index : run.glyphIndexes()) {
                EXPECT_NE(index, 0u); // 0 is the missing-glyph box
                ++glyphs;
            }
        }
        EXPECT_EQ(glyphs, text.size());
    }
}

TEST(AppFontTest, OwnConfigurationDrawsEveryNameAndScriptInTheAppFont)
{
    if (!QFileInfo(AppFont::fontFolder()).isDir())
        GTEST_SKIP() << "no " << AppFont::fontFolder().toStdString();
    // Matches each family name through the app's configuration with the usual fontconfig steps:
    // parse, substitute, default substitute, match.
    FcConfig* config = AppFont::ownConfiguration(AppFont::fontFolder());
    ASSERT_NE(config, nullptr);
    // Whatever family a screen names that no font holds, the match is the app's font, and it has hanzi,
    // Latin, digits and signs.
    for (const char* family : {"WenQuanYi Micro Hei", "Sans Serif", "sans-serif", "Helvetica", "monospace"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        ASSERT_NE(match, nullptr) << family;
        FcChar8* file = nullptr;
        FcCharSet* characters = nullptr;
        ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch) << family;
        ASSERT_EQ(FcPatternGetCharSet(match, FC_CHARSET, 0, &characters), FcResultMatch) << family;
        // The folder plus '/' prefix keeps a sibling folder sharing the name's start from counting
        // as inside.
        EXPECT_TRUE(QString::fromUtf8(reinterpret_cast<const char*>(file)).startsWith(AppFont::fontFolder() + u'/'))
            << family << ": " << file;
        // The U"" literal includes its terminating 0, which the c == 0 test lets through.
        for (const char32_t c : U"澄岚停车Ab09.:¥-")
            EXPECT_TRUE(c == 0 || FcCharSetHasChar(characters, c)) << family << ": " << quint32(c);
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
}

// What the app's text falls back to where its font has no glyph: the fonts fontconfig sorts behind the
// app's family, in that order, as the text layout asks for them.
TEST(AppFontTest, CharactersTheAppFontLacksComeFromTheSystemsFontsBehindIt)
{
    if (!QFileInfo(AppFont::fontFolder()).isDir())
        GTEST_SKIP() << "no " << AppFont::fontFolder().toStdString();
    FcConfig* config = AppFont::ownConfiguration(AppFont::fontFolder());
    ASSERT_NE(config, nullptr);
    const QByteArray family = AppFont::family().toUtf8();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.constData()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trim off, FcFontSort returns every font in preference order, and the app's font must
    // come first.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    ASSERT_NE(sorted, nullptr);
    ASSERT_GT(sorted->nfont, 0);
    const auto fileOf = [](const FcPattern* font) {
        FcChar8* file = nullptr;
        FcPatternGetString(font, FC_FILE, 0, &file);
        return file ? QString::fromUtf8(reinterpret_cast<const char*>(file)) : QString();
    };
    EXPECT_TRUE(fileOf(sorted->fonts[0]).startsWith(AppFont::fontFolder() + u'/'))
        << fileOf(sorted->fonts[0]).toStdString();

    // A nickname's characters: hanzi and Latin the app's font draws; a smiley, an emoji and Arabic it lacks.
    const struct
    {
        char32_t character;
        bool inAppFont;
    } cases[] = {{U'小', true}, {U'明', true}, {U'A', true}, {U'☺', false},
                 {U'😀', false}, {U'ب', false}, {U'م', false}};
    for (const auto& c : cases) {
        QString drawnBy;
        // The first font in sorted order whose charset has the character is the one taken to draw
        // it; the loop stops there.
        for (int i = 0; i < sorted->nfont && drawnBy.isEmpty(); ++i) {
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch &&
                FcCharSetHasChar(characters, c.character))
                drawnBy = fileOf(sorted->fonts[i]);
        }
        EXPECT_FALSE(drawnBy.isEmpty()) << "no font for U+" << std::hex << quint32(c.character);
        EXPECT_EQ(drawnBy.startsWith(AppFont::fontFolder() + u'/'), c.inAppFont)
            << "U+" << std::hex << quint32(c.character) << " drawn by " << drawnBy.toStdString();
    }
    FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}

namespace {

// The families of a configuration's fonts outside the folder (the system's).
QStringList familiesOutside(FcConfig* config, const QString& folder)
{
    QStringList families;
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            !QString::fromUtf8(reinterpret_cast<const char*>(file)).startsWith(folder + u'/'))
            families << QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    return families;
}

// The fonts of the app's configuration, the first frame's and the one after it, in force for one test: the
// configuration in force before comes back at its end, and Qt's font database is filled anew from it.
class AppFontConfiguration : public ::testing::Test
{
protected:
    // A skipped test leaves before null, and TearDown then does nothing. Otherwise a reference is
    // taken on the configuration in force, so it survives until it is restored.
    void SetUp() override
    {
        if (!QFileInfo(AppFont::fontFolder()).isDir())
            GTEST_SKIP() << "no " << AppFont::fontFolder().toStdString();
        before = FcConfigReference(nullptr);
    }
    void TearDown() override
    {
        if (!before)
            return;
        // Restores the earlier configuration, then drops the reference taken in SetUp.
        EXPECT_TRUE(AppFont::setConfiguration(before));
        FcConfigDestroy(before);
    }

    FcConfig* before = nullptr;
};

} // namespace

// Qt lists and registers every font of the configuration in force at its first text, and sorts them all
// for fallbacks: the first frame is drawn from a configuration of the app's font alone, whatever else is
// installed, and Qt's font database holds no other.
TEST_F(AppFontConfiguration, TheFirstFrameIsDrawnFromTheAppsFontAlone)
{
    // A configuration with the system fonts is built only to learn their families, then destroyed.
    FcConfig* withSystemFonts = AppFont::ownConfiguration(AppFont::fontFolder());
    ASSERT_NE(withSystemFonts, nullptr);
    const QStringList systemFamilies = familiesOutside(withSystemFonts, AppFont::fontFolder());
    FcConfigDestroy(withSystemFonts);

    // After switching, neither the current configuration nor Qt's font database may hold any of
    // those families.
    ASSERT_TRUE(AppFont::useOwnConfiguration());
    EXPECT_EQ(familiesOutside(FcConfigGetCurrent(), AppFont::fontFolder()), QStringList());
    EXPECT_TRUE(QFontDatabase::hasFamily(AppFont::family()));
    for (const QString& family : systemFamilies)
        EXPECT_FALSE(QFontDatabase::hasFamily(family)) << family.toStdString();
}

// Once the first frame is painted, the system's fonts join behind the app's: what it lacks (a smiley, an
// emoji, Arabic) is drawn by a system font, and what it has by the app's font still.
TEST_F(AppFontConfiguration, AfterTheFirstFrameTheSystemsFontsDrawWhatTheAppsFontLacks)
{
    ASSERT_TRUE(AppFont::useOwnConfiguration());
    const QString text = QStringLiteral("小明A☺😀بم");
    // The family drawing each character, and whether it has a glyph for it (not the box).
    const auto drawn = [&text] {
        QFont font;
        font.setFamilies({AppFont::family()});
        font.setPixelSize(17);
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<std::pair<QString, bool>> characters;
        for (int at = 0; at < text.size(); at += text[at].isHighSurrogate() ? 2 : 1) {
            const QList<QGlyphRun> runs = layout.glyphRuns(at, text[at].isHighSurrogate() ? 2 : 1);
            const QList<quint32> glyphs = runs.value(0).glyphIndexes();
            characters.append({runs.value(0).rawFont().familyName(), !glyphs.isEmpty() && !glyphs.contains(0u)});
        }
        return characters;
    };
    const auto appFontDrawsAll = [&] {
        const auto characters = drawn();
        return std::all_of(characters.cbegin(), characters.cend(),
                           [](const auto& character) { return character.first == AppFont::family(); });
    };
    // Before the system fonts join, every character reports the app's family, even those it draws
    // as boxes.
    EXPECT_TRUE(appFontDrawsAll());

    ASSERT_TRUE(AppFont::addSystemFontsBehind());
    // A second call reports false: the system fonts are added only once.
    EXPECT_FALSE(AppFont::addSystemFontsBehind()); // once
    // The system fonts join asynchronously, so the test polls for up to 30 seconds for a change in
    // the drawing family.
    ASSERT_TRUE(waitUntil([&] { return !appFontDrawsAll(); }, 30000));
    const auto characters = drawn();
    ASSERT_EQ(characters.size(), 7);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const auto& [family, hasGlyph] = characters[i];
        EXPECT_TRUE(hasGlyph) << "character " << i << " drawn as a box by " << family.toStdString();
        // The first three characters come from the app's font; the smiley, the emoji and the two
        // Arabic letters come from another family, each with a real glyph.
        EXPECT_EQ(family == AppFont::family(), i < 3) << "character " << i << " drawn by " << family.toStdString();
    }
}

TEST(AppFontTest, AFolderWithoutFontsLeavesTheSystemConfiguration)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Both an empty folder and a missing one give no configuration, and useOwnConfiguration leaves
    // the current fontconfig configuration in place.
    for (const QString& folder : {empty.path(), empty.path() + QStringLiteral("/missing")}) {
        EXPECT_EQ(AppFont::ownConfiguration(folder), nullptr) << folder.toStdString();
        FcConfig* before = FcConfigGetCurrent();
        EXPECT_FALSE(AppFont::useOwnConfiguration(folder)) << folder.toStdString();
        EXPECT_EQ(FcConfigGetCurrent(), before);
    }
}
