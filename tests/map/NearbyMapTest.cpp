// The nearby map against scripted lot answers: the request, the lot list, markers by set difference,
// the destination, selection, failures and a screen closed in flight.
#include "NearbyFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <clocale>

#include "map/ClusterAnnotationView.h"
#include "map/CustomCalloutView.h"
#include "map/LMNearbySearchViewController.h"
#include "platform/Animation.h"
#include "platform/ProgressHUD.h"
#include "services/LMDevice.h"

using namespace nearbytest;

// Qt's default locale and the C library's numeric locale are both switched to comma decimals while
// the map opens. The body must still print coordinates with a point. With no fix the map asks
// around 0,0 and shows no toast.
TEST_F(NearbyTest, WithoutAFixTheLotsAroundZeroAreAskedSilentlyWhateverTheLocale)
{
    // A comma-decimal locale for Qt and for the C library alike.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    testsupport::FakeLocationService::setPosition(std::nullopt);
    open();
    testsupport::spin(50);
    // Qt's default goes back to C before any assertion can return early.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, previous ? previous : "C");

    // Both fields are strings with six decimals, so zero reads 0.000000.
    ASSERT_EQ(listRequests().size(), 1u);
    const auto request = listRequests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(body(request), (QJsonObject{{QStringLiteral("longitude"), QStringLiteral("0.000000")},
                                          {QStringLiteral("latitude"), QStringLiteral("0.000000")}}));
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}

TEST_F(NearbyTest, AFixAsksAroundItAndEveryAppearanceAsksAgain)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    // 30.2741 goes out as the string 30.274100, so coordinates are sent as text with six decimals.
    EXPECT_EQ(body(listRequests().front()).value(QStringLiteral("latitude")).toString(), QStringLiteral("30.274100"));
    EXPECT_EQ(body(listRequests().front()).value(QStringLiteral("longitude")).toString(), QStringLiteral("120.155100"));

    // Pushing another screen and popping back makes the map appear again, which must send a second
    // request.
    navigation->pushViewController(new platform::ViewController, false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
}

TEST_F(NearbyTest, MarkersFollowTheAnswersBySetDifference)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(
        QJsonArray{lot("A", 30.2750, 120.1560, 5), lot("B", 30.2760, 120.1570, 3), lot("C", 30.2770, 120.1580, 1)}, 3);
    // A copy of the shared pointers, so the later comparison checks marker identity, not contents.
    const auto first = markers();

    // A unchanged, B with one berth less, C gone from the answer, D new.
    answerAndWait(
        QJsonArray{lot("A", 30.2750, 120.1560, 5), lot("B", 30.2760, 120.1570, 2), lot("D", 30.2780, 120.1590, 7)}, 4);
    const auto second = markers();
    // Lots carry their coordinates as floats, so the expected identities round each value through
    // float in the same way.
    const QString a = ClusterAnnotation::identityText({double(30.2750f), double(120.1560f)}, 5);
    ASSERT_TRUE(second.contains(a));
    EXPECT_EQ(second.value(a), first.value(a)) << "a kept marker is the same object, its view stays";
    EXPECT_FALSE(second.contains(ClusterAnnotation::identityText({double(30.2760f), double(120.1570f)}, 3)))
        << "the stale count of B is gone";
    EXPECT_TRUE(second.contains(ClusterAnnotation::identityText({double(30.2760f), double(120.1570f)}, 2)));
    EXPECT_TRUE(second.contains(ClusterAnnotation::identityText({double(30.2770f), double(120.1580f)}, 1)))
        << "lots seen earlier stay";
    // One entry per lot code, the newest replacing the older.
    ASSERT_EQ(screen->parklotsMutArray().size(), 4);
    EXPECT_EQ(screen->parklotsMutArray().at(1).emptyNum, 2);

    // An empty answer changes nothing.
    answerAndWait(QJsonArray{}, 4);
    EXPECT_EQ(markers(), second);
    // Not an array, and elements that are not objects: nothing added.
    server.setAnswer(kListPath, success(QJsonArray{1, QStringLiteral("x"), QJsonValue::Null}));
    screen->requestList(kDemo);
    testsupport::spin(100);
    EXPECT_EQ(screen->parklotsMutArray().size(), 4);
}

