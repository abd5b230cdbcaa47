/*
 * Opens the nearby lot map in a real window, with the app and place servers both pointed at one
 * scripted server and positioning replaced by a fake. SetUp answers every unscripted path with a
 * 404 and the lot list with an empty success, so each test scripts only what it checks. open()
 * builds the navigation stack, pushes the map and waits for its first list request. The helpers
 * read back recorded list requests and their JSON bodies, and collect the map's lot markers by
 * identity text. answerAndWait combines these to wait until a scripted answer has reached the map.
 */
#pragma once

// The nearby map and the destination search in a shown window on a scripted application server, with
// the positioning and place-search doubles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <memory>

#include "map/ClusterAnnotation.h"
#include "map/LMNearbyPageViewController.h"
#include "platform/Config.h"
#include "platform/MapUserLocation.h"
#include "platform/MapView.h"
#include "platform/NavigationController.h"
#include "platform/Toast.h"
#include "platform/Window.h"
#include "support/FakeLocationService.h"
#include "support/PlaceSearchFake.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

namespace nearbytest {

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// The fake fix and the point every explicit requestList is made from; its printed form in a
// request body is 30.274100 and 120.155100.
inline const platform::Coordinate kDemo{30.2741, 120.1551};

// Wraps data in the envelope of a successful list answer: resultCode, resultMsg and data. The
// failure tests build the same envelope with another code, their own message and no data.
inline ScriptedAnswer success(const QJsonValue& data)
{
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                                            {QStringLiteral("resultMsg"), QStringLiteral("查询成功")},
                                            {QStringLiteral("data"), data}});
}

// One lot record in the server's field names. The name is the code behind a fixed prefix, and the
// capacity is always 10. Passing QJsonValue::Undefined as the price leaves the sectionprice key
// out altogether.
inline QJsonObject lot(const QString& code, double lat, double lng, int free,
                       const QJsonValue& price = QStringLiteral("3元"))
{
    QJsonObject object{{QStringLiteral("sectioncode"), code},
                       {QStringLiteral("sectionname"), QStringLiteral("停车场") + code},
                       {QStringLiteral("seationaddress"), QStringLiteral("中心大道1号")},
                       {QStringLiteral("lat"), lat},
                       {QStringLiteral("lng"), lng},
                       {QStringLiteral("emptyberth"), free},
                       {QStringLiteral("berthnum"), 10}};
    if (!price.isUndefined())
        object.insert(QStringLiteral("sectionprice"), price);
    return object;
}

// listRequests filters recorded traffic by this path, so no other request the screen makes counts
// toward the waits.
inline const QByteArray kListPath = QByteArrayLiteral("/xq-app-inf/sys_section/get_list");

class NearbyTest : public ::testing::Test
{
protected:
    // Servers, fake location and the default answers must all be set before open() creates the
    // screen, because pushing it sends the first list request at once.
    void SetUp() override
    {
        platform::Config::shared().setAppServer(server.url());
        platform::Config::shared().setPlaceServer(server.url());
        testsupport::FakeLocationService::install();
        // Clears the toast history so recentTexts holds only what this test raises.
        platform::Toast::clearRecentTexts();
        server.setDefaultAnswer(ScriptedAnswer::html(404));
        server.setAnswer(kListPath, success(QJsonArray{}));
    }
    void TearDown() override
    {
        // The window hears the keyboard go while it is being torn down otherwise.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        // The window goes first and the loop turns once, so deferred deletions and queued events
        // run while the fake location service is still installed.
        window.reset();
        testsupport::turnEventLoop();
        testsupport::FakeLocationService::uninstall();
    }

    // The map pushed over a root screen; waits for its first lot request.
    LMNearbyPageViewController* open()
    {
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        screen = new LMNearbyPageViewController;
        // Pushed without animation so the map appears at once and sends the request counted below.
        // EXPECT is used because gtest allows ASSERT only in functions returning void.
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(waitUntil([&] { return listRequests().size() == 1; }));
        return screen;
    }

    // Returns copies in arrival order and reads the server's record afresh on each call, so a
    // polling wait sees requests as they come.
    std::vector<testsupport::RecordedRequest> listRequests() const
    {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.path == kListPath)
                found.push_back(request);
        }
        return found;
    }
    // A body that is not a JSON object parses to an empty object, so comparisons fail instead of
    // crashing.
    static QJsonObject body(const testsupport::RecordedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    // The lot markers on the map by identity text.
    QMap<QString, std::shared_ptr<ClusterAnnotation>> markers() const
    {
        // Only ClusterAnnotation instances are kept, which skips the user location. Markers with
        // the same identity text collapse into one entry, so the size is a count of distinct
        // identities.
        QMap<QString, std::shared_ptr<ClusterAnnotation>> found;
        for (const auto& annotation : screen->mapView()->annotations()) {
            if (auto marker = std::dynamic_pointer_cast<ClusterAnnotation>(annotation))
                found.insert(marker->identity(), marker);
        }
        return found;
    }
    // Answers the next list request with these lots and waits until the markers show them.
    void answerAndWait(const QJsonArray& lots, int expectedMarkers)
    {
        // The request count is taken before asking, so the first wait recognises this request
        // however many are already recorded.
        server.setAnswer(kListPath, success(lots));
        const size_t before = listRequests().size();
        screen->requestList(kDemo);
        ASSERT_TRUE(waitUntil([&] { return listRequests().size() == before + 1; }));
        // When expectedMarkers equals the current count, as for an empty answer, this wait passes
        // at once and only the spin below gives the answer time to land. An ASSERT failure here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(waitUntil([&] { return markers().size() == expectedMarkers; }));
        testsupport::spin(20);
    }

    testsupport::ScriptedServer server;
    // Created with the fixture, before SetUp; open() attaches the navigation stack to it.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::ViewController* root = nullptr;
    platform::NavigationController* navigation = nullptr;
    // Tests that close the screen set this to null themselves, since the screen is deleted under
    // them.
    LMNearbyPageViewController* screen = nullptr;
};

} // namespace nearbytest
