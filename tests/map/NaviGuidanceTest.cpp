// Guidance inside a screen with the driving and speech doubles: the order of a guidance, silent failure,
// prompts handed over at once, the close with its farewell, and how the map and the lot detail keep or
// renew their driving view and synthesizer; the route preview never guides.
#include "GuidanceFixture.h"

#include <QPushButton>
#include <QScrollArea>

#include "map/LMNaviGuidance.h"
#include "map/LMParklotsDetailViewController.h"
#include "map/LMRoutePlanningViewController.h"
#include "platform/DriveView.h"
#include "platform/Toast.h"
#include "support/DesktopKeys.h"
#include "ui/LMNaviBaseViewController.h"

using guidancetest::GuidanceTest;
using guidancetest::shortRoute;
using testsupport::DriveManagerFake;
using testsupport::SpeechSynthesizerFake;
using testsupport::waitUntil;

namespace {

// A lot with coordinates but no distance, shared by the detail-based tests.
LMParklotsForTAVL demoLot()
{
    LMParklotsForTAVL lot;
    lot.code = QStringLiteral("CL0001");
    lot.name = QStringLiteral("澄岚中心广场停车场");
    lot.lat = 30.2761f;
    lot.lon = 120.1566f;
    lot.emptyNum = 3;
    lot.totalNum = 8;
    return lot;
}

// Fakes record each DriveManager in drives and each synthesizer in voices; last() is the newest.
class NaviGuidance : public GuidanceTest
{
protected:
    // The map screen's way: guidance inside a plain screen, renewed every time.
    LMNaviGuidance* mapGuidance()
    {
        // The plain screen owns the guidance built with FreshEachTime, as the map builds it.
        auto* screen = new platform::ViewController;
        push(screen);
        return new LMNaviGuidance(screen, LMNaviGuidance::Mode::FreshEachTime);
    }
    // Unlike the map's, the detail screen owns its guidance, reached through guidance().
    LMParklotsDetailViewController* detail()
    {
        auto* screen = new LMParklotsDetailViewController;
        screen->setParklotsForTAVL(demoLot());
        screen->setLocationCoord({30.2741, 120.1551});
        push(screen);
        return screen;
    }
    // A route answered and guidance under way.
    void guide(LMNaviGuidance* guidance)
    {
        ASSERT_TRUE(waitUntil([&] { return drives.last() && drives.last()->routeRequests().size() == 1; }));
        drives.last()->answerRoute(shortRoute());
        ASSERT_TRUE(waitUntil([&] { return guidance->isGuiding(); }));
    }
    // Calls the close handler directly with the drive view, as the view's close button would.
    void close(LMNaviGuidance* guidance)
    {
        ASSERT_NE(guidance->naviDriveView(), nullptr);
        guidance->onCloseButtonClicked(guidance->naviDriveView());
    }
};

// configureSpeechEngine sets the login values and the shared synthesizer's parameters. An empty
// "tts_audio_path" is expected as well.
TEST_F(NaviGuidance, SpeechSettingsOfTheMapsLoading)
{
    LMNaviGuidance::configureSpeechEngine();
    EXPECT_EQ(platform::SpeechSynthesizer::loginValue(QStringLiteral("appid")), QStringLiteral("3d9e71b0"));
    EXPECT_EQ(platform::SpeechSynthesizer::loginValue(QStringLiteral("timeout")), QStringLiteral("20000"));
    const auto synthesizer = platform::SpeechSynthesizer::shared();
    const std::pair<const char*, const char*> parameters[] = {
        {"speed", "50"}, {"volume", "50"}, {"voice_name", "xiaoyan"}, {"sample_rate", "8000"}, {"tts_audio_path", ""}};
    for (const auto& [key, value] : parameters)
        EXPECT_EQ(synthesizer->parameter(QLatin1String(key)), QLatin1String(value)) << key;
}

// routeCalWithStartLat takes start latitude, start longitude, end latitude and end longitude, as
// the request checks below confirm. One start, one end, no waypoints, strategy 0.
TEST_F(NaviGuidance, SuccessShowsTheViewOverTheScreenStartsGuidanceAndSpeaksEveryPromptAtOnce)
{
    LMNaviGuidance* guidance = mapGuidance();
    guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2761f, 120.1566f);
    DriveManagerFake* manager = drives.last();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->routeRequests().size(), 1);
    const auto request = manager->routeRequests().first();
    ASSERT_EQ(request.starts.size(), 1);
    ASSERT_EQ(request.ends.size(), 1);
    EXPECT_FLOAT_EQ(request.starts.first().latitude, 30.2741f);
    EXPECT_FLOAT_EQ(request.ends.first().longitude, 120.1566f);
    EXPECT_TRUE(request.ways.isEmpty());
    EXPECT_EQ(request.strategy, 0);
    // Nothing shows until the route is calculated.
    EXPECT_FALSE(guidance->naviDriveView()->isVisible());
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    guide(guidance);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(guidance->naviDriveView()->isVisible());
    EXPECT_EQ(guidance->naviDriveView()->geometry(), navigation->topViewController()->rect());
    // The view must follow the screen's later size, not only match it once.
    navigation->topViewController()->resize(320, 500); // as the bar slides away
    EXPECT_EQ(guidance->naviDriveView()->geometry(), QRect(0, 0, 320, 500));
    EXPECT_FALSE(guidance->naviDriveView()->route().isEmpty()); // attached to the manager
    EXPECT_EQ(manager->startCount(), 1);

    // A prompt during another is handed over at once, not queued.
    manager->speak(QStringLiteral("前方500米左转，进入学院路"));
    manager->speak(QStringLiteral("前方200米左转，进入学院路"));
    auto voice = voices.last();
    ASSERT_TRUE(waitUntil([&] { return voice->spoken().size() == 2; }));
    EXPECT_EQ(voice->spoken(),
              (QStringList{QStringLiteral("前方500米左转，进入学院路"), QStringLiteral("前方200米左转，进入学院路")}));
}

