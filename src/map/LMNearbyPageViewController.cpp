// The map of parking lots around the driver: markers by free berths, the lot callout, long press and a
// destination. Opens the destination search, and from the callout the lot detail, route and guidance.
#include "map/LMNearbyPageViewController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "map/ClusterAnnotationDiff.h"
#include "map/ClusterAnnotationView.h"
#include "map/CustomCalloutView.h"
#include "map/LMNaviGuidance.h"
#include "map/LMNearbySearchViewController.h"
#include "map/LMParklotsDetailViewController.h"
#include "map/LMRoutePlanningViewController.h"
#include "platform/LocationService.h"
#include "platform/MapServices.h"
#include "platform/MapUserLocation.h"
#include "platform/MapView.h"
#include "platform/NavigationController.h"
#include "platform/SpeechSynthesizer.h"
#include "services/LMDevice.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"

namespace {

// The sum of the callout's two rows, CustomCalloutView::detailRowHeight 80 and buttonRowHeight 40,
// so the card shows both rows in full.
constexpr double kCalloutHeight = 120;
constexpr double kCalloutBottomGap = 30; // the callout's bottom above the view's bottom

} // namespace

LMNearbyPageViewController::LMNearbyPageViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    // A provisional frame; layoutOverlays places the card against the screen's real height and
    // width.
    m_calloutView = new CustomCalloutView(QRect(10, 0, 300, int(kCalloutHeight)), this);
    // Stays hidden until a marker is selected.
    m_calloutView->hide();
}

LMNearbyPageViewController::~LMNearbyPageViewController()
{
    // The map and the positioning manager die with the screen and must not call back into it.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
    // Guidance is a child of the screen: it stops speech, clears its delegates and releases the driving
    // view and manager as the screen goes.
}

void LMNearbyPageViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    setStyleSheet(QStringLiteral("LMNearbyPageViewController { background: #ececec; }"));
    setAutoFillBackground(true);
    // The width scale used for all of this screen's margins, such as the title box's insets and
    // the location button's offsets.
    m_f = LMDevice::screenBLWithWidth();

    configureSpeech();

    platform::MapServices::setApiKey(platform::MapServices::apiKey());
    m_mapView = new platform::MapView(rect(), this);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setShowsScale(false);
    m_mapView->setShowsCompass(false);
    m_mapView->setShowTraffic(false);
    m_mapView->setShowsBuildings(false);
    m_mapView->setZoomLevel(kZoomLevel);
    m_mapView->setDelegate(this);
    // Lowered so that the title box, the location button and the callout are drawn above the map.
    m_mapView->lower();
    m_mapView->show();
    m_locationManager = platform::LocationService::create();
    m_locationManager->setDelegate(this);
    m_locationManager->setDesiredAccuracy(100);
    m_locationManager->setPausesLocationUpdatesAutomatically(false);

    // The title box: a tap anywhere on it opens the search; nothing is typed here.
    const double h = LMDevice::screenBLWithHeight();
    // Made without a parent: m_titleBox owns it and puts it on screen in viewWillAppear at
    // titleBoxFrame.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("titleBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The radius scales with the height factor, e.g. h = 1.2 gives "18.0px".
    box->setStyleSheet(QStringLiteral("#titleBox { background: white; border-radius: %1px; }").arg(15 * h, 0, 'f', 1));
    box->resize(titleBoxFrame().size());
    const QPixmap magnifier =
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("nearby/icon_search"));
    // A missing icon still takes a 16 x 16 place, so the field and the button keep a sane layout.
    const QSizeF imageSize = magnifier.isNull() ? QSizeF(16, 16) : magnifier.deviceIndependentSize();
    auto* searchButton = new QPushButton(box);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setFlat(true);
    searchButton->setIcon(magnifier);
    searchButton->setIconSize(imageSize.toSize());
    searchButton->setStyleSheet(QStringLiteral("border: none;"));
    // Right-aligned with a 10 * m_f margin and vertically centred, e.g. box 295 x 30, m_f 1, icon
    // 16 x 16: x = 295 - 10 - 16 = 269, y = 7.
    searchButton->setGeometry(int(box->width() - 10 * m_f - imageSize.width()),
                              int((box->height() - imageSize.height()) / 2), int(imageSize.width()),
                              int(imageSize.height()));
    auto* field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("textField"));
    field->setPlaceholderText(QStringLiteral("请输入目的地"));
    field->setEnabled(false);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent;"));
    // Ends 5 * m_f before the icon: with the numbers above, the width is 295 - 16 - 25 = 254, so
    // the field runs from x 10 to 264 against the icon at 269.
    field->setGeometry(int(10 * m_f), 0, int(box->width() - imageSize.width() - 25 * m_f), box->height());
    // Made last, so it lies above the field and the icon and takes every tap on the box; the
    // disabled field never gets the focus.
    auto* control = new QPushButton(box);
    control->setObjectName(QStringLiteral("titleControl"));
    control->setFlat(true);
    control->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    control->setCursor(Qt::PointingHandCursor);
    control->setGeometry(box->rect());
    connect(control, &QPushButton::clicked, this, &LMNearbyPageViewController::showSearchVC);
    m_titleBox.setBox(box);

    m_locationButton = new QPushButton(this);
    m_locationButton->setObjectName(QStringLiteral("locationButton"));
    m_locationButton->setFlat(true);
    m_locationButton->setStyleSheet(QStringLiteral("border: none;"));
    m_locationButton->setIcon(
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("public/nearbyLocation")));
    m_locationButton->setIconSize(QSize(36, 36));
    connect(m_locationButton, &QPushButton::clicked, this, &LMNearbyPageViewController::locationButtonAction);

    m_mapView->setShowsUserLocation(true);
    // Every load starts with an empty lot list; later answers only add to it.
    m_parklots.clear();
    // Runs once the location button exists, so its first frame is set before anything resizes the
    // screen.
    layoutOverlays();
}