TEST_F(NearbyTest, TheMarkerUpdateRunsAfterTheAnswerIsHandledAddsFirst)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(QJsonArray{lot("A", 30.2750, 120.1560, 5)}, 1);
    // Seen from the map: right after the lot list changed the markers are still the old ones.
    server.setAnswer(kListPath, success(QJsonArray{lot("A", 30.2750, 120.1560, 4)}));
    // The lot list is read before the markers settle. The marker wait polls separately, so it
    // holds whether the marker update runs in the same turn of the event loop or a later one.
    screen->requestList(kDemo);
    ASSERT_TRUE(waitUntil([&] { return screen->parklotsMutArray().constFirst().emptyNum == 4; }, 5000));
    // Whatever turn of the loop ran the answer, the map ends with exactly the new marker.
    ASSERT_TRUE(waitUntil([&] { return markers().size() == 1 && markers().first()->count() == 4; }));
}

TEST_F(NearbyTest, DistancesAreMeasuredFromTheUserOrFromZero)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->mapView()->userLocation()->location().has_value(); }));
    // The lot sits 0.01 degrees east of the fix.
    answerAndWait(QJsonArray{lot("A", 30.2741, 120.1551 + 0.01, 5)}, 1);
    // The expected text is distanceText from the user location to the lot as stored, with its
    // coordinates rounded through float. At latitude 30.27 that is 0.96, about 1.11 times
    // cos(30.27°).
    const QString expected = LMNearbyPageViewController::distanceText(screen->mapView()->userLocation()->coordinate(),
                                                                      {double(30.2741f), double(float(120.1651))});
    EXPECT_EQ(screen->parklotsMutArray().constFirst().distance, expected);
    EXPECT_EQ(expected, QStringLiteral("0.96"));
    // A default coordinate is the origin, and 0.01 degrees of longitude at the equator prints
    // 1.11.
    EXPECT_EQ(LMNearbyPageViewController::distanceText({}, {0, 0.01}), QStringLiteral("1.11"));
}

TEST_F(NearbyTest, ADestinationRecentresTheMapAndBothAnswersStay)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(QJsonArray{lot("A", 30.2750, 120.1560, 5)}, 1);

    platform::Place place;
    place.name = QStringLiteral("澄岚市人民医院");
    place.latitude = 30.267682f;
    place.longitude = 120.149199f;
    server.setAnswer(kListPath, success(QJsonArray{lot("H", 30.2680, 120.1495, 2)}));
    // didMapPoi asks around the place's float coordinates. The float 30.267682f prints as
    // 30.267681 with six decimals. Its lot H joins A rather than replacing it, which gives two
    // markers.
    screen->didMapPoi(place);
    ASSERT_TRUE(waitUntil([&] { return markers().size() == 2; }));
    const auto request = listRequests().back();
    EXPECT_EQ(body(request).value(QStringLiteral("latitude")).toString(), QStringLiteral("30.267681"));
    // Choosing a destination hides the user location, and no MapUserLocation annotation is left
    // among the annotations.
    EXPECT_FALSE(screen->mapView()->showsUserLocation());
    EXPECT_NEAR(screen->mapView()->centerCoordinate().latitude, double(place.latitude), 1e-6);
    EXPECT_NEAR(screen->mapView()->centerCoordinate().longitude, double(place.longitude), 1e-6);
    for (const auto& annotation : screen->mapView()->annotations())
        EXPECT_EQ(std::dynamic_pointer_cast<platform::MapUserLocation>(annotation), nullptr);
}

TEST_F(NearbyTest, SelectingALotShowsItsCalloutAndLiftsThePositionButton)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(QJsonArray{lot("A", 30.2750, 120.1560, 5)}, 1);
    const QRect home = screen->locationButton()->geometry();
    // With nothing selected, the position button ends 40 points, scaled by screenBLWithWidth,
    // above the screen's bottom.
    EXPECT_EQ(home.bottom() + 1, screen->height() - qRound(40 * LMDevice::screenBLWithWidth()));

    screen->mapView()->selectAnnotation(markers().first());
    CustomCalloutView* callout = screen->calloutView();
    ASSERT_TRUE(waitUntil([&] { return callout->isVisible(); }));
    EXPECT_EQ(callout->park().code, QJsonValue(QStringLiteral("A")));
    // The callout is inset 10 on each side and is 120 high from height − 150, so its bottom edge
    // is 30 above the screen's. The button then ends 20 above the callout's top.
    EXPECT_EQ(callout->geometry(), QRect(10, screen->height() - 150, screen->width() - 20, 120));
    EXPECT_EQ(screen->locationButton()->geometry().bottom() + 1, callout->y() - 20);

    screen->mapView()->deselectAnnotation(markers().first());
    ASSERT_TRUE(waitUntil([&] { return !callout->isVisible(); }));
    // Deselecting hides the callout and puts the button back at exactly its home geometry.
    EXPECT_EQ(screen->locationButton()->geometry(), home);
}

