// The nearby map end to end against the devserver in a real window: login, the main menu's nearby
// entry, the lots around the demo position, a lot's callout, a destination found by search, and from
// the callout the lot detail, the route preview and spoken guidance to the lot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "RoadSpeech.h"
#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutView.h"
#include "map/LMNearbyPageViewController.h"
#include "map/LMNearbySearchViewController.h"
#include "map/LMParklotsDetailViewController.h"
#include "map/LMRoutePlanningViewController.h"
#include "platform/Application.h"
#include "platform/DriveView.h"
#include "platform/MapTileCache.h"
#include "platform/MapView.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "support/AppRoadTest.h"
#include "support/FakeLocationService.h"
#include "support/LotMarkers.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using testsupport::markerOf;
using testsupport::waitUntil;

namespace {

const platform::Coordinate kDemo{30.274100, 120.155100};

class NearbyRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        AppRoadTest::SetUp();
        platform::Config::shared().setPlaceServer(devserver.baseUrl());
        platform::Config::shared().setMapTiles(QString());
        platform::UserDefaults::standard().setBoolean(QStringLiteral("everLaunched"), true);
        testsupport::FakeLocationService::install();
        testsupport::FakeLocationService::setPosition(kDemo);
        ASSERT_TRUE(speech.wavDir.isValid());
        speech.install();
    }
    void TearDown() override
    {
        // The window hears the keyboard go while it is being torn down otherwise.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        testsupport::FakeLocationService::uninstall();
        AppRoadTest::TearDown();
        speech.uninstall();
    }

    // Logs in and opens the main menu's nearby map.
    LMNearbyPageViewController* openNearby()
    {
        auto* menu = logIn();
        if (!menu)
            return nullptr;
        QTest::mouseClick(qobject_cast<QAbstractButton*>(platform::viewWithTag(menu, 1001)), Qt::LeftButton);
        return waitForTop<LMNearbyPageViewController>();
    }
    // The lot's marker selected, its callout shown (once the lot is on the map).
    static CustomCalloutView* openCallout(LMNearbyPageViewController* nearby, const QString& code)
    {
        platform::MapView* map = nearby->mapView();
        if (!waitUntil([&] { return markerOf(map, code) != nullptr; }, 10000))
            return nullptr;
        map->deselectAnnotation(markerOf(map, code), false);
        map->selectAnnotation(markerOf(map, code));
        CustomCalloutView* callout = nearby->calloutView();
        return waitUntil([&] { return callout->isVisible() && callout->park().code.toString() == code; }) ? callout
                                                                                                          : nullptr;
    }
    static void tap(QWidget* widget)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // The status strip's clock is not drawn over the turn panel's texts.
    void expectTurnPanelBelowTheClock(LMNaviGuidance* guidance)
    {
        for (const char* name : {"nextDistanceLabel", "nextTurnLabel"}) {
            auto* part = guidance->naviDriveView()->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(part, nullptr) << name;
            EXPECT_GE(part->mapTo(&window, QPoint()).y(), platform::Application::shared().statusBarHeight()) << name;
        }
    }
    // The map's position button, once shown: above the callout, or in its corner without one.
    static void expectPositionButtonPlaced(LMNearbyPageViewController* nearby)
    {
        auto* position = nearby->findChild<QWidget*>(QStringLiteral("locationButton"));
        ASSERT_NE(position, nullptr);
        ASSERT_TRUE(waitUntil([&] { return position->isVisible(); }));
        if (nearby->calloutView()->isVisible())
            EXPECT_LT(position->geometry().bottom(), nearby->calloutView()->geometry().top());
        else
            EXPECT_GT(position->geometry().bottom(), nearby->height() - 120);
        EXPECT_LE(position->geometry().bottom(), nearby->height());
    }

    roadspeech::RoadSpeech speech;

    static QString labelText(QWidget* root, int tag)
    {
        auto* label = qobject_cast<QLabel*>(platform::viewWithTag(root, tag));
        return label ? label->text() : QString();
    }
    // The tiles in sight drawn, so a screenshot shows the streets.
    static void waitForTiles(platform::MapView* map)
    {
        EXPECT_TRUE(waitUntil([&] {
            map->grab();
            return map->tiles().fetchesUnderWay() == 0;
        }));
        testsupport::spin(50);
    }
};

} // namespace