// A failed route shows no view, keeps the bar, never starts, raises no toast and says nothing.
TEST_F(NaviGuidance, AFailedRouteChangesNothing)
{
    platform::Toast::clearRecentTexts();
    LMNaviGuidance* guidance = mapGuidance();
    guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2761f, 120.1566f);
    drives.last()->failRoute(QStringLiteral("NO_ROUTE"));
    testsupport::spin(100);
    EXPECT_FALSE(guidance->naviDriveView()->isVisible());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(drives.last()->startCount(), 0);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
    EXPECT_TRUE(voices.last()->spoken().isEmpty());
}

// Closing during a prompt stops it exactly once, then speaks the farewell. The farewell is still
// being spoken 50 ms later, which shows the stop came before it.
TEST_F(NaviGuidance, CloseCutsThePromptThenTheFarewellIsHeardAndEverythingIsPutBack)
{
    LMNaviGuidance* guidance = mapGuidance();
    guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2761f, 120.1566f);
    guide(guidance);
    QPointer<DriveManagerFake> manager = drives.last();
    manager->speak(QStringLiteral("前方500米左转，进入学院路"));
    auto voice = voices.last();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));

    close(guidance);
    EXPECT_EQ(voice->stopCount(), 1);
    EXPECT_EQ(voice->spoken().last(), LMNaviGuidance::farewell);
    // Stopped before the farewell, not after: it is still being spoken.
    testsupport::spin(50);
    EXPECT_TRUE(voice->isSpeaking());
    voice->finishSpeaking();
    EXPECT_TRUE(waitUntil([&] { return !voice->isSpeaking(); }));

    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(guidance->naviDriveView()->isVisible());
    EXPECT_EQ(guidance->driveManager(), nullptr);
    // The QPointer going null shows the close deleted the drive manager, not just detached it.
    EXPECT_TRUE(manager.isNull());
}

// Once the shared synthesizer is destroyed, the next route calculation builds a new view, deleting
// the first, and takes a second synthesizer. Prompts then go to that newest one.
TEST_F(NaviGuidance, TheMapMakesANewViewAndTakesTheSynthesizerAnewForEveryGuidance)
{
    LMNaviGuidance* guidance = mapGuidance();
    guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2761f, 120.1566f);
    guide(guidance);
    QPointer<platform::DriveView> firstView = guidance->naviDriveView();
    close(guidance);
    // The map's back destroys the shared synthesizer; guidance from another lot follows.
    platform::SpeechSynthesizer::destroy();
    guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2701f, 120.1591f);
    ASSERT_TRUE(waitUntil([&] { return firstView.isNull(); }));
    ASSERT_NE(guidance->naviDriveView(), nullptr);
    ASSERT_EQ(voices.made.size(), 2);
    EXPECT_EQ(guidance->synthesizer(), voices.last());
    drives.last()->answerRoute(shortRoute());
    ASSERT_TRUE(waitUntil([&] { return guidance->isGuiding(); }));
    drives.last()->speak(QStringLiteral("右转"));
    EXPECT_TRUE(waitUntil([&] { return voices.last()->spoken() == QStringList{QStringLiteral("右转")}; }));
}