void LMNearbyPageViewController::configureSpeech()
{
    // The speech engine's settings for guidance are made here, before the map.
    LMNaviGuidance::configureSpeechEngine();
}

void LMNearbyPageViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // An empty title, since the title box fills that place in the bar.
    setTitle(QString());
    m_titleBox.show(this, titleBoxFrame());
}

void LMNearbyPageViewController::viewDidAppear(bool animated)
{
    LMNaviBaseViewController::viewDidAppear(animated);
    // A fix on every appearance; without one the lots around (0, 0) are asked for, silently.
    m_locationManager->requestLocation(
        [this](const std::optional<platform::Location>& location, const QString&) {
            requestList(location ? location->coordinate : platform::Coordinate{});
        },
        this);
}

void LMNearbyPageViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    m_titleBox.hide();
}

void LMNearbyPageViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    layoutOverlays();
}

QRect LMNearbyPageViewController::titleBoxFrame() const
{
    const double h = LMDevice::screenBLWithHeight();
    // Sized to the navigation controller's width when there is one, e.g. barWidth 375, m_f 1, h 1:
    // the box is 30 high, at x 40, 295 wide, and 7 below the status bar, centred in a 44-point
    // bar.
    const int barWidth = navigationController() ? navigationController()->width() : width();
    const int status = navigationController() ? int(statusHeight()) : 0;
    const double boxHeight = 30 * h;
    return QRect(int(40 * m_f), status + int((44 - boxHeight) / 2), int(barWidth - 80 * m_f), int(boxHeight));
}

QRect LMNearbyPageViewController::locationButtonHomeFrame() const
{
    const double side = kLocationButtonSide;
    // Bottom-left, 10 * m_f in and 40 * m_f above the bottom, e.g. height 600 and m_f 1 put its
    // top at 560 - kLocationButtonSide.
    return QRectF(10 * m_f, height() - 40 * m_f - side, side, side).toRect();
}

void LMNearbyPageViewController::layoutOverlays()
{
    if (m_mapView)
        m_mapView->setGeometry(rect());
    // Pinned to the bottom whatever the screen's size, e.g. a 600-high, 320-wide screen gives y
    // 600 - 120 - 30 = 450, x 10 and width 300.
    m_calloutView->setGeometry(10, int(height() - kCalloutHeight - kCalloutBottomGap), width() - 20,
                               int(kCalloutHeight));
    if (!m_locationButton)
        return;
    // Shown on the map, even while this screen is covered (a screen over it resizes it too).
    if (m_calloutView->isVisibleTo(this))
        m_locationButton->setGeometry(
            QRectF(10 * m_f, m_calloutView->y() - kLocationButtonSide - 20, kLocationButtonSide, kLocationButtonSide)
                .toRect());
    else
        m_locationButton->setGeometry(locationButtonHomeFrame());
    // The callout is raised last, so it stays above the location button where the two could meet.
    m_locationButton->raise();
    m_calloutView->raise();
    // Guidance covers the whole screen, its bars included, however the screen was resized under it.
    if (m_guidance && m_guidance->naviDriveView() && m_guidance->naviDriveView()->isVisible())
        m_guidance->naviDriveView()->raise();
}

platform::Coordinate LMNearbyPageViewController::userCoordinate() const
{
    if (!m_mapView)
        return {};
    // Before the first fix the map has no location, and (0, 0) is returned.
    const std::optional<platform::Location> location = m_mapView->userLocation()->location();
    return location ? location->coordinate : platform::Coordinate{};
}