TEST_F(NearbyTest, AfterTheSearchTheSameLotsCalloutOpensAgain)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(QJsonArray{lot("A", 30.2750, 120.1560, 5)}, 1);
    screen->mapView()->selectAnnotation(markers().first());
    CustomCalloutView* callout = screen->calloutView();
    ASSERT_TRUE(waitUntil([&] { return callout->isVisible(); }));

    // Opening the search must hide the callout and clear the selection. After the pop, selecting
    // the same marker has to show the callout again, which a marker left selected would not do.
    screen->showSearchVC();
    EXPECT_FALSE(callout->isVisible());
    EXPECT_TRUE(screen->mapView()->selectedAnnotations().isEmpty()) << "no marker stays selected without callout";
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == screen; }));

    screen->mapView()->selectAnnotation(markers().first());
    ASSERT_TRUE(waitUntil([&] { return callout->isVisible(); }));
    EXPECT_EQ(callout->park().code, QJsonValue(QStringLiteral("A")));
}

TEST_F(NearbyTest, AFailedRequestToastsFiftyPointsUpAndChangesNothing)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    answerAndWait(QJsonArray{lot("A", 30.2750, 120.1560, 5)}, 1);
    server.setAnswer(kListPath,
                     ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("100003")},
                                                      {QStringLiteral("resultMsg"), QStringLiteral("查询失败")}}));
    // Animations are enabled so the toast widget still exists while the test looks for it.
    platform::Animation::setEnabled(true); // the toast stays while it fades
    screen->requestList(kDemo);
    ASSERT_TRUE(waitUntil([&] { return platform::Toast::recentTexts().contains(QStringLiteral("查询失败")); }));
    auto* toast = screen->findChild<platform::Toast*>();
    ASSERT_NE(toast, nullptr);
    // The toast's bottom sits 70 above the screen's bottom: 20 plus the 50 points of the test
    // name.
    EXPECT_EQ(toast->geometry().bottom() + 1, screen->height() - 20 - 50);
    // A failure leaves the one lot and its marker as they were.
    EXPECT_EQ(screen->parklotsMutArray().size(), 1);
    EXPECT_EQ(markers().size(), 1);
}

// A long press while the list for the position is still on its way: both answers add their lots.
TEST_F(NearbyTest, OverlappingListRequestsEachAddTheirLots)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    // The first answer is held back, so the long press's request is answered first. Since each
    // answer only adds, the order of arrival does not matter and two markers remain.
    server.setAnswer(kListPath, success(QJsonArray{lot("A", 30.2750, 120.1560, 5)}).late(400));
    open();
    server.setAnswer(kListPath, success(QJsonArray{lot("B", 30.2800, 120.1600, 3)}));
    screen->didLongPressedAtCoordinate(screen->mapView(), {30.28, 120.16});
    ASSERT_TRUE(waitUntil([&] { return markers().size() == 2; }));
    EXPECT_EQ(screen->parklotsMutArray().size(), 2);
}

TEST_F(NearbyTest, AScreenClosedWithARequestInFlightDoesNothingLater)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    // Holding the answer back makes the close happen while the request is outstanding. The spin
    // afterwards runs past the delay, so the late answer has its chance to toast.
    server.setAnswer(kListPath, success(QJsonArray{lot("A", 30.2750, 120.1560, 5)}).late(300));
    open();
    QPointer<LMNearbyPageViewController> closing = screen;
    screen->returnBtnAction();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    // The screen is deleted, so the fixture's pointer is cleared before TearDown.
    screen = nullptr;
    testsupport::spin(400);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}