// configureSpeechEngine comes first so the synthesizer made later carries its parameters. After
// close, the release waits for both speechReleaseDelayMs and the farewell's end. The next guidance
// reuses the view but takes a new synthesizer.
TEST_F(NaviGuidance, TheDetailKeepsItsViewAndAfterTheDelayedReleaseSpeaksThroughALiveSynthesizer)
{
    LMNaviGuidance::configureSpeechEngine();
    LMParklotsDetailViewController* screen = detail();
    LMNaviGuidance* guidance = screen->guidance();
    screen->naviBtnAction();
    guide(guidance);
    platform::DriveView* view = guidance->naviDriveView();
    auto first = voices.last();
    close(guidance);
    EXPECT_FALSE(navigation->isNavigationBarHidden()); // the bar comes back at once

    // The engine is released 1.0 s after the close, but not before the farewell is over.
    testsupport::spin(LMNaviGuidance::speechReleaseDelayMs + 300);
    // The delay has passed, but the farewell is still speaking, so the first synthesizer is still
    // held.
    EXPECT_EQ(guidance->synthesizer(), first);
    first->finishSpeaking();
    ASSERT_TRUE(waitUntil([&] { return guidance->synthesizer() == nullptr; }));
    EXPECT_EQ(first->spoken().last(), LMNaviGuidance::farewell);

    screen->naviBtnAction();
    EXPECT_EQ(guidance->naviDriveView(), view);
    ASSERT_EQ(voices.made.size(), 2);
    auto second = voices.last();
    EXPECT_EQ(guidance->synthesizer(), second);
    EXPECT_EQ(second->parameter(QStringLiteral("voice_name")), QStringLiteral("xiaoyan"));
    ASSERT_TRUE(waitUntil([&] { return drives.last() && drives.last()->routeRequests().size() == 1; }));
    drives.last()->answerRoute(shortRoute());
    ASSERT_TRUE(waitUntil([&] { return guidance->isGuiding(); }));
    drives.last()->speak(QStringLiteral("左转，进入学院路"));
    EXPECT_TRUE(waitUntil([&] { return second->spoken() == QStringList{QStringLiteral("左转，进入学院路")}; }));
}

