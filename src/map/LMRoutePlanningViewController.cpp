// The route preview "路线规划": the driving route from the driver to a lot over the map, without guidance.
// Opens nothing.
#include "map/LMRoutePlanningViewController.h"

#include "map/LMDriveParts.h"
#include "platform/NavigationController.h"
#include "services/LMLog.h"
#include "services/LMTool.h"

LMRoutePlanningViewController::LMRoutePlanningViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMRoutePlanningViewController::~LMRoutePlanningViewController()
{
    // The drive parts are released on destruction as well as on disappearing, so a preview
    // destroyed without disappearing still releases its manager and view.
    release();
}

void LMRoutePlanningViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, LMTool::sharedServer().colorWithHexString(QStringLiteral("ececec")));
    setPalette(palette);
    setAutoFillBackground(true);
    setTitle(QStringLiteral("路线规划"));

    // The points are made from the coordinates as they stand at load, so setStartCoord and
    // setEndCoord must come first.
    m_startPoint =
        platform::NaviPoint::locationWithLatitude(float(m_startCoord.latitude), float(m_startCoord.longitude));
    m_endPoint = platform::NaviPoint::locationWithLatitude(float(m_endCoord.latitude), float(m_endCoord.longitude));

    m_naviDriveView = LMDriveParts::makeView(this, this);
    m_naviDriveView->setShowMode(2);
    m_naviDriveView->setShowControls(false);

    // The manager is made after the drive view, with this screen as its delegate, so the success
    // callback finds a view to attach the route to.
    m_driveManager = platform::DriveManager::create();
    m_driveManager->setDelegate(this);
    m_driveManager->calculateDriveRoute({m_startPoint}, {m_endPoint}, {}, 0);
}

void LMRoutePlanningViewController::onCalculateRouteSuccess(platform::DriveManager* manager)
{
    // Success from another manager, or after the drive view is gone (the QPointer reads null), is
    // ignored.
    if (manager != m_driveManager.get() || !m_naviDriveView)
        return;
    LMLog::printfNSLog(QStringLiteral("onCalculateRouteSuccess"), 0);
    LMDriveParts::attach(*m_driveManager, m_naviDriveView, this);
}

void LMRoutePlanningViewController::onCloseButtonClicked(platform::DriveView*)
{
    returnBtnAction();
}

void LMRoutePlanningViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    release();
}

void LMRoutePlanningViewController::release()
{
    LMDriveParts::releaseManager(m_driveManager, m_naviDriveView);
    LMDriveParts::releaseView(m_naviDriveView);
}

void LMRoutePlanningViewController::returnBtnAction()
{
    auto* navigation = navigationController();
    // The preview pops only while it is on top, so a back after another screen has been pushed
    // leaves the stack alone.
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}
