#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>

#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutViewTapDelegate.h"
#include "map/LMNearbyLotList.h"
#include "map/LMNearbySearchViewControllerDelegate.h"
#include "map/LMNearbyTitleBox.h"
#include "map/LMParklotsForTAVL.h"
#include "platform/LocationServiceDelegate.h"
#include "platform/MapAnnotationView.h"
#include "platform/MapViewDelegate.h"
#include "ui/LMNaviBaseViewController.h"

class CustomCalloutView;
class LMNaviGuidance;
class QPushButton;
namespace platform {
class LocationService;
class MapView;
} // namespace platform

// The map of parking lots around the driver (or a chosen destination), one marker per lot coloured by
// its free berths, with the callout of the selected lot.
class LMNearbyPageViewController : public LMNaviBaseViewController,
                                   public platform::MapViewDelegate,
                                   public platform::LocationServiceDelegate,
                                   public CustomCalloutViewTapDelegate,
                                   public LMNearbySearchViewControllerDelegate
{
    Q_OBJECT
public:
    static inline const QString kAnnotationReuseId = QStringLiteral("AnnotatioViewReuseID");
    static constexpr float kZoomLevel = 16.1f;
    static constexpr double kLocationButtonSide = 35.5;

    explicit LMNearbyPageViewController(QWidget* parent = nullptr);
    ~LMNearbyPageViewController() override;

    // Asks for the lots around the point; on success they join the list and the markers follow.
    void requestList(const platform::Coordinate& coordinate);
    // The marker image for a lot's free berths.
    static QString markerImageName(int emptyNum);
    // Kilometres with two decimals between two positions, as the map measures them.
    static QString distanceText(const platform::Coordinate& from, const platform::Coordinate& to);

    // One entry per lot code (LMNearbyLotList).
    const QList<LMParklotsForTAVL>& parklotsMutArray() const { return m_parklots.lots(); }
    platform::MapView* mapView() const { return m_mapView; }
    CustomCalloutView* calloutView() const { return m_calloutView; }
    QPushButton* locationButton() const { return m_locationButton; }
    QWidget* titleBox() const { return m_titleBox.box(); }
    // Guidance inside this screen, made on the first 导航 (null before).
    LMNaviGuidance* guidance() const { return m_guidance; }

    void showSearchVC();
    void locationButtonAction();
    void returnBtnAction() override;

    // CustomCalloutViewTapDelegate
    void didDetailButtonTapped(const LMParklotsForTAVL& park) override;
    void didButtonTapped(int index, const LMParklotsForTAVL& park) override;
    // LMNearbySearchViewControllerDelegate
    void didMapPoi(const platform::Place& place) override;

    // MapViewDelegate
    std::unique_ptr<platform::MapAnnotationView>
    viewForAnnotation(platform::MapView* mapView, const std::shared_ptr<platform::MapAnnotation>& annotation) override;
    void didSelectAnnotationView(platform::MapView* mapView, platform::MapAnnotationView* view) override;
    void didDeselectAnnotationView(platform::MapView* mapView, platform::MapAnnotationView* view) override;
    void didLongPressedAtCoordinate(platform::MapView* mapView, const platform::Coordinate& coordinate) override;
    void didUpdateUserLocation(platform::MapView* mapView, const platform::MapUserLocation& userLocation,
                               bool updatingLocation) override;
    // LocationServiceDelegate: fixes are asked one at a time, so continuous updates are not used.
    void didUpdateLocation(platform::LocationService* service, const platform::Location& location) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lot actions; the lot detail, the route preview and guidance open from here.
    void openLotDetail(const LMParklotsForTAVL& park);
    void openRoutePlanning(const platform::Coordinate& start, const platform::Coordinate& end);
    void routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon);
    void configureSpeech();

    // Queued: the markers follow the whole lot list in a later turn of the loop, adds before removes.
    void addAnnotationsToMapView();
    void updateMapViewAnnotationsWithAnnotations(const QList<std::shared_ptr<ClusterAnnotation>>& annotations);

    platform::Coordinate userCoordinate() const;
    QRect titleBoxFrame() const;
    QRect locationButtonHomeFrame() const;
    void layoutOverlays();

    platform::MapView* m_mapView = nullptr;
    std::unique_ptr<platform::LocationService> m_locationManager;
    LMNearbyLotList m_parklots;
    CustomCalloutView* m_calloutView = nullptr;
    LMNearbyTitleBox m_titleBox;
    QPushButton* m_locationButton = nullptr;
    double m_f = 1;
    bool m_updateQueued = false;
    LMNaviGuidance* m_guidance = nullptr; // made on the first guidance, a child of the screen
};