QString LMNearbyPageViewController::distanceText(const platform::Coordinate& from, const platform::Coordinate& to)
{
    // Distance on the map's plane between the two points, shown in kilometres with two decimals,
    // e.g. 1234.5 m gives "1.23".
    const double metres = platform::GeoMath::metersBetween(platform::GeoMath::mapPointForCoordinate(from),
                                                           platform::GeoMath::mapPointForCoordinate(to));
    return QString::asprintf("%0.2f", metres / 1000);
}

QString LMNearbyPageViewController::markerImageName(int emptyNum)
{
    // Free berths choose the pin, e.g. 7 gives the first image, 3 the second, and 0 or 1 (or any
    // negative count) the last.
    if (emptyNum >= 5)
        return QStringLiteral("nearby/icon_locationqfour");
    if (emptyNum >= 2)
        return QStringLiteral("nearby/icon_locationqtwo");
    return QStringLiteral("nearby/icon_locationltwo");
}

void LMNearbyPageViewController::requestList(const platform::Coordinate& coordinate)
{
    // Both coordinates are sent as text with six decimals, e.g. 116.4 becomes "116.400000".
    const QJsonObject params{{QStringLiteral("longitude"), QString::asprintf("%f", coordinate.longitude)},
                             {QStringLiteral("latitude"), QString::asprintf("%f", coordinate.latitude)}};
    // Every answer adds its lots, whichever point it was asked for: no request is an action that a later
    // one replaces, so each is bound to the screen alone.
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/sys_section/get_list"), params, LMRequestTypePOST,
        [this](const QJsonValue& data, int, const QString&) {
            // Distances are measured from the driver's position at the time of the answer, not
            // from the point asked for, so lots found by a long press are still measured from the
            // driver.
            m_parklots.append(data, userCoordinate());
            addAnnotationsToMapView();
        },
        [this](const QString& explain) { LMTool::sharedServer().showNSStringWithContentView(view(), explain, 50); },
        this);
}

void LMNearbyPageViewController::addAnnotationsToMapView()
{
    // Answers arriving within one pass of the event loop are merged into one update of the map.
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so an answer that comes in during it queues one more update
        // rather than being lost.
        m_updateQueued = false;
        updateMapViewAnnotationsWithAnnotations(m_parklots.annotations());
    });
}

void LMNearbyPageViewController::updateMapViewAnnotationsWithAnnotations(
    const QList<std::shared_ptr<ClusterAnnotation>>& annotations)
{
    if (!m_mapView)
        return;
    // The diff lets markers that kept their object stay on the map, so the map keeps its view.
    ClusterAnnotationDiff::apply(*m_mapView, annotations);
}

std::unique_ptr<platform::MapAnnotationView>
LMNearbyPageViewController::viewForAnnotation(platform::MapView* mapView,
                                              const std::shared_ptr<platform::MapAnnotation>& annotation)
{
    // Any other annotation, such as the user's position, gets the map's own view.
    const auto cluster = std::dynamic_pointer_cast<ClusterAnnotation>(annotation);
    if (!cluster)
        return nullptr; // the user's position: the map's own dot
    // A view the map already made under the same reuse id is taken back first; a new one is made
    // only when none is free.
    std::unique_ptr<platform::MapAnnotationView> view = mapView->dequeueReusableAnnotationView(kAnnotationReuseId);
    if (!view)
        view = ClusterAnnotationView::initWithAnnotation(annotation, kAnnotationReuseId);
    // A reused view may still show another lot, so the annotation and the image are set every
    // time.
    view->setAnnotation(annotation);
    view->setImage(LMTool::sharedServer().getImageFromTBBundleWithImageName(markerImageName(cluster->park().emptyNum)));
    // The pin's tip marks the lot.
    view->setCenterOffset(QPointF(0, -view->size().height() / 2));
    // The map's own callout is turned off; selection shows CustomCalloutView instead.
    view->setCanShowCallout(false);
    return view;
}

void LMNearbyPageViewController::didSelectAnnotationView(platform::MapView*, platform::MapAnnotationView* view)
{
    const auto cluster = std::dynamic_pointer_cast<ClusterAnnotation>(view ? view->annotation() : nullptr);
    if (!cluster)
        return;
    LMLog::printfNSLog(QStringLiteral("点击  ") + QString::number(cluster->park().emptyNum), 1);
    m_calloutView->setPark(cluster->park());
    // The delegate is set on each selection and cleared on deselection, so taps on a dismissed
    // card reach nothing.
    m_calloutView->setDelegate(this);
    m_calloutView->reloadData();
    m_calloutView->show();
    // Relaid so the location button moves up above the now visible callout.
    layoutOverlays();
}

void LMNearbyPageViewController::didDeselectAnnotationView(platform::MapView*, platform::MapAnnotationView*)
{
    m_calloutView->dismissCalloutView();
    m_calloutView->setDelegate(nullptr);
    layoutOverlays();
}

