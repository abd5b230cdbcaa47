// The nearby map end to end against the devserver in a real window: login, the main menu's nearby
// entry, the lots around the demo position, a lot's callout, and a destination found by search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutView.h"
#include "map/LMNearbyPageViewController.h"
#include "map/LMNearbySearchViewController.h"
#include "platform/FakeLocationService.h"
#include "platform/MapTileCache.h"
#include "platform/MapView.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "support/AppRoadTest.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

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
        platform::FakeLocationService::install();
        platform::FakeLocationService::setPosition(kDemo);
    }
    void TearDown() override
    {
        // The window hears the keyboard go while it is being torn down otherwise.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        platform::FakeLocationService::uninstall();
        AppRoadTest::TearDown();
    }

    static QString labelText(QWidget* root, int tag)
    {
        auto* label = qobject_cast<QLabel*>(platform::viewWithTag(root, tag));
        return label ? label->text() : QString();
    }
    static std::shared_ptr<ClusterAnnotation> markerOf(platform::MapView* map, const QString& code)
    {
        for (const auto& annotation : map->annotations()) {
            auto marker = std::dynamic_pointer_cast<ClusterAnnotation>(annotation);
            if (marker && marker->park().code.toString() == code)
                return marker;
        }
        return nullptr;
    }
    // The tiles in sight drawn, so a screenshot shows the streets.
    static void waitForTiles(platform::MapView* map)
    {
        waitUntil([&] {
            map->grab();
            return map->tiles().fetchesUnderWay() == 0;
        });
        testsupport::spin(50);
    }
};

} // namespace

TEST_F(NearbyRoadTest, LotsAroundTheDriverACalloutAndADestination)
{
    ASSERT_TRUE(platform::Application::shared().launch());
    auto* login = waitForTop<LMLoginViewController>();
    ASSERT_NE(login, nullptr);
    type(qobject_cast<QLineEdit*>(platform::viewWithTag(login, LMLoginViewController::PhoneTag)),
         QStringLiteral("13800138000"));
    type(qobject_cast<QLineEdit*>(platform::viewWithTag(login, LMLoginViewController::PasswordTag)),
         QStringLiteral("123456"));
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginBtn")), Qt::LeftButton);
    auto* menu = waitForTop<LMMainViewController>();
    ASSERT_NE(menu, nullptr);

    QTest::mouseClick(qobject_cast<QAbstractButton*>(platform::viewWithTag(menu, 1001)), Qt::LeftButton);
    auto* nearby = waitForTop<LMNearbyPageViewController>();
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
    EXPECT_EQ(labelText(callout, 103), QStringLiteral("3元/小时"));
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
