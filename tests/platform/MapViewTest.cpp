/*
 * Drives a 320 by 568 MapView through synthetic mouse, wheel and key events and through direct
 * calls, with a recording delegate and a fake location service. Tiles are never answered, so the
 * checks read state rather than pixels: the marker set, the in-view index, the delegate's logs and
 * the views it hands out. inViewByHand is the brute-force reference that annotationsInView must
 * match, and scatter makes seeded, repeatable marker clouds. Many checks wait for a later event
 * turn, because the map asks for views and tells the delegate of some changes outside the
 * triggering call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSet>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <memory>

#include "MapTestSupport.h"
#include "platform/Config.h"
#include "platform/MapPinAnnotationView.h"
#include "platform/MapPointAnnotation.h"
#include "support/FakeLocationService.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::Coordinate;
using platform::MapAnnotation;
using platform::MapPointAnnotation;
using platform::MapView;
using testsupport::FakeLocationService;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

const Coordinate kCentre{30.2741, 120.1551};

void expectNear(const Coordinate& actual, const Coordinate& expected)
{
    // The tolerance is a billionth of a degree, so only a coordinate unchanged up to rounding
    // passes.
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9);
}

std::shared_ptr<MapAnnotation> marker(double lat, double lon)
{
    return std::make_shared<MapPointAnnotation>(Coordinate{lat, lon});
}

void mouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
{
    // A release reports the buttons still held after it, which is none. Press and move report the
    // pressed button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent is synchronous, so the map has handled the event when this returns.
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, const QPointF& at)
{
    mouse(widget, QEvent::MouseButtonPress, at);
    mouse(widget, QEvent::MouseButtonRelease, at);
}

class MapViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake service is installed before the map exists and removed only after TearDown
        // destroys the map.
        FakeLocationService::install();
        server.setDefaultAnswer(testsupport::ScriptedAnswer::never()); // tiles do not matter here
        platform::Config::shared().setMapTiles(server.url() + QStringLiteral("/map/tiles/{z}/{x}/{y}.png"));
        map = std::make_unique<MapView>(QRect(0, 0, 320, 568));
        map->setDelegate(&delegate);
        map->setCenterCoordinate(kCentre);
        map->setZoomLevel(16.1f);
    }
    void TearDown() override
    {
        // The map goes first, before the location service it may be using is uninstalled.
        map.reset();
        FakeLocationService::uninstall();
    }

    QSet<MapAnnotation*> inViewByHand(const QList<std::shared_ptr<MapAnnotation>>& all) const
    {
        QSet<MapAnnotation*> inside;
        for (const auto& a : all) {
            const QPointF p = map->pointForCoordinate(a->coordinate());
            // Points on the edges count as inside, so annotationsInView must report border markers
            // too.
            if (p.x() >= 0 && p.x() <= map->width() && p.y() >= 0 && p.y() <= map->height())
                inside.insert(a.get());
        }
        return inside;
    }

    QList<std::shared_ptr<MapAnnotation>> scatter(int count, double spread)
    {
        // Seed 7 gives the same markers on every run. Each coordinate lies within half the spread
        // of the centre in both directions.
        QRandomGenerator random(7);
        QList<std::shared_ptr<MapAnnotation>> all;
        for (int i = 0; i < count; ++i)
            all.append(marker(kCentre.latitude + (random.generateDouble() - 0.5) * spread,
                              kCentre.longitude + (random.generateDouble() - 0.5) * spread));
        return all;
    }

    testsupport::ScriptedServer server;
    maptest::RecordingDelegate delegate;
    std::unique_ptr<MapView> map;
};

} // namespace

TEST_F(MapViewTest, MarkersAreASetThatIncludesTheUserPosition)
{
    const auto a = marker(30.274, 120.155);
    const auto b = marker(30.275, 120.156);
    // a is given twice and b is added again, yet duplicates are ignored and the count stays at 2.
    map->addAnnotations({a, b, a});
    map->addAnnotation(b);
    EXPECT_EQ(map->annotations().size(), 2);
    EXPECT_FALSE(map->userLocation()->location().has_value());

    FakeLocationService::setPosition(kCentre, 30);
    map->setShowsUserLocation(true);
    // The first report arrives with updating true, and the user's annotation joins the set as a
    // third member.
    ASSERT_TRUE(waitUntil([&] { return delegate.userUpdates.size() == 1; }));
    EXPECT_TRUE(delegate.updatingFlags[0]);
    EXPECT_EQ(delegate.userUpdates[0], kCentre);
    EXPECT_EQ(map->annotations().size(), 3);
    EXPECT_TRUE(map->annotations().contains(map->userLocation()));

    map->removeAnnotations({a, map->userLocation()}); // the user's marker is not the owner's to remove
    // Only a goes, and the user's annotation stays, so the count drops from 3 to 2.
    EXPECT_EQ(map->annotations().size(), 2);
    EXPECT_TRUE(map->annotations().contains(b));

    // Hidden, the marker leaves the set, and the last position stays readable.
    map->setShowsUserLocation(false);
    EXPECT_EQ(map->annotations(), QList<std::shared_ptr<MapAnnotation>>{b});
    ASSERT_TRUE(map->userLocation()->location().has_value());
    EXPECT_EQ(map->userLocation()->location()->coordinate, kCentre);
    // Hiding also stops updating, both on the annotation and in the fake service.
    EXPECT_FALSE(map->userLocation()->isUpdating());
    EXPECT_EQ(FakeLocationService::updatingCount(), 0);
}

TEST_F(MapViewTest, RemovalsInAnyOrderLeaveExactlyTheOtherMarkers)
{
    auto set = [](const QList<std::shared_ptr<MapAnnotation>>& list) {
        // This also checks that no marker appears twice, since building a set alone would hide
        // duplicates.
        QSet<MapAnnotation*> all;
        for (const auto& a : list)
            all.insert(a.get());
        EXPECT_EQ(all.size(), list.size()) << "each marker once";
        return all;
    };
    const auto all = scatter(60, 0.004);
    map->addAnnotations(all);
    QList<std::shared_ptr<MapAnnotation>> left = all;
    QRandomGenerator random(11);
    while (!left.isEmpty()) {
        // Some at once (last, first or between), and one again that is gone already.
        QList<std::shared_ptr<MapAnnotation>> leaving;
        // Each batch takes between 1 and 5 markers from random places in the remaining list, or
        // fewer once it runs short. Seed 11 fixes the sequence.
        for (int n = 1 + int(random.bounded(5)); n > 0 && !left.isEmpty(); --n)
            leaving.append(left.takeAt(random.bounded(left.size())));
        leaving.append(leaving.constFirst());
        map->removeAnnotations(leaving);
        // After every batch, the added list, the full set and the index's in-view answer must all
        // match what is left.
        EXPECT_EQ(set(map->addedAnnotations()), set(left));
        EXPECT_EQ(set(map->annotations()), set(left));
        QSet<MapAnnotation*> inView;
        for (const auto& a : map->annotationsInView())
            inView.insert(a.get());
        EXPECT_EQ(inView, inViewByHand(left));
    }
    // Adding all 60 again after the set has emptied must restore every one.
    map->addAnnotations(all);
    EXPECT_EQ(set(map->addedAnnotations()), set(all));
}

TEST_F(MapViewTest, IndexFindsExactlyTheMarkersInView)
{
    // There are 3000 markers over 0.04 degrees. The cameras range from zoom 3 to 19 and include
    // off-centre views.
    const auto all = scatter(3000, 0.04);
    map->addAnnotations(all);
    const struct
    {
        Coordinate centre;
        float zoom;
    } cameras[] = {
        {kCentre, 16.1f}, {{30.281, 120.149}, 17.4f}, {kCentre, 12.3f}, {kCentre, 3.0f}, {{30.26, 120.17}, 19.0f},
    };
    for (const auto& camera : cameras) {
        map->setCenterCoordinate(camera.centre);
        map->setZoomLevel(camera.zoom);
        QSet<MapAnnotation*> found;
        for (const auto& a : map->annotationsInView())
            found.insert(a.get());
        // Exact set equality with the brute-force check means the index may neither miss a marker
        // nor return one outside the view.
        EXPECT_EQ(found, inViewByHand(all)) << "zoom " << camera.zoom;
        EXPECT_FALSE(found.isEmpty());
    }
}

TEST_F(MapViewTest, ViewsAreAskedLaterForMarkersInSightAndReused)
{
    const auto all = scatter(3000, 0.04);
    map->addAnnotations(all);
    EXPECT_EQ(delegate.viewsAsked, 0); // never inside the call
    const auto inView = map->annotationsInView();
    // Views are asked for in a later turn, so this waits for at least one ask per in-view marker.
    // The limit below is 3000 / 4, which is 750.
    ASSERT_TRUE(waitUntil([&] { return delegate.viewsAsked >= inView.size(); }));
    spin(20);
    EXPECT_LT(delegate.viewsAsked, all.size() / 4); // sight and a small margin, not all 3000
    for (const auto& a : inView) {
        platform::MapAnnotationView* view = map->viewForAnnotation(a);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->size(), QSizeF(20, 30)); // the image's size
        EXPECT_EQ(view->annotation(), a);
        EXPECT_EQ(view->mapView(), map.get());
    }

    // Elsewhere: the views that left are handed out again.
    const int asked = delegate.viewsAsked;
    // Moving 0.012 degrees north and east takes the old markers far from the centre, which frees
    // their views to the reuse queue.
    map->setCenterCoordinate({kCentre.latitude + 0.012, kCentre.longitude + 0.012});
    ASSERT_TRUE(waitUntil([&] { return delegate.viewsAsked > asked; }));
    spin(20);
    EXPECT_GT(delegate.viewsReused, 0);
    for (const auto& a : inView) {
        // Only markers now out of sight must have lost their views, so visible ones are skipped.
        if (!inViewByHand({a}).isEmpty())
            continue;
        EXPECT_EQ(map->viewForAnnotation(a), nullptr);
    }

    // Without a view from the delegate, the map's own pin.
    delegate.giveViews = false;
    // The lone marker is placed at the new centre, so it is in sight and gets a view.
    const auto lone = marker(kCentre.latitude + 0.012, kCentre.longitude + 0.012);
    map->addAnnotation(lone);
    ASSERT_TRUE(waitUntil([&] { return map->viewForAnnotation(lone) != nullptr; }));
    EXPECT_NE(qobject_cast<platform::MapPinAnnotationView*>(map->viewForAnnotation(lone)), nullptr);
}

TEST_F(MapViewTest, TapSelectsTheMarkerUnderItAndElsewhereDeselects)
{
    const auto a = marker(kCentre.latitude + 0.001, kCentre.longitude);
    const auto b = marker(kCentre.latitude - 0.001, kCentre.longitude);
    map->addAnnotations({a, b});
    ASSERT_TRUE(waitUntil([&] { return map->viewForAnnotation(a) && map->viewForAnnotation(b); }));

    // The tap is 5 pixels right and 10 down from the point. It lands on a's view rather than
    // exactly on its coordinate, and still selects a.
    click(map.get(), map->pointForCoordinate(a->coordinate()) + QPointF(5, 10));
    ASSERT_EQ(delegate.selected.size(), 1u);
    EXPECT_EQ(delegate.selected[0], a);
    EXPECT_TRUE(map->viewForAnnotation(a)->isSelected());

    click(map.get(), QPointF(20, 20)); // bare map
    ASSERT_EQ(delegate.deselected.size(), 1u);
    EXPECT_EQ(delegate.deselected[0], a);
    EXPECT_TRUE(map->selectedAnnotations().isEmpty());

    // A tap on b while nothing is selected selects only b.
    click(map.get(), map->pointForCoordinate(b->coordinate()));
    EXPECT_EQ(map->selectedAnnotations(), QList<std::shared_ptr<MapAnnotation>>{b});

    // Selecting by call: the state at once, the delegate in a later turn.
    map->selectAnnotation(a);
    // The selection changes at once, while the delegate still holds only the two taps, a and b. A
    // later turn adds a as the third selection and reports b as deselected.
    EXPECT_EQ(map->selectedAnnotations(), QList<std::shared_ptr<MapAnnotation>>{a});
    EXPECT_EQ(delegate.selected.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return delegate.selected.size() == 3; }));
    EXPECT_EQ(delegate.selected[2], a);
    EXPECT_EQ(delegate.deselected.back(), b);

    // Removing the selected marker deselects it.
    map->removeAnnotation(a);
    // The selection empties inside the call. The delegate hears in a later turn, which makes a the
    // third deselection after a and b.
    EXPECT_TRUE(map->selectedAnnotations().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return delegate.deselected.size() == 3; }));
    EXPECT_EQ(delegate.deselected[2], a); // the view still tells which marker it showed
}

TEST_F(MapViewTest, LongPressIsAHoldWithoutMoving)
{
    const QPointF at(100, 200);
    // This is the coordinate under the press point, compared later with what the long press
    // reports.
    const Coordinate under = map->coordinateForPoint(at);
    mouse(map.get(), QEvent::MouseButtonPress, at);
    // The button is still down, so the long press fires on its own after the hold, with no release
    // needed.
    ASSERT_TRUE(waitUntil([&] { return delegate.longPresses.size() == 1; }));
    EXPECT_NEAR(delegate.longPresses[0].latitude, under.latitude, 1e-9);
    EXPECT_NEAR(delegate.longPresses[0].longitude, under.longitude, 1e-9);
    expectNear(map->centerCoordinate(), kCentre); // the map is not moved
    mouse(map.get(), QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(delegate.deselected.empty() && delegate.selected.empty()); // not a tap

    // A drag: no long press; the map follows the pointer and stops following the user.
    FakeLocationService::setPosition(kCentre);
    // Follow mode needs a known position, and the wait confirms the first update came through.
    map->setUserTrackingMode(MapView::UserTrackingModeFollow);
    ASSERT_TRUE(waitUntil([&] { return delegate.userUpdates.size() == 1; }));
    mouse(map.get(), QEvent::MouseButtonPress, at);
    mouse(map.get(), QEvent::MouseMove, at + QPointF(40, 0));
    // The hold lasts 150 ms past longPressMs after a 40-pixel move, so a long press would have
    // fired by now had the movement not cancelled it.
    spin(MapView::longPressMs + 150);
    mouse(map.get(), QEvent::MouseButtonRelease, at + QPointF(40, 0));
    EXPECT_EQ(delegate.longPresses.size(), 1u);
    EXPECT_EQ(map->userTrackingMode(), MapView::UserTrackingModeNone);
    // The coordinate first under the press point is now under the point 40 pixels right, so the
    // map followed the pointer.
    EXPECT_NEAR(map->coordinateForPoint(at + QPointF(40, 0)).longitude, under.longitude, 1e-7);

    // The desktop's twin: a right click.
    mouse(map.get(), QEvent::MouseButtonPress, at, Qt::RightButton);
    // There is no wait here, so the right press must report the long press at once.
    EXPECT_EQ(delegate.longPresses.size(), 2u);
}

TEST_F(MapViewTest, WheelAndDoubleClickZoomAroundThePointer)
{
    const QPointF at(80, 120);
    const Coordinate under = map->coordinateForPoint(at);
    QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // One wheel notch of 120 raises the zoom by half a level, from 16.1 to 16.6, and keeps the
    // coordinate under the pointer in place.
    QCoreApplication::sendEvent(map.get(), &wheel);
    EXPECT_NEAR(map->zoomLevel(), 16.6f, 1e-5);
    EXPECT_NEAR(map->coordinateForPoint(at).latitude, under.latitude, 1e-9);
    EXPECT_NEAR(map->coordinateForPoint(at).longitude, under.longitude, 1e-9);

    // The camera's move ends before each check: near the zoom is not enough, a slide's last frames pass
    // within a hair of it.
    const auto zoomReaches = [&](float zoom) {
        return waitUntil([&] {
            // Camera moves run as QVariantAnimation children of the map, so their absence means
            // the move has ended.
            return map->findChildren<QVariantAnimation*>().isEmpty() && std::abs(map->zoomLevel() - zoom) < 1e-4f;
        });
    };
    mouse(map.get(), QEvent::MouseButtonDblClick, at);
    // From 16.6, the double click lands on 17.0 rather than 17.6, so it zooms to the next whole
    // level around the pointer.
    EXPECT_TRUE(zoomReaches(17.0f));
    EXPECT_FLOAT_EQ(map->zoomLevel(), 17.0f);
    EXPECT_NEAR(map->coordinateForPoint(at).longitude, under.longitude, 1e-9);

    // Keys: arrows pan the way they point, +/- zoom.
    const struct
    {
        Qt::Key key;
        int east, north;
        double zoom;
    } keys[] = {{Qt::Key_Right, 1, 0, 0}, {Qt::Key_Left, -1, 0, 0}, {Qt::Key_Up, 0, 1, 0},
                {Qt::Key_Down, 0, -1, 0}, {Qt::Key_Plus, 0, 0, 1},  {Qt::Key_Minus, 0, 0, -1}};
    // Arrows keep the zoom, so zoomReaches only waits for the pan to end. Plus and minus then take
    // the zoom from 17 to 18 and back to 17.
    for (const auto& row : keys) {
        const Coordinate before = map->centerCoordinate();
        const float zoom = map->zoomLevel();
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier);
        QCoreApplication::sendEvent(map.get(), &press);
        EXPECT_TRUE(zoomReaches(zoom + static_cast<float>(row.zoom))) << row.key;
        const Coordinate after = map->centerCoordinate();
        // Each pair of checks also requires no movement on the other axis. A row with east 0 needs
        // the longitude neither higher nor lower.
        EXPECT_EQ(after.longitude > before.longitude, row.east > 0) << row.key;
        EXPECT_EQ(after.longitude < before.longitude, row.east < 0) << row.key;
        EXPECT_EQ(after.latitude > before.latitude, row.north > 0) << row.key;
        EXPECT_EQ(after.latitude < before.latitude, row.north < 0) << row.key;
        EXPECT_FLOAT_EQ(map->zoomLevel(), zoom + static_cast<float>(row.zoom)) << row.key;
    }

    map->setZoomLevel(40.0f); // held within the tiles served
    EXPECT_FLOAT_EQ(map->zoomLevel(), static_cast<float>(MapView::maxZoom));
}

TEST_F(MapViewTest, TrackingFollowsTheUserUntilTheMapIsDragged)
{
    const Coordinate there{30.28, 120.16};
    FakeLocationService::setPosition(there);
    map->setShowsUserLocation(true);
    ASSERT_TRUE(waitUntil([&] { return delegate.userUpdates.size() == 1; }));
    expectNear(map->centerCoordinate(), kCentre); // showing is not following

    // Animated follow-with-heading slides the centre onto the user's position. The wait ends when
    // it arrives to within a billionth of a degree.
    map->setUserTrackingMode(MapView::UserTrackingModeFollowWithHeading, true);
    EXPECT_TRUE(waitUntil([&] { return std::abs(map->centerCoordinate().latitude - there.latitude) < 1e-9; }));
    EXPECT_NEAR(map->centerCoordinate().latitude, there.latitude, 1e-9);
    EXPECT_NEAR(map->centerCoordinate().longitude, there.longitude, 1e-9);

    const Coordinate next{30.281, 120.161};
    FakeLocationService::setPosition(next);
    ASSERT_TRUE(waitUntil([&] { return delegate.userUpdates.size() == 2; }));
    // A new position moves the followed centre along with it.
    EXPECT_TRUE(waitUntil([&] { return std::abs(map->centerCoordinate().latitude - next.latitude) < 1e-9; }));

    // A 60-pixel drag downwards ends following.
    mouse(map.get(), QEvent::MouseButtonPress, QPointF(100, 100));
    mouse(map.get(), QEvent::MouseMove, QPointF(100, 160));
    mouse(map.get(), QEvent::MouseButtonRelease, QPointF(100, 160));
    const Coordinate dragged = map->centerCoordinate();
    FakeLocationService::setPosition(there);
    ASSERT_TRUE(waitUntil([&] { return delegate.userUpdates.size() == 3; }));
    // Exact equality means the third position report must not move the dragged map at all.
    EXPECT_EQ(map->centerCoordinate(), dragged);

    // Centring by call, animated or not, ends where asked.
    map->setCenterCoordinate(there, true);
    // Animated centring lands on the exact target, not just near it.
    EXPECT_TRUE(waitUntil([&] { return std::abs(map->centerCoordinate().latitude - there.latitude) < 1e-9; }));
}

TEST_F(MapViewTest, HidingTheUserPositionWhileHearingOfItIsSafe)
{
    struct HidingDelegate : maptest::RecordingDelegate
    {
        void didUpdateUserLocation(MapView* map, const platform::MapUserLocation& user, bool updating) override
        {
            RecordingDelegate::didUpdateUserLocation(map, user, updating);
            // This hides the user's position from inside the very callback that reports it.
            map->setShowsUserLocation(false);
        }
    } hiding;
    map->setDelegate(&hiding);
    FakeLocationService::setPosition(kCentre);
    map->setShowsUserLocation(true);
    ASSERT_TRUE(waitUntil([&] { return hiding.userUpdates.size() == 1; }));
    spin(20);
    EXPECT_FALSE(map->showsUserLocation());
    // The location service was told to stop, and a later position produces no second callback.
    EXPECT_EQ(FakeLocationService::updatingCount(), 0);
    FakeLocationService::setPosition(Coordinate{30.28, 120.16});
    spin(20);
    EXPECT_EQ(hiding.userUpdates.size(), 1u);
}

TEST_F(MapViewTest, ViewsHearWhenTheyGoOnAndOffTheMap)
{
    struct Moves : platform::MapAnnotationView
    {
        using MapAnnotationView::MapAnnotationView;
        std::vector<bool> onMap; // true: put on, false: taken off
        void willMoveToMap(MapView* map) override { onMap.push_back(map != nullptr); }
    };
    struct MovesDelegate : maptest::RecordingDelegate
    {
        Moves* last = nullptr;
        std::unique_ptr<platform::MapAnnotationView>
        viewForAnnotation(MapView* map, const std::shared_ptr<MapAnnotation>& annotation) override
        {
            // A queued view is handed back without setting its annotation, so the map itself must
            // attach the new marker, as the check on there's view shows.
            if (auto reused = map->dequeueReusableAnnotationView(QStringLiteral("moves"))) {
                last = static_cast<Moves*>(reused.get());
                return reused;
            }
            auto view = std::make_unique<Moves>(annotation, QStringLiteral("moves"));
            last = view.get();
            return view;
        }
    } moves;
    map->setDelegate(&moves);
    const auto here = marker(kCentre.latitude, kCentre.longitude);
    // 0.05 degrees north lies far outside the view at zoom 16.1, so at first only here gets a
    // view.
    const auto there = marker(kCentre.latitude + 0.05, kCentre.longitude);
    map->addAnnotations({here, there});
    ASSERT_TRUE(waitUntil([&] { return moves.last != nullptr; }));
    Moves* view = moves.last;
    EXPECT_EQ(view->onMap, std::vector<bool>{true});

    map->setCenterCoordinate(there->coordinate()); // the same view goes over to the other marker
    ASSERT_TRUE(waitUntil([&] { return map->viewForAnnotation(there) != nullptr; }));
    EXPECT_EQ(map->viewForAnnotation(there), view);
    // The view is taken off here's marker, then put back on for there, which records true, false,
    // true.
    EXPECT_EQ(view->onMap, (std::vector<bool>{true, false, true}));
    map->removeAnnotation(there);
    // Removing the marker takes its view off the map within the call, with no wait.
    EXPECT_EQ(view->onMap, (std::vector<bool>{true, false, true, false}));
}
