/*
 * Shows a tile map with markers, the user's position and mouse and keyboard gestures. The camera
 * is a centre in map points plus a fractional zoom, and every conversion between pixels, map
 * points and coordinates goes through GeoMath with those two values and the widget size. Added
 * markers are owned by m_markers, located through m_index and ordered in m_added, while the user's
 * marker is the separate m_user. layoutViews() gives views to markers in sight and shelves views
 * that leave into reuse queues. Selection and every delegate call re-look up markers through
 * findMarker, because a delegate may add or remove markers during its call.
 */
#include "platform/MapView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/Animation.h"
#include "platform/LocationService.h"
#include "platform/MapAnnotation.h"
#include "platform/MapAnnotationView.h"
#include "platform/MapDecorations.h"
#include "platform/MapPinAnnotationView.h"
#include "platform/MapTileCache.h"
#include "platform/MapUserLocation.h"
#include "platform/MapUserLocationView.h"
#include "platform/MapViewDelegate.h"

namespace platform {

namespace {

const QColor kLand(0xf2, 0xef, 0xe9);
// This many views are kept per reuse identifier; shelve() lets any further ones be destroyed.
constexpr std::size_t kReuseLimit = 256;

} // namespace

MapView::MapView(QWidget* parent)
    : QWidget(parent)
    , m_tiles(new MapTileCache(this))
    , m_userLocation(std::make_shared<MapUserLocation>())
{
    // paintEvent fills the whole rect with kLand before drawing anything, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_user.annotation = m_userLocation;
    // Any tile that arrives, even one off screen, repaints the whole widget.
    connect(m_tiles, &MapTileCache::tileReady, this, [this] { update(); });
}

MapView::MapView(const QRect& frame, QWidget* parent)
    : MapView(parent)
{
    setGeometry(frame);
}

MapView::~MapView()
{
    // The running animation is disconnected and stopped before the widget's members are torn down.
    stopAnimation();
    if (m_location)
        m_location->stopUpdatingLocation();
}

MapViewDelegate* MapView::delegate() const
{
    return m_delegate;
}

void MapView::setDelegate(MapViewDelegate* delegate)
{
    m_delegate = delegate;
}

bool MapView::showsScale() const
{
    return m_showsScale;
}

void MapView::setShowsScale(bool shows)
{
    m_showsScale = shows;
    update();
}

bool MapView::showsCompass() const
{
    return m_showsCompass;
}

void MapView::setShowsCompass(bool shows)
{
    m_showsCompass = shows;
    update();
}

bool MapView::isShowTraffic() const
{
    return m_showsTraffic;
}

void MapView::setShowTraffic(bool shows)
{
    m_showsTraffic = shows;
}

bool MapView::isShowsBuildings() const
{
    return m_showsBuildings;
}

void MapView::setShowsBuildings(bool shows)
{
    m_showsBuildings = shows;
}

MapTileCache& MapView::tiles() const
{
    return *m_tiles;
}

// ---- camera

float MapView::zoomLevel() const
{
    return static_cast<float>(m_zoom);
}

void MapView::setZoomLevel(float zoom)
{
    setZoomLevel(static_cast<double>(zoom), false);
}

void MapView::setZoomLevel(double zoom, bool animated)
{
    moveCamera(m_centre, zoom, animated);
}

Coordinate MapView::centerCoordinate() const
{
    return GeoMath::coordinateForMapPoint(m_centre);
}

void MapView::setCenterCoordinate(const Coordinate& coordinate, bool animated)
{
    moveCamera(GeoMath::mapPointForCoordinate(coordinate), m_zoom, animated);
}

void MapView::setCentre(const MapPoint& centre)
{
    // Both axes are clamped to [0, worldSize], so panning stops at the world's edges instead of
    // wrapping.
    m_centre = {std::clamp(centre.x, 0.0, GeoMath::worldSize), std::clamp(centre.y, 0.0, GeoMath::worldSize)};
    scheduleLayout();
    update();
}

void MapView::moveCamera(const MapPoint& centre, double zoom, bool animated)
{
    stopAnimation();
    // The zoom is clamped here for every camera move. A duration of zero or less from
    // Animation::duration moves the camera at once.
    zoom = std::clamp(zoom, minZoom, maxZoom);
    const int duration = animated ? Animation::duration(animationMs) : 0;
    if (duration <= 0) {
        m_zoom = zoom;
        setCentre(centre);
        return;
    }
    const MapPoint from = m_centre;
    const double fromZoom = m_zoom;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Zoom and centre are interpolated linearly by the eased t. Going from zoom 10 to 12, t = 0.5
    // gives zoom 11.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, fromZoom, centre, zoom](const QVariant& v) {
        const double t = v.toDouble();
        m_zoom = fromZoom + (zoom - fromZoom) * t;
        setCentre({from.x + (centre.x - from.x) * t, from.y + (centre.y - from.y) * t});
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MapView::stopAnimation()
{
    if (m_animation) {
        // Disconnecting first means stopping emits no final value that could move the camera.
        m_animation->disconnect(this);
        m_animation->stop();
    }
}

void MapView::zoomAround(const QPointF& point, double zoom, bool animated)
{
    zoom = std::clamp(zoom, minZoom, maxZoom);
    // Keeps the map point under `point` at the same pixel. It finds that point at the old zoom,
    // then places the centre so the point lies at the same pixel offset at the new scale. A point
    // at the widget's centre leaves the centre unchanged.
    const MapPoint under = GeoMath::mapPointAt(point, m_centre, m_zoom, size());
    const double scale = GeoMath::mapPointsPerPixel(zoom);
    const MapPoint centre{under.x - (point.x() - width() / 2.0) * scale,
                          under.y - (point.y() - height() / 2.0) * scale};
    moveCamera(centre, zoom, animated);
}

QPointF MapView::pointForCoordinate(const Coordinate& coordinate) const
{
    return GeoMath::widgetPoint(GeoMath::mapPointForCoordinate(coordinate), m_centre, m_zoom, size());
}

Coordinate MapView::coordinateForPoint(const QPointF& point) const
{
    return GeoMath::coordinateForMapPoint(GeoMath::mapPointAt(point, m_centre, m_zoom, size()));
}

QRectF MapView::visibleMapRect(double marginPixels) const
{
    // The corners are pushed out by the margin on every side. layoutViews passes m_largestView so
    // views that reach in from just off screen count as in sight.
    const MapPoint a = GeoMath::mapPointAt(QPointF(-marginPixels, -marginPixels), m_centre, m_zoom, size());
    const MapPoint b =
        GeoMath::mapPointAt(QPointF(width() + marginPixels, height() + marginPixels), m_centre, m_zoom, size());
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

// ---- user position

bool MapView::showsUserLocation() const
{
    return m_showsUserLocation;
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    if (shows) {
        // The location service exists only while the position is shown. It asks for an accuracy of
        // 10 and does not pause updates.
        m_location = LocationService::create();
        m_location->setDesiredAccuracy(10);
        m_location->setPausesLocationUpdatesAutomatically(false);
        connect(m_location.get(), &LocationService::locationUpdated, this, &MapView::onLocation);
        m_userLocation->setUpdating(true);
        m_location->startUpdatingLocation();
    } else {
        // The last position stays known to the owner; the marker leaves the map. The service may
        // be the one telling us of a position right now, so it goes in a later turn.
        m_location->disconnect(this);
        m_location->stopUpdatingLocation();
        // Ownership is released and deletion waits for a later turn, so a service in the middle of
        // emitting is not destroyed under its own call.
        m_location.release()->deleteLater();
        m_userLocation->setUpdating(false);
        // A selected user marker is deselected with the delegate told in a later turn. Its view
        // then goes to the reuse queue like any other that leaves.
        if (m_selected == &m_user)
            select(nullptr, true);
        std::vector<std::unique_ptr<MapAnnotationView>> leaving;
        leaving.push_back(takeView(m_user));
        shelve(std::move(leaving));
    }
    scheduleLayout();
    update();
}

std::shared_ptr<MapUserLocation> MapView::userLocation() const
{
    return m_userLocation;
}

bool MapView::userMarkerShown() const
{
    // The user marker counts only while the position is shown and at least one fix has arrived.
    return m_showsUserLocation && m_userLocation->location().has_value();
}

void MapView::onLocation(const Location& location)
{
    m_userLocation->setLocation(location);
    m_user.point = GeoMath::mapPointForCoordinate(location.coordinate);
    // The cone shows only in follow-with-heading mode; -1 hides it in every other mode.
    if (auto* dot = qobject_cast<MapUserLocationView*>(m_user.view.get()))
        dot->setHeading(m_trackingMode == UserTrackingModeFollowWithHeading ? location.course : -1);
    // Both follow modes recentre on every fix, without animation, keeping the current zoom.
    if (m_trackingMode != UserTrackingModeNone)
        moveCamera(m_user.point, m_zoom, false);
    scheduleLayout();
    update();
    // The delegate is told after the marker, camera and layout state are updated.
    if (m_delegate)
        m_delegate->didUpdateUserLocation(this, *m_userLocation, m_userLocation->isUpdating());
}

int MapView::userTrackingMode() const
{
    return m_trackingMode;
}

void MapView::setUserTrackingMode(int mode, bool animated)
{
    // Modes outside 0 to 2 are clamped into that range.
    m_trackingMode = std::clamp(mode, 0, 2);
    if (auto* dot = qobject_cast<MapUserLocationView*>(m_user.view.get())) {
        const auto location = m_userLocation->location();
        dot->setHeading(m_trackingMode == UserTrackingModeFollowWithHeading && location ? location->course : -1);
    }
    // Switching tracking off leaves the position showing. Any follow mode turns showing on and
    // jumps to the last known fix, if there is one.
    if (m_trackingMode == UserTrackingModeNone)
        return;
    setShowsUserLocation(true);
    if (const auto location = m_userLocation->location())
        moveCamera(GeoMath::mapPointForCoordinate(location->coordinate), m_zoom, animated);
}

// ---- markers

void MapView::addAnnotation(const std::shared_ptr<MapAnnotation>& annotation)
{
    addAnnotations({annotation});
}

void MapView::addAnnotations(const QList<std::shared_ptr<MapAnnotation>>& annotations)
{
    for (const auto& annotation : annotations) {
        // Null annotations, the user's own annotation and annotations already added are skipped.
        if (!annotation || annotation == m_userLocation || m_markers.contains(annotation.get()))
            continue;
        auto marker = std::make_unique<MapMarker>();
        marker->annotation = annotation;
        marker->point = GeoMath::mapPointForCoordinate(annotation->coordinate());
        // listed is the marker's index in m_added, which lets removal swap it out in constant
        // time.
        marker->listed = static_cast<std::size_t>(m_added.size());
        m_added.append(annotation);
        m_index.insert(marker.get());
        m_markers.emplace(annotation.get(), std::move(marker));
    }
    scheduleLayout();
    update();
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation)
{
    removeAnnotations({annotation});
}

void MapView::removeAnnotations(const QList<std::shared_ptr<MapAnnotation>>& annotations)
{
    std::vector<std::unique_ptr<MapAnnotationView>> leaving;
    for (const auto& annotation : annotations) {
        const auto it = annotation ? m_markers.find(annotation.get()) : m_markers.end();
        if (it == m_markers.end())
            continue;
        MapMarker* marker = it->second.get();
        // A selected marker is deselected first, with the delegate told in a later turn, so
        // nothing is told about a marker that is already gone.
        if (m_selected == marker)
            select(nullptr, true);
        if (marker->view)
            leaving.push_back(takeView(*marker));
        m_index.remove(marker);
        // The last of the list takes the leaving marker's place.
        const auto at = static_cast<qsizetype>(marker->listed);
        // Swap-remove: removing index 1 of 4 moves the annotation at index 3 into index 1, and
        // that marker's listed becomes 1.
        if (at != m_added.size() - 1) {
            m_added[at] = std::move(m_added.last());
            m_markers.find(m_added.at(at).get())->second->listed = marker->listed;
        }
        m_added.removeLast();
        m_markers.erase(it);
    }
    // Views are told they left only after every marker is removed, so their hooks see the map in a
    // consistent state.
    shelve(std::move(leaving));
    scheduleLayout();
    update();
}

QList<std::shared_ptr<MapAnnotation>> MapView::annotations() const
{
    // The user's annotation is appended last, and only while its marker is shown.
    QList<std::shared_ptr<MapAnnotation>> all = m_added;
    if (userMarkerShown())
        all.append(m_userLocation);
    return all;
}

const QList<std::shared_ptr<MapAnnotation>>& MapView::addedAnnotations() const
{
    return m_added;
}

QList<std::shared_ptr<MapAnnotation>> MapView::annotationsInView() const
{
    const QRectF rect = visibleMapRect(0);
    std::vector<MapMarker*> found;
    m_index.query(rect, found);
    QList<std::shared_ptr<MapAnnotation>> inView;
    for (const MapMarker* marker : found)
        inView.append(marker->annotation);
    // The index holds no entry for the user's marker, so it is tested separately against the same
    // rectangle.
    if (userMarkerShown() && rect.contains(QPointF(m_user.point.x, m_user.point.y)))
        inView.append(m_userLocation);
    return inView;
}

MapMarker* MapView::findMarker(const std::shared_ptr<MapAnnotation>& annotation)
{
    if (!annotation)
        return nullptr;
    if (annotation == m_userLocation)
        return userMarkerShown() ? &m_user : nullptr;
    const auto it = m_markers.find(annotation.get());
    return it == m_markers.end() ? nullptr : it->second.get();
}

std::unique_ptr<MapAnnotationView> MapView::dequeueReusableAnnotationView(const QString& identifier)
{
    const auto it = m_reuse.find(identifier);
    if (it == m_reuse.end() || it->second.empty())
        return nullptr;
    std::unique_ptr<MapAnnotationView> view = std::move(it->second.back());
    it->second.pop_back();
    // A view is reset through prepareForReuse before it is handed out again.
    view->prepareForReuse();
    return view;
}

MapAnnotationView* MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const
{
    MapMarker* marker = const_cast<MapView*>(this)->findMarker(annotation);
    return marker ? marker->view.get() : nullptr;
}

void MapView::scheduleLayout()
{
    // Any number of calls within one loop turn lead to a single layout pass.
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutQueued = false;
        layoutViews();
    });
}

// Gives views to the markers in sight and takes them from those that left it.
void MapView::layoutViews()
{
    // This guard stops re-entry: view hooks or delegate calls made during layout may trigger
    // another layout through paint or scheduling.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Each pass gets a new number. Markers found in this pass are stamped with it, so a shown
    // marker with an older stamp has left sight.
    ++m_pass;
    std::vector<MapMarker*> found;
    const QRectF rect = visibleMapRect(m_largestView);
    m_index.query(rect, found);
    if (userMarkerShown() && rect.contains(QPointF(m_user.point.x, m_user.point.y)))
        found.push_back(&m_user);
    for (MapMarker* marker : found)
        marker->seen = m_pass;
    std::vector<MapMarker*> gone;
    for (MapMarker* marker : m_shown) {
        // The selected marker keeps its view even off screen, so its callout and delegate state
        // stay valid.
        if (marker->seen != m_pass && marker != m_selected)
            gone.push_back(marker);
    }
    std::vector<std::unique_ptr<MapAnnotationView>> leaving;
    for (MapMarker* marker : gone)
        leaving.push_back(takeView(*marker));
    shelve(std::move(leaving));
    // Annotations are collected rather than marker pointers, because giveView calls the delegate,
    // which may remove markers and leave pointers in `found` dangling.
    std::vector<std::shared_ptr<MapAnnotation>> needed;
    for (const MapMarker* marker : found) {
        if (!marker->view)
            needed.push_back(marker->annotation);
    }
    for (const auto& annotation : needed)
        giveView(annotation);
    m_inLayout = false;
}

void MapView::giveView(const std::shared_ptr<MapAnnotation>& annotation)
{
    MapMarker* marker = findMarker(annotation);
    if (!marker || marker->view)
        return;
    std::unique_ptr<MapAnnotationView> view;
    // The delegate's view comes first. Failing that, a queued view with the default identifier is
    // reused, or a new default view is made.
    if (m_delegate)
        view = m_delegate->viewForAnnotation(this, annotation);
    // The delegate may have changed the markers meanwhile.
    marker = findMarker(annotation);
    if (!view) {
        if (annotation == m_userLocation)
            view = dequeueReusableAnnotationView(MapUserLocationView::identifier());
        else
            view = dequeueReusableAnnotationView(MapPinAnnotationView::identifier());
        if (!view && annotation == m_userLocation)
            view = std::make_unique<MapUserLocationView>();
        else if (!view)
            view = std::make_unique<MapPinAnnotationView>();
    }
    // If the marker vanished or got a view while the delegate ran, the view just made goes to its
    // reuse queue instead.
    if (!marker || marker->view) {
        m_reuse[view->reuseIdentifier()].push_back(std::move(view));
        return;
    }
    view->setAnnotation(annotation);
    view->m_selected = marker == m_selected;
    const QSizeF size = view->size();
    const QPointF offset = view->centerOffset();
    // The reach only ever grows. A 22 by 34 pin with offset (0, -17) gives 34 + 0 + 17 = 51
    // pixels.
    m_largestView =
        std::max(m_largestView, std::max(size.width(), size.height()) + std::abs(offset.x()) + std::abs(offset.y()));
    MapAnnotationView* shown = view.get();
    marker->view = std::move(view);
    m_shown.insert(marker);
    update();
    shown->moveToMap(this); // last: the view's own hook may touch the map
}

std::unique_ptr<MapAnnotationView> MapView::takeView(MapMarker& marker)
{
    m_shown.erase(&marker);
    std::unique_ptr<MapAnnotationView> view = std::move(marker.view);
    // The cleared frame marks the view as no longer placed on this map.
    if (view)
        view->m_frame = QRectF();
    return view;
}

// Tells the view it left the map (once the map's own state is whole again) and keeps it for reuse.
void MapView::shelve(std::vector<std::unique_ptr<MapAnnotationView>> views)
{
    for (auto& view : views) {
        if (!view)
            continue;
        view->moveToMap(nullptr);
        const QString identifier = view->reuseIdentifier();
        // Views with an empty reuse identifier are not queued and are destroyed when `views` goes
        // away.
        if (identifier.isEmpty())
            continue;
        auto& queue = m_reuse[identifier];
        if (queue.size() < kReuseLimit)
            queue.push_back(std::move(view));
    }
}

QRectF MapView::frameOf(const MapMarker& marker) const
{
    const QSizeF size = marker.view->size();
    // The view's centre is the marker's widget point moved by the view's centerOffset.
    const QPointF centre =
        GeoMath::widgetPoint(marker.point, m_centre, m_zoom, this->size()) + marker.view->centerOffset();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

MapMarker* MapView::markerAt(const QPointF& point) const
{
    const MapPoint under = GeoMath::mapPointAt(point, m_centre, m_zoom, size());
    // The search square reaches m_largestView pixels around the press, converted to map points, so
    // any view drawn over the press lies in it.
    const double reach = m_largestView * GeoMath::mapPointsPerPixel(m_zoom);
    std::vector<MapMarker*> found;
    m_index.query(QRectF(under.x - reach, under.y - reach, 2 * reach, 2 * reach), found);
    if (userMarkerShown())
        found.push_back(const_cast<MapMarker*>(&m_user));
    // The topmost first: the selected one, then from the south.
    MapMarker* best = nullptr;
    for (MapMarker* marker : found) {
        if (!marker->view)
            continue;
        const QRectF frame = frameOf(*marker);
        if (!marker->view->pointInside(point - frame.topLeft()))
            continue;
        // The selected marker always wins. Otherwise the one furthest south (larger y) wins,
        // because paint draws it later, on top.
        if (!best || marker == m_selected || (best != m_selected && marker->point.y > best->point.y))
            best = marker;
    }
    return best;
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated)
{
    (void)animated;
    if (MapMarker* marker = findMarker(annotation))
        select(marker, true);
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated)
{
    (void)animated;
    if (m_selected && m_selected->annotation == annotation)
        select(nullptr, true);
}

QList<std::shared_ptr<MapAnnotation>> MapView::selectedAnnotations() const
{
    if (!m_selected)
        return {};
    return {m_selected->annotation};
}

// Selection changes at once; the delegate hears of it now (a tap) or in a later turn (a call).
void MapView::select(MapMarker* marker, bool queued)
{
    if (marker == m_selected)
        return;
    // A queued call reaches the delegate in a later loop turn; otherwise it runs immediately.
    const auto tell = [this, queued](std::function<void()> call) {
        if (queued)
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        else
            call();
    };
    const std::shared_ptr<MapAnnotation> chosen = marker ? marker->annotation : nullptr;
    if (m_selected) {
        // The old view is held through a QPointer, so a deselect call is skipped if the view is
        // deleted before it is delivered.
        QPointer<MapAnnotationView> old = m_selected->view.get();
        if (old)
            old->m_selected = false;
        m_selected = nullptr;
        tell([this, old] {
            if (old && m_delegate)
                m_delegate->didDeselectAnnotationView(this, old);
        });
    }
    // A delegate told at once may have removed the marker meanwhile.
    marker = findMarker(chosen);
    if (marker) {
        m_selected = marker;
        if (marker->view)
            marker->view->m_selected = true;
        // When the call is delivered, it checks the marker is still selected and gives it a view
        // if it had none, for example when it was off screen. It re-looks up the marker because
        // giveView calls the delegate.
        tell([this, chosen] {
            MapMarker* now = findMarker(chosen);
            if (!now || now != m_selected)
                return;
            if (!now->view)
                giveView(chosen);
            now = findMarker(chosen);
            if (!now || !now->view || now != m_selected)
                return;
            now->view->m_selected = true;
            if (m_delegate)
                m_delegate->didSelectAnnotationView(this, now->view.get());
        });
    }
    update();
}

// ---- painting

void MapView::paintEvent(QPaintEvent*)
{
    // Layout runs here first so every marker in sight has its view before drawing.
    layoutViews();
    QPainter painter(this);
    painter.fillRect(rect(), kLand);
    paintTiles(painter);
    paintOverlays(painter);
    paintAccuracy(painter);

    // Draw order, lowest to highest: other markers from north to south, then west to east; then
    // the user's marker; then the selected one.
    std::vector<MapMarker*> drawn(m_shown.begin(), m_shown.end());
    std::sort(drawn.begin(), drawn.end(), [this](const MapMarker* a, const MapMarker* b) {
        const int ra = a == m_selected ? 2 : (a == &m_user ? 1 : 0);
        const int rb = b == m_selected ? 2 : (b == &m_user ? 1 : 0);
        if (ra != rb)
            return ra < rb;
        if (a->point.y != b->point.y)
            return a->point.y < b->point.y;
        return a->point.x < b->point.x;
    });
    const QRectF bounds = QRectF(rect());
    for (MapMarker* marker : drawn) {
        MapAnnotationView& view = *marker->view;
        const QRectF frame = frameOf(*marker);
        // The frame is recorded for every view, even one not drawn, because the callout anchors to
        // it.
        view.m_frame = frame;
        if (!frame.intersects(bounds))
            continue;
        // A scaled view is scaled about its own centre, so it grows or shrinks in place.
        if (view.scale() != 1) {
            painter.save();
            painter.translate(frame.center());
            painter.scale(view.scale(), view.scale());
            painter.translate(-frame.center());
            view.paint(painter, frame);
            painter.restore();
        } else {
            view.paint(painter, frame);
        }
    }
    if (m_selected && m_selected->view && m_selected->view->canShowCallout() && m_selected->view->annotation()) {
        const auto& annotation = *m_selected->view->annotation();
        // The callout sits over the selected view's recorded frame and may be at most the widget's
        // width minus 40 pixels wide.
        MapDecorations::callout(painter, m_selected->view->m_frame, annotation.title(), annotation.subtitle(), font(),
                                width() - 40);
    }
    if (m_showsScale) {
        // The scale bar uses metres per pixel at the latitude of the map's centre.
        MapDecorations::scaleBar(painter, GeoMath::metersPerPixel(centerCoordinate().latitude, m_zoom),
                                 QPointF(12, height() - 14));
    }
    if (m_showsCompass)
        MapDecorations::compass(painter, QPointF(width() - 24, 24)); // the map is always north up
}

void MapView::paintOverlays(QPainter& painter)
{
    (void)painter;
}

void MapView::paintTiles(QPainter& painter)
{
    // The 1e-9 makes a zoom just under a whole level count as that level. For example,
    // 12.9999999999 uses tiles of zoom 13, not 12.
    const int z =
        std::clamp(static_cast<int>(std::floor(m_zoom + 1e-9)), static_cast<int>(minZoom), static_cast<int>(maxZoom));
    // Tiles of whole zoom z are stretched by 2^(zoom - z). At zoom 12.5, tiles of zoom 12 are
    // drawn about 1.41 times their size.
    const double tilePixels = GeoMath::tileSize * std::exp2(m_zoom - z);
    const TileKey first = GeoMath::tileAt(GeoMath::mapPointAt(QPointF(0, 0), m_centre, m_zoom, size()), z);
    const TileKey last = GeoMath::tileAt(GeoMath::mapPointAt(QPointF(width(), height()), m_centre, m_zoom, size()), z);
    QList<TileKey> missing;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, tilePixels != GeoMath::tileSize); // 16.1 stays legible
    for (int y = first.y; y <= last.y; ++y) {
        for (int x = first.x; x <= last.x; ++x) {
            const TileKey tile{z, x, y};
            const QPointF origin = GeoMath::widgetPoint(GeoMath::tileOrigin(tile), m_centre, m_zoom, size());
            // Whole-pixel edges shared with the neighbours, so no seam shows between tiles.
            const int left = static_cast<int>(std::lround(origin.x()));
            const int top = static_cast<int>(std::lround(origin.y()));
            const int right = static_cast<int>(std::lround(origin.x() + tilePixels));
            const int bottom = static_cast<int>(std::lround(origin.y() + tilePixels));
            const QImage image = m_tiles->image(tile);
            if (image.isNull())
                missing.append(tile);
            else
                painter.drawImage(QRect(left, top, right - left, bottom - top), image);
        }
    }
    if (missing.isEmpty())
        return;
    // Missing tiles are ordered by grid distance from the centre tile. With the centre at (10,
    // 10), tile (11, 10) at distance 1 is asked for before (12, 12) at distance 4.
    const TileKey middle = GeoMath::tileAt(m_centre, z);
    std::sort(missing.begin(), missing.end(), [&middle](const TileKey& a, const TileKey& b) {
        return std::abs(a.x - middle.x) + std::abs(a.y - middle.y) <
               std::abs(b.x - middle.x) + std::abs(b.y - middle.y);
    });
    // Every paint replaces the wish, so tiles that scrolled out of view are no longer fetched.
    m_tiles->want(missing);
}

void MapView::paintAccuracy(QPainter& painter)
{
    if (!userMarkerShown())
        return;
    const Location location = *m_userLocation->location();
    if (location.horizontalAccuracy <= 0)
        return;
    // The pixel radius is accuracy in metres divided by metres per pixel: 50 m at 2 m per pixel
    // gives 25 pixels.
    const double radius = location.horizontalAccuracy / GeoMath::metersPerPixel(location.coordinate.latitude, m_zoom);
    MapDecorations::accuracyRing(painter, GeoMath::widgetPoint(m_user.point, m_centre, m_zoom, size()), radius);
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleLayout();
}

// ---- gestures

void MapView::mousePressEvent(QMouseEvent* event)
{
    // The right button acts as an immediate long press, and no tap or drag follows from it.
    if (event->button() == Qt::RightButton) {
        // The desktop's long press.
        if (m_delegate)
            m_delegate->didLongPressedAtCoordinate(this, coordinateForPoint(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_longPressed = false;
    m_pressAt = event->position().toPoint();
    m_lastMove = m_pressAt;
    // When this timer fires, timerEvent reports the long press unless a drag or release came
    // first.
    m_longPress.start(longPressMs, this);
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint at = event->position().toPoint();
    if (!m_dragging) {
        // A drag starts only after the mouse has moved startDragDistance in Manhattan distance
        // from the press.
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        m_longPress.stop();
        stopAnimation();
        // Starting a drag stops any animation and turns tracking off.
        setUserTrackingMode(UserTrackingModeNone); // the user took the map
    }
    const double scale = GeoMath::mapPointsPerPixel(m_zoom);
    const QPoint delta = at - m_lastMove;
    m_lastMove = at;
    // The centre moves against the mouse by the same number of pixels converted to map points, so
    // the map follows the pointer.
    setCentre({m_centre.x - delta.x() * scale, m_centre.y - delta.y() * scale});
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_longPress.stop();
    // A release counts as a tap only if no drag started and no long press fired.
    const bool tap = !m_dragging && !m_longPressed;
    m_pressed = false;
    m_dragging = false;
    if (tap) {
        // Layout runs first so the markers under the tap have views; markerAt considers only
        // markers that have one.
        layoutViews();
        select(markerAt(event->position()), false);
    }
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_longPress.stop();
    m_pressed = false;
    // A double click zooms to the next whole level around the cursor: from 12.3 it goes to 13.
    zoomAround(event->position(), std::floor(m_zoom) + 1, true);
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units of angle delta, and each notch changes the zoom by half a level.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAround(event->position(), m_zoom + steps * 0.5, false);
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys pan by 64 pixels at the current zoom.
    const double step = 64 * GeoMath::mapPointsPerPixel(m_zoom);
    switch (event->key()) {
    case Qt::Key_Left:
        setCentre({m_centre.x - step, m_centre.y});
        break;
    case Qt::Key_Right:
        setCentre({m_centre.x + step, m_centre.y});
        break;
    case Qt::Key_Up:
        setCentre({m_centre.x, m_centre.y - step});
        break;
    case Qt::Key_Down:
        setCentre({m_centre.x, m_centre.y + step});
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoomLevel(m_zoom + 1, true);
        break;
    case Qt::Key_Minus:
        setZoomLevel(m_zoom - 1, true);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MapView::timerEvent(QTimerEvent* event)
{
    // Only the long-press timer is handled here; every other timer goes to QWidget.
    if (event->timerId() != m_longPress.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_longPress.stop();
    // The long press is dropped if the button was released or a drag began before the timer fired.
    if (!m_pressed || m_dragging)
        return;
    m_longPressed = true;
    if (m_delegate)
        m_delegate->didLongPressedAtCoordinate(this, coordinateForPoint(m_pressAt));
}

} // namespace platform