TEST_F(NearbyRoadTest, LotsAroundTheDriverACalloutAndADestination)
{
    auto* nearby = openNearby();
    ASSERT_NE(nearby, nullptr);
    platform::MapView* map = nearby->mapView();

    // The demo city's lots around the driver, each with one marker; the nearest first in the list.
    ASSERT_TRUE(waitUntil([&] { return nearby->parklotsMutArray().size() >= 60; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return markerOf(map, QStringLiteral("CL0001")) != nullptr; }));
    EXPECT_LE(nearby->parklotsMutArray().constFirst().distance.toDouble(),
              nearby->parklotsMutArray().constLast().distance.toDouble());
    EXPECT_FALSE(map->annotationsInView().isEmpty());

    // The central square's lot: two of its six berths are free.
    map->selectAnnotation(markerOf(map, QStringLiteral("CL0001")));
    CustomCalloutView* callout = nearby->calloutView();
    ASSERT_TRUE(waitUntil([&] { return callout->isVisible(); }));
    EXPECT_EQ(labelText(callout, 100), QStringLiteral("澄岚中心广场停车场"));
    EXPECT_EQ(labelText(callout, 101), QStringLiteral("空车位:2"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^里程:0\\.\\d\\d km$")).match(labelText(callout, 102)).hasMatch())
        << labelText(callout, 102).toStdString();
    // The square's rule in force on the server's clock: 3 by day, 1 in the evening, free at night.
    const QTime time = devserver.now().time();
    const QString price = time.hour() >= 20  ? QStringLiteral("1元")
                          : time.hour() >= 8 ? QStringLiteral("3元")
                                             : QStringLiteral("免费");
    EXPECT_EQ(labelText(callout, 103), price + QStringLiteral("/小时"));
    waitForTiles(map);
    testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_callout"));

    // A destination: "医院", the first place found.
    QTest::mouseClick(nearby->titleBox()->findChild<QPushButton*>(QStringLiteral("titleControl")), Qt::LeftButton);
    auto* search = waitForTop<LMNearbySearchViewController>();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->sBar() != nullptr; }));
    for (const QChar c : QStringLiteral("医院"))
        search->sBar()->insert(QString(c));
    ASSERT_TRUE(waitUntil([&] { return search->rowAt(0) != nullptr; }, 10000));
    EXPECT_EQ(search->arrayData().constFirst().name, QStringLiteral("澄岚市人民医院"));
    EXPECT_TRUE(labelText(search->rowAt(0), 300).endsWith(QStringLiteral("km")));
    // The search key puts the keyboard away and shows the whole list.
    QTest::keyClick(search->sBar(), Qt::Key_Return);
    testsupport::spin(50);
    EXPECT_FALSE(search->sBar()->hasFocus());
    testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_search"));

    const platform::Place chosen = search->arrayData().constFirst();
    const int before = int(nearby->parklotsMutArray().size());
    QTest::mouseClick(search->rowAt(0), Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_EQ(waitForTop<LMNearbyPageViewController>(), nearby);
    EXPECT_FALSE(map->showsUserLocation());
    EXPECT_NEAR(map->centerCoordinate().latitude, double(chosen.latitude), 1e-6);
    EXPECT_NEAR(map->centerCoordinate().longitude, double(chosen.longitude), 1e-6);
    // The hospital's lots join the driver's: the list keeps one entry per lot.
    ASSERT_TRUE(waitUntil([&] { return !map->annotationsInView().isEmpty(); }));
    testsupport::spin(200);
    EXPECT_GE(nearby->parklotsMutArray().size(), before);
    waitForTiles(map);
    testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_destination"));
}

