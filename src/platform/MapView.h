#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/GeoMath.h"
#include "platform/MapMarker.h"
#include "platform/MapMarkerIndex.h"

class QVariantAnimation;

namespace platform {

class LocationService;
class MapAnnotation;
class MapAnnotationView;
class MapTileCache;
class MapUserLocation;
class MapViewDelegate;
struct Location;

// A slippy map: Web-Mercator at a fractional zoom drawn from 256-pixel raster tiles (MapTileCache),
// with markers painted by the map itself and found through a spatial index, so a frame costs the
// markers in sight. Markers are added, removed and read as sets; their views come from the
// delegate (or the map's own pin) and go to a reuse queue when they leave the screen.
//
// Gestures: drag to pan (ends following the user), wheel and double-click to zoom, a press held
// without moving (or a right click) is a long press; a tap selects the marker under it or clears
// the selection. Keys: arrows pan, +/- zoom.
class MapView : public QWidget
{
    Q_OBJECT
public:
    enum UserTrackingMode {
        UserTrackingModeNone = 0,
        UserTrackingModeFollow = 1,
        UserTrackingModeFollowWithHeading = 2
    };

    static constexpr double minZoom = 3;
    static constexpr double maxZoom = 19;
    static constexpr int longPressMs = 500;
    static constexpr int animationMs = 300;

    explicit MapView(QWidget* parent = nullptr);
    explicit MapView(const QRect& frame, QWidget* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const;
    void setDelegate(MapViewDelegate* delegate); // not owned

    bool showsScale() const;
    void setShowsScale(bool shows);
    bool showsCompass() const;
    void setShowsCompass(bool shows);
    // Layers the tiles do not carry; kept as asked.
    bool isShowTraffic() const;
    void setShowTraffic(bool shows);
    bool isShowsBuildings() const;
    void setShowsBuildings(bool shows);

    float zoomLevel() const;
    void setZoomLevel(float zoom);
    void setZoomLevel(double zoom, bool animated);

    Coordinate centerCoordinate() const;
    void setCenterCoordinate(const Coordinate& coordinate, bool animated = false);

    // Showing the user's position starts the positioning service; hiding it stops it.
    bool showsUserLocation() const;
    void setShowsUserLocation(bool shows);
    // Always the same object; its location may be none.
    std::shared_ptr<MapUserLocation> userLocation() const;

    int userTrackingMode() const;
    void setUserTrackingMode(int mode, bool animated = false);

    // A marker is on the map at most once (by object); adding it again changes nothing.
    void addAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    void addAnnotations(const QList<std::shared_ptr<MapAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    void removeAnnotations(const QList<std::shared_ptr<MapAnnotation>>& annotations);
    // Every marker, the user's position among them while it is shown and known.
    QList<std::shared_ptr<MapAnnotation>> annotations() const;
    // The markers added and not yet removed, in no set order, without the user's position; read
    // in place (valid until the markers change), for callers that go through all of them.
    const QList<std::shared_ptr<MapAnnotation>>& addedAnnotations() const;
    // The markers whose point lies inside the widget now.
    QList<std::shared_ptr<MapAnnotation>> annotationsInView() const;

    std::unique_ptr<MapAnnotationView> dequeueReusableAnnotationView(const QString& identifier);
    // The view of a marker while it is in sight (views are made in a later turn of the loop).
    MapAnnotationView* viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const;

    void selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated = false);
    void deselectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated = false);
    QList<std::shared_ptr<MapAnnotation>> selectedAnnotations() const;

    QPointF pointForCoordinate(const Coordinate& coordinate) const; // in this widget
    Coordinate coordinateForPoint(const QPointF& point) const;

    MapTileCache& tiles() const;

protected:
    // Drawn over the tiles and under the markers (routes, areas).
    virtual void paintOverlays(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void setCentre(const MapPoint& centre);
    void moveCamera(const MapPoint& centre, double zoom, bool animated);
    void stopAnimation();
    void zoomAround(const QPointF& point, double zoom, bool animated);
    QRectF visibleMapRect(double marginPixels) const;

    void paintTiles(QPainter& painter);
    void paintAccuracy(QPainter& painter);

    void scheduleLayout();
    void layoutViews();
    QRectF frameOf(const MapMarker& marker) const;
    void giveView(const std::shared_ptr<MapAnnotation>& annotation);
    std::unique_ptr<MapAnnotationView> takeView(MapMarker& marker);
    void shelve(std::vector<std::unique_ptr<MapAnnotationView>> views);
    MapMarker* findMarker(const std::shared_ptr<MapAnnotation>& annotation);
    MapMarker* markerAt(const QPointF& point) const;

    void select(MapMarker* marker, bool queued);
    void onLocation(const Location& location);
    bool userMarkerShown() const;

    MapViewDelegate* m_delegate = nullptr;
    MapTileCache* m_tiles = nullptr;
    MapPoint m_centre;
    double m_zoom = 16;
    bool m_showsScale = true;
    bool m_showsCompass = true;
    bool m_showsTraffic = false;
    bool m_showsBuildings = true;
    bool m_showsUserLocation = false;
    int m_trackingMode = UserTrackingModeNone;

    std::unordered_map<const MapAnnotation*, std::unique_ptr<MapMarker>> m_markers;
    QList<std::shared_ptr<MapAnnotation>> m_added; // the same markers, dense (MapMarker::listed)
    MapMarkerIndex m_index;
    std::unordered_set<MapMarker*> m_shown; // markers holding a view
    std::unordered_map<QString, std::vector<std::unique_ptr<MapAnnotationView>>> m_reuse;
    MapMarker m_user; // the user's position, outside the index
    std::shared_ptr<MapUserLocation> m_userLocation;
    MapMarker* m_selected = nullptr;
    std::uint64_t m_pass = 0;
    bool m_layoutQueued = false;
    bool m_inLayout = false;
    double m_largestView = 64; // half-extent margin for queries, in pixels

    std::unique_ptr<LocationService> m_location;
    QPointer<QVariantAnimation> m_animation;

    // Gesture state
    QPoint m_pressAt;
    QPoint m_lastMove;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_longPressed = false;
    QBasicTimer m_longPress;
};

} // namespace platform