void LMNearbyPageViewController::didLongPressedAtCoordinate(platform::MapView*, const platform::Coordinate& coordinate)
{
    // The lots around the pressed point are added to those already on the map, not put in their
    // place.
    requestList(coordinate);
}

void LMNearbyPageViewController::didUpdateUserLocation(platform::MapView* mapView,
                                                       const platform::MapUserLocation& userLocation,
                                                       bool updatingLocation)
{
    // Only real position updates move the map.
    if (!updatingLocation)
        return;
    const platform::Coordinate at = userLocation.coordinate();
    LMLog::printfLogInfo(QString::asprintf("【GPS定位成功】：lat=%f lon=%f", at.latitude, at.longitude), 3);
    // The map follows the driver on each fix until didMapPoi turns the user's location off.
    mapView->setCenterCoordinate(at, false);
}

void LMNearbyPageViewController::didUpdateLocation(platform::LocationService*, const platform::Location&) {}

void LMNearbyPageViewController::showSearchVC()
{
    // The callout goes with its marker's selection, so that a tap on the same marker opens it again.
    for (const auto& selected : m_mapView->selectedAnnotations())
        m_mapView->deselectAnnotation(selected);
    m_calloutView->dismissCalloutView();
    m_calloutView->setDelegate(nullptr);
    layoutOverlays();
    // The search reports the chosen place back through didMapPoi, which moves the map there.
    auto* search = new LMNearbySearchViewController;
    search->setLocationCoord(userCoordinate());
    search->setDelegate(this);
    enterViewAction(search);
}

void LMNearbyPageViewController::locationButtonAction()
{
    // Heading-following is switched on unless the map already follows the user without heading.
    if (m_mapView->userTrackingMode() != platform::MapView::UserTrackingModeFollow)
        m_mapView->setUserTrackingMode(platform::MapView::UserTrackingModeFollowWithHeading, true);
    // Without a fix this centres the map on (0, 0).
    m_mapView->setCenterCoordinate(userCoordinate(), false);
}

void LMNearbyPageViewController::didMapPoi(const platform::Place& place)
{
    const platform::Coordinate at{double(place.latitude), double(place.longitude)};
    // From now on the map stays where the driver sent it.
    m_mapView->setShowsUserLocation(false);
    m_mapView->setCenterCoordinate(at, false);
    // The lots around the chosen place are asked for and added to the list.
    requestList(at);
}

void LMNearbyPageViewController::didDetailButtonTapped(const LMParklotsForTAVL& park)
{
    LMLog::printfNSLog(QStringLiteral("详情 - 空位 ") + QString::number(park.emptyNum), 1);
    openLotDetail(park);
}

void LMNearbyPageViewController::didButtonTapped(int index, const LMParklotsForTAVL& park)
{
    // Index 0 opens the route preview; any other index, such as 2 from the navigation button,
    // starts guidance right away.
    const platform::Coordinate user = userCoordinate();
    if (index == 0) {
        LMLog::printfNSLog(QStringLiteral("路线"), 1);
        openRoutePlanning(user, {double(park.lat), double(park.lon)});
        return;
    }
    LMLog::printfNSLog(QStringLiteral("导航"), 1);
    // The driver's position is narrowed to single precision, as guidance takes it.
    routeCalWithStartLat(float(user.latitude), float(user.longitude), park.lat, park.lon);
}

void LMNearbyPageViewController::openLotDetail(const LMParklotsForTAVL& park)
{
    auto* detail = new LMParklotsDetailViewController;
    detail->setParklotsForTAVL(park);
    // The detail screen gets the driver's position as it stands now, (0, 0) without a fix.
    detail->setLocationCoord(userCoordinate());
    enterViewAction(detail);
}

void LMNearbyPageViewController::openRoutePlanning(const platform::Coordinate& start, const platform::Coordinate& end)
{
    auto* preview = new LMRoutePlanningViewController;
    preview->setStartCoord(start);
    preview->setEndCoord(end);
    // The preview is shown only when this screen sits in a navigation controller.
    if (platform::NavigationController* navigation = navigationController())
        navigation->pushViewController(preview, true);
}

void LMNearbyPageViewController::routeCalWithStartLat(float startLat, float startLon, float endLat, float endLon)
{
    // Guidance inside this screen: a new driving view and synthesizer each time.
    if (!m_guidance)
        m_guidance = new LMNaviGuidance(this, LMNaviGuidance::Mode::FreshEachTime);
    // Made once and kept as this screen's child; each tap on the navigation button starts a new
    // route through the same guidance.
    m_guidance->routeCalWithStartLat(startLat, startLon, endLat, endLon);
}

void LMNearbyPageViewController::returnBtnAction()
{
    // Unlike the other screens, leaving the map leaves a progress indicator where it is.
    platform::SpeechSynthesizer::destroy();
    leaveScreen();
}