TEST_F(NearbyRoadTest, FromACalloutToTheRulesTheRouteAndSpokenGuidance)
{
    auto* nearby = openNearby();
    ASSERT_NE(nearby, nullptr);
    const QString lot = QStringLiteral("CL0001");

    // 详情: the lot detail with its charging rules.
    CustomCalloutView* callout = openCallout(nearby, lot);
    ASSERT_NE(callout, nullptr);
    tap(callout->findChild<QWidget*>(QStringLiteral("ClusterCell")));
    auto* detail = waitForTop<LMParklotsDetailViewController>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->parklotsForTAVL().has_value());
    EXPECT_EQ(detail->parklotsForTAVL()->code.toString(), lot);
    const auto rules = [&](const char* name) {
        QStringList found;
        for (QLabel* label : detail->findChildren<QLabel*>(QLatin1String(name)))
            found.append(label->text());
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return rules("feeLabel").size() == 3; }, 10000));
    EXPECT_EQ(rules("timeLabel"), (QStringList{QStringLiteral("08:00-19:59"), QStringLiteral("20:00-23:59"),
                                               QStringLiteral("00:00-07:59")}));
    EXPECT_EQ(rules("feeLabel").constLast(), QStringLiteral("免费"));
    detail->returnBtnAction();
    ASSERT_EQ(waitForTop<LMNearbyPageViewController>(), nearby);

    // 路线: the route preview shows a route and guides nowhere.
    callout = openCallout(nearby, lot);
    ASSERT_NE(callout, nullptr);
    tap(platform::viewWithTag(callout, 200));
    auto* preview = waitForTop<LMRoutePlanningViewController>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(waitUntil([&] { return preview->naviDriveView() && preview->naviDriveView()->isVisible(); }, 10000));
    EXPECT_FALSE(preview->naviDriveView()->route().isEmpty());
    EXPECT_FALSE(preview->driveManager()->isNavigating());
    preview->returnBtnAction();
    ASSERT_EQ(waitForTop<LMNearbyPageViewController>(), nearby);
    EXPECT_TRUE(speech.spoken->isEmpty());

    // 导航: guidance along the demo streets over the map, the simulated car driven to the lot.
    callout = openCallout(nearby, lot);
    ASSERT_NE(callout, nullptr);
    tap(platform::viewWithTag(callout, 202));
    ASSERT_TRUE(waitUntil([&] { return nearby->guidance() && nearby->guidance()->isGuiding(); }, 10000));
    LMNaviGuidance* guidance = nearby->guidance();
    platform::DriveManager* manager = guidance->driveManager();
    ASSERT_TRUE(manager->isSimulating());
    ASSERT_GE(manager->route().steps.size(), 2);
    EXPECT_FALSE(manager->route().steps.first().road.isEmpty());
    EXPECT_TRUE(guidance->naviDriveView()->isVisible());
    // Nothing of the map lies over the guidance: its bottom bar is what is under the pointer.
    for (const char* name : {"closeButton", "remainingLabel", "modeButton"}) {
        auto* part = guidance->naviDriveView()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(part, nullptr) << name;
        // Once the map has slid out of view.
        QWidget* under = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            under = window.childAt(part->mapTo(&window, part->rect().center()));
            return under == part || part->isAncestorOf(under);
        })) << name
            << " is under " << (under ? under->objectName().toStdString() : std::string("nothing"));
    }
    expectTurnPanelBelowTheClock(guidance);
    ASSERT_TRUE(waitUntil([&] { return !speech.spoken->isEmpty(); }));
    EXPECT_TRUE(speech.spoken->first().startsWith(QStringLiteral("开始导航"))) << speech.spoken->first().toStdString();
    ASSERT_TRUE(speech.driveToArrival(
        guidance, [&] { testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_guidance")); }));
    // Every prompt said once in the order made, ending in the arrival; real sound for each.
    const QStringList said = *speech.spoken;
    EXPECT_EQ(said.constLast(), roadspeech::kArrival);
    EXPECT_EQ(said.count(roadspeech::kArrival), 1);
    EXPECT_GE(said.size(), 3);
    for (const QString& text : said)
        EXPECT_FALSE(text.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return speech.wavFiles().size() >= 2; }, 10000));
    for (const QString& file : speech.wavFiles())
        EXPECT_GT(QFileInfo(speech.wavDir.filePath(file)).size(), 44) << file.toStdString();

    // Closing: the farewell is spoken in full and the map is back.
    ASSERT_TRUE(waitUntil([&] { return !guidance->synthesizer()->isSpeaking(); }, 20000));
    const qsizetype soundsBefore = speech.wavFiles().size();
    tap(guidance->naviDriveView()->findChild<QPushButton*>(QStringLiteral("closeButton")));
    EXPECT_EQ(speech.spoken->constLast(), LMNaviGuidance::farewell);
    EXPECT_EQ(guidance->driveManager(), nullptr);
    EXPECT_EQ(top(), nearby);
    expectPositionButtonPlaced(nearby);
    testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_after_guidance"));
    EXPECT_TRUE(waitUntil([&] { return speech.wavFiles().size() == soundsBefore + 1; }, 20000));
}

// Guidance from the lot detail opened by the callout: once it is closed and the map is back, the position button
// stands above the callout, as before.
TEST_F(NearbyRoadTest, AfterTheLotDetailsGuidanceThePositionButtonIsBackAboveTheCallout)
{
    auto* nearby = openNearby();
    ASSERT_NE(nearby, nullptr);
    const QString lot = QStringLiteral("CL0001");
    CustomCalloutView* callout = openCallout(nearby, lot);
    ASSERT_NE(callout, nullptr);
    auto* position = nearby->findChild<QWidget*>(QStringLiteral("locationButton"));
    ASSERT_NE(position, nullptr);
    const QRect before = position->geometry();
    EXPECT_LT(before.bottom(), callout->geometry().top());

    tap(callout->findChild<QWidget*>(QStringLiteral("ClusterCell")));
    auto* detail = waitForTop<LMParklotsDetailViewController>();
    ASSERT_NE(detail, nullptr);
    tap(platform::viewWithTag(detail->findChild<QWidget*>(QStringLiteral("bottomBar")), 202));
    ASSERT_TRUE(waitUntil([&] { return detail->guidance() && detail->guidance()->isGuiding(); }, 10000));
    LMNaviGuidance* guidance = detail->guidance();
    expectTurnPanelBelowTheClock(guidance);
    testsupport::spin(300);
    testsupport::Screenshots::save(&window, QStringLiteral("map/lot_detail_guidance"));
    tap(guidance->naviDriveView()->findChild<QPushButton*>(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitUntil([&] { return guidance->driveManager() == nullptr; }));
    detail->returnBtnAction();
    ASSERT_EQ(waitForTop<LMNearbyPageViewController>(), nearby);
    expectPositionButtonPlaced(nearby);
    EXPECT_EQ(position->geometry(), before) << "the callout is the same as before";
    testsupport::Screenshots::save(&window, QStringLiteral("map/nearby_after_lot_detail_guidance"));
}