// Back from the detail while a prompt plays deletes the manager at once, stops the voice and
// clears its delegate before the screen is popped.
TEST_F(NaviGuidance, TheDetailsBackReleasesGuidanceAndSilencesSpeech)
{
    LMParklotsDetailViewController* screen = detail();
    screen->naviBtnAction();
    guide(screen->guidance());
    QPointer<DriveManagerFake> manager = drives.last();
    manager->speak(QStringLiteral("前方500米左转，进入学院路"));
    auto voice = voices.last();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    screen->returnBtnAction();
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(waitUntil([&] { return !voice->isSpeaking(); }));
    EXPECT_EQ(voice->delegate(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}

// With no setLocationCoord, both the guidance request and the preview request start from 0, 0.
TEST_F(NaviGuidance, WithoutAPositionGuidanceAndPreviewStartFromZero)
{
    auto* screen = new LMParklotsDetailViewController;
    screen->setParklotsForTAVL(demoLot());
    push(screen);
    screen->naviBtnAction();
    ASSERT_NE(drives.last(), nullptr);
    const auto start = drives.last()->routeRequests().first().starts.first();
    EXPECT_EQ(start.latitude, 0.f);
    EXPECT_EQ(start.longitude, 0.f);

    screen->routePlanning();
    auto* preview = qobject_cast<LMRoutePlanningViewController*>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(waitUntil([&] { return preview->driveManager() != nullptr; }));
    EXPECT_EQ(drives.last()->routeRequests().first().starts.first().latitude, 0.f);
}

// The preview only plans: showMode 2, no controls, no start and no synthesizer, even when the
// manager speaks. Its back deletes the manager but leaves a shown progress HUD visible.
TEST_F(NaviGuidance, ThePreviewShowsTheRouteWithoutGuidingAndStopsWhenLeft)
{
    auto* preview = new LMRoutePlanningViewController;
    preview->setStartCoord({30.2741, 120.1551});
    preview->setEndCoord({30.2761, 120.1566});
    push(preview);
    EXPECT_EQ(preview->title(), QStringLiteral("路线规划"));
    QPointer<DriveManagerFake> manager = drives.last();
    ASSERT_FALSE(manager.isNull());
    const auto request = manager->routeRequests().first();
    EXPECT_FLOAT_EQ(request.starts.first().latitude, 30.2741f);
    EXPECT_FLOAT_EQ(request.ends.first().latitude, 30.2761f);
    EXPECT_EQ(request.strategy, 0);
    manager->answerRoute(shortRoute());
    ASSERT_TRUE(waitUntil([&] { return preview->naviDriveView()->isVisible(); }));
    EXPECT_EQ(preview->naviDriveView()->showMode(), 2);
    EXPECT_FALSE(preview->naviDriveView()->showControls());
    manager->speak(QStringLiteral("右转"));
    testsupport::spin(50);
    EXPECT_EQ(manager->startCount(), 0);
    EXPECT_TRUE(voices.made.isEmpty());

    platform::ProgressHUD::show();
    preview->returnBtnAction();
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(platform::ProgressHUD::isVisible()); // back leaves the progress indicator alone
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}

// The driver clicked in the lot's rules, which took the focus, then 路线: Escape as the desktop sends it leaves
// the preview, then the lot.
TEST_F(NaviGuidance, EscapeLeavesThePreview)
{
    // Escape is sent to the active window, so the window must be active first.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    LMParklotsDetailViewController* lot = detail();
    auto* rules = lot->findChild<QScrollArea*>(QStringLiteral("tableView"));
    ASSERT_NE(rules, nullptr);
    // A click near the top right of the rules viewport gives the scroll area focus before the
    // preview opens.
    QTest::mouseClick(rules->viewport(), Qt::LeftButton, {}, QPoint(rules->viewport()->width() - 3, 3));
    QTest::mouseClick(lot->findChild<QPushButton*>(QStringLiteral("routePlanning")), Qt::LeftButton);
    auto* preview = qobject_cast<LMRoutePlanningViewController*>(navigation->topViewController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(waitUntil([&] { return drives.last() && drives.last()->routeRequests().size() == 1; }));
    drives.last()->answerRoute(shortRoute());
    ASSERT_TRUE(waitUntil([&] { return preview->naviDriveView()->isVisible(); }));
    testsupport::pressKey(Qt::Key_Escape);
    // The first Escape must pop the preview and let the lot fully appear before the second one
    // leaves it.
    EXPECT_TRUE(waitUntil([&] {
        return navigation->topViewController() == lot &&
               lot->appearance() == platform::ViewController::Appearance::Appeared;
    }));
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}

// Escape as the desktop sends it, during guidance over the map (a screen of the map's kind, guidance made anew
// each time) and over the lot detail: it does what 退出 does (guidance ends with its farewell, the bar is back,
// the screen stays with what it showed); the next Escape leaves the screen.
TEST_F(NaviGuidance, EscapeDuringGuidanceDoesWhatExitDoes)
{
    // Runs the same checks over a map-kind screen and over the lot detail.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const bool lotDetail : {false, true}) {
        SCOPED_TRACE(lotDetail ? "lot detail" : "map");
        LMNaviGuidance* guidance = nullptr;
        platform::ViewController* screen = nullptr;
        if (lotDetail) {
            LMParklotsDetailViewController* lot = detail();
            screen = lot;
            guidance = lot->guidance();
            lot->naviBtnAction();
        } else {
            screen = new LMNaviBaseViewController;
            push(screen);
            guidance = new LMNaviGuidance(screen, LMNaviGuidance::Mode::FreshEachTime);
            guidance->routeCalWithStartLat(30.2741f, 120.1551f, 30.2761f, 120.1566f);
        }
        guide(guidance);
        auto voice = voices.last();

        // Escape ends guidance like the exit button: farewell last, manager gone, bar back, screen
        // still on top. value() gives an empty string on an empty list instead of going out of
        // range.
        testsupport::pressKey(Qt::Key_Escape);
        EXPECT_FALSE(guidance->isGuiding());
        EXPECT_EQ(guidance->driveManager(), nullptr);
        EXPECT_EQ(voice->spoken().value(voice->spoken().size() - 1), LMNaviGuidance::farewell);
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        testsupport::spin(50);
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_FALSE(guidance->naviDriveView() && guidance->naviDriveView()->isVisible());

        // A second Escape, with guidance over, leaves the screen itself.
        testsupport::pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
        // Ends the farewell and forgets this pass's driving fakes before the next pass.
        voice->finishSpeaking();
        drives.made.clear();
    }
}

} // namespace