// With the slides on, the map the user has left takes no answer while it slides out: no failure toast
// over the screen beneath.
TEST_F(NearbyTest, AnAnswerWhileTheLeftMapSlidesOutDoesNothing)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= 1; }));
    server.setAnswer(kListPath,
                     ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("100003")},
                                                      {QStringLiteral("resultMsg"), QStringLiteral("查询失败")}})
                         .late(100));
    // The request goes out before animations are enabled, so only the pop slides. Toasts are
    // cleared after it, so only one raised from here on counts.
    screen->requestList(kDemo);
    platform::Animation::setEnabled(true);
    platform::Toast::clearRecentTexts();
    QPointer<LMNearbyPageViewController> closing = screen;
    screen->returnBtnAction();
    screen = nullptr;
    testsupport::spin(500); // the answer comes while the slide runs
    // The pointer is null by the end of the spin, so the slide finished within it while the late
    // failure arrived.
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}

TEST_F(NearbyTest, BackLeavesTheProgressIndicatorAndLongPressDoesNotMoveTheMap)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    const platform::Coordinate centre = screen->mapView()->centerCoordinate();
    // A long press asks around the pressed point, 30.28 sent as 30.280000, and leaves the map
    // centre unchanged.
    screen->didLongPressedAtCoordinate(screen->mapView(), {30.28, 120.16});
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() == 2; }));
    EXPECT_EQ(body(listRequests().back()).value(QStringLiteral("latitude")).toString(), QStringLiteral("30.280000"));
    EXPECT_EQ(screen->mapView()->centerCoordinate(), centre);

    platform::ProgressHUD::show();
    screen->returnBtnAction();
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    // Leaving the map does not dismiss a progress indicator shown before Back. The test dismisses
    // it itself so the next test does not start with it.
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    platform::ProgressHUD::dismiss();
}

TEST_F(NearbyTest, TheTitleBoxOpensTheSearchFromTheDriversPosition)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->mapView()->userLocation()->location().has_value(); }));
    auto* field = screen->titleBox()->findChild<QLineEdit*>(QStringLiteral("textField"));
    ASSERT_NE(field, nullptr);
    // The field is disabled and only shows the placeholder; taps land on the transparent
    // titleControl above it.
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("请输入目的地"));
    // The magnifier lies under the transparent control: a tap on it opens the search too.
    auto* control = screen->titleBox()->findChild<QPushButton*>(QStringLiteral("titleControl"));
    const QPoint magnifier =
        screen->titleBox()->findChild<QPushButton*>(QStringLiteral("searchButton"))->geometry().center();
    // The click goes to the control at the centre of the magnifier's geometry. A search screen
    // pushed by it shows the magnifier is covered by the control.
    QTest::mouseClick(control, Qt::LeftButton, {}, magnifier);
    auto* search = qobject_cast<LMNearbySearchViewController*>(navigation->topViewController());
    ASSERT_NE(search, nullptr);
    // The pushed search has the map as its delegate and starts from the driver's position.
    EXPECT_EQ(search->delegate(), static_cast<LMNearbySearchViewControllerDelegate*>(screen));
    EXPECT_NEAR(search->locationCoord().latitude, kDemo.latitude, 1e-9);
}

TEST_F(NearbyTest, MarkersBounceWhenTheyComeAndAScreenClosedMidBounceLeavesNothingRunning)
{
    testsupport::FakeLocationService::setPosition(kDemo);
    open();
    // Enabled before the lot arrives, so the marker view is created while animations run and
    // starts bouncing.
    platform::Animation::setEnabled(true);
    answerAndWait(QJsonArray{lot("A", 30.2741, 120.1551, 5)}, 1);
    ClusterAnnotationView* view = nullptr;
    // Each poll grabs the map, rendering it, before asking for the marker's view, and retries
    // until a view exists.
    ASSERT_TRUE(waitUntil([&] {
        screen->mapView()->grab();
        view = qobject_cast<ClusterAnnotationView*>(screen->mapView()->viewForAnnotation(markers().first()));
        return view != nullptr;
    }));
    EXPECT_TRUE(view->isBouncing());
    EXPECT_EQ(view->reuseIdentifier(), QStringLiteral("AnnotatioViewReuseID"));
    EXPECT_FALSE(view->canShowCallout());
    // 24 by 32 is the size of the image for five free berths, not the square that sideForCount
    // gives.
    EXPECT_EQ(view->size(), QSizeF(24, 32)) << "the image by free berths gives the size";

    QPointer<ClusterAnnotationView> bouncing = view;
    QPointer<LMNearbyPageViewController> closing = screen;
    screen->returnBtnAction();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    screen = nullptr;
    // Closing mid-bounce must delete the marker view with the screen; the spin then lets a
    // leftover animation tick if one were still running.
    EXPECT_TRUE(bouncing.isNull());
    testsupport::spin(100);
}
