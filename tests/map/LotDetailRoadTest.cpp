// The lot detail end to end against the devserver in a real window: a demo lot's rules, guidance along
// the demo streets with the simulated car and the real speech engine up to the arrival and the farewell,
// and the route preview.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "RoadSpeech.h"
#include "map/LMNaviGuidance.h"
#include "map/LMParklotsDetailViewController.h"
#include "map/LMRoutePlanningViewController.h"
#include "platform/Config.h"
#include "platform/DriveView.h"
#include "platform/NavigationController.h"
#include "platform/ProgressRingView.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/ViewTag.h"
#include "support/AppRoadTest.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using testsupport::waitUntil;

namespace {

using roadspeech::kArrival;

class LotDetailRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        AppRoadTest::SetUp();
        platform::Config::shared().setPlaceServer(devserver.baseUrl());
        ASSERT_TRUE(speech.wavDir.isValid());
        speech.install();
        root = new platform::ViewController;
        navigationController = new platform::NavigationController(root);
        window.setRootViewController(navigationController);
        window.show();
    }
    void TearDown() override
    {
        window.setRootViewController(nullptr);
        testsupport::turnEventLoop();
        speech.uninstall();
        AppRoadTest::TearDown();
    }

    // The demo lot by the city centre, opened as the map opens it, the driver at the centre.
    LMParklotsDetailViewController* openDemoLot()
    {
        LMParklotsForTAVL lot;
        lot.code = QStringLiteral("CL0001");
        lot.name = QStringLiteral("澄岚中心广场停车场");
        lot.lat = 30.2761f;
        lot.lon = 120.1566f;
        lot.emptyNum = 2;
        lot.totalNum = 6;
        lot.distance = QStringLiteral("0.25");
        auto* screen = new LMParklotsDetailViewController;
        screen->setParklotsForTAVL(lot);
        screen->setLocationCoord({30.2741, 120.1551});
        navigationController->pushViewController(screen, true);
        return screen;
    }
    QStringList wavFiles() const { return speech.wavFiles(); }
    static QStringList texts(QWidget* screen, const char* name)
    {
        QStringList found;
        for (QLabel* label : screen->findChildren<QLabel*>(QLatin1String(name)))
            found.append(label->text());
        return found;
    }
    static void tap(QWidget* widget)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    roadspeech::RoadSpeech speech;
    std::shared_ptr<QStringList> spoken = speech.spoken;
    platform::ViewController* root = nullptr;
    platform::NavigationController* navigationController = nullptr;
};

TEST_F(LotDetailRoadTest, RulesThenGuidanceToTheLotWithSpokenPromptsThenThePreview)
{
    LMNaviGuidance::configureSpeechEngine(); // as the map does when it loads
    LMParklotsDetailViewController* screen = openDemoLot();
    ASSERT_TRUE(waitUntil([&] { return texts(screen, "feeLabel").size() == 3; }, 10000));
    EXPECT_EQ(texts(screen, "feeLabel"),
              (QStringList{QStringLiteral("3元/小时 5元/首小时 每天30元封顶"), QStringLiteral("1元/小时   每天5元封顶"),
                           QStringLiteral("免费")}));
    EXPECT_EQ(texts(screen, "timeLabel"), (QStringList{QStringLiteral("08:00-19:59"), QStringLiteral("20:00-23:59"),
                                                       QStringLiteral("00:00-07:59")}));
    auto* ring = screen->findChild<platform::ProgressRingView*>(QStringLiteral("progressRing"));
    ASSERT_TRUE(waitUntil([&] { return ring->progress() > 0; }));
    EXPECT_DOUBLE_EQ(ring->progress(), 2.0 / 6.0);
    testsupport::Screenshots::save(&window, QStringLiteral("lot-detail"));

    // 导航: a route along the demo streets, driven by the simulated car.
    tap(platform::viewWithTag(screen->findChild<QWidget*>(QStringLiteral("bottomBar")), 202));
    LMNaviGuidance* guidance = screen->guidance();
    ASSERT_TRUE(waitUntil([&] { return guidance->isGuiding(); }, 10000));
    platform::DriveManager* manager = guidance->driveManager();
    ASSERT_TRUE(manager->isSimulating());
    ASSERT_GE(manager->route().steps.size(), 2);
    EXPECT_FALSE(manager->route().steps.first().road.isEmpty());
    EXPECT_TRUE(navigationController->isNavigationBarHidden());
    ASSERT_TRUE(waitUntil([&] { return !spoken->isEmpty(); }));
    EXPECT_TRUE(spoken->first().startsWith(QStringLiteral("开始导航"))) << spoken->first().toStdString();

    ASSERT_TRUE(speech.driveToArrival(guidance, [&] {
        testsupport::spin(300); // tiles arrive
        testsupport::Screenshots::save(&window, QStringLiteral("lot-detail-guidance"));
    }));
    EXPECT_EQ(spoken->last(), kArrival);
    EXPECT_EQ(spoken->count(kArrival), 1);
    for (const QString& text : *spoken)
        EXPECT_FALSE(text.isEmpty());
    // Real sound from the engine for what was said.
    ASSERT_TRUE(waitUntil([&] { return wavFiles().size() >= 2; }, 10000));
    for (const QString& file : wavFiles())
        EXPECT_GT(QFileInfo(speech.wavDir.filePath(file)).size(), 44) << file.toStdString();

    // Closing, once the arrival has been said: the farewell is spoken in full, then the engine is released.
    ASSERT_TRUE(waitUntil([&] { return !guidance->synthesizer()->isSpeaking(); }, 20000));
    const qsizetype soundsBefore = wavFiles().size();
    tap(guidance->naviDriveView()->findChild<QPushButton*>(QStringLiteral("closeButton")));
    EXPECT_EQ(spoken->last(), LMNaviGuidance::farewell);
    EXPECT_FALSE(navigationController->isNavigationBarHidden());
    EXPECT_EQ(guidance->driveManager(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return guidance->synthesizer() == nullptr; }, 20000));
    EXPECT_EQ(wavFiles().size(), soundsBefore + 1);

    // 路线: the preview shows the route and guides nowhere.
    tap(platform::viewWithTag(screen->findChild<QWidget*>(QStringLiteral("bottomBar")), 200));
    LMRoutePlanningViewController* preview = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            preview = qobject_cast<LMRoutePlanningViewController*>(navigationController->topViewController());
            return preview && preview->naviDriveView() && preview->naviDriveView()->isVisible();
        },
        10000));
    EXPECT_FALSE(preview->naviDriveView()->route().isEmpty());
    EXPECT_FALSE(preview->driveManager()->isNavigating());
    testsupport::spin(300);
    testsupport::Screenshots::save(&window, QStringLiteral("route-preview"));
    const qsizetype said = spoken->size();
    preview->returnBtnAction();
    EXPECT_TRUE(waitUntil([&] { return navigationController->topViewController() == screen; }));
    EXPECT_EQ(spoken->size(), said);
}

} // namespace
