/*
 * Shows the driving route between two coordinates without starting guidance. The caller sets the
 * start and end before the screen loads. On load the screen turns them into navigation points,
 * makes a drive view and a drive manager whose delegate is the screen, and asks for the route; on
 * success the route is attached to the view. The drive parts are released both when the screen
 * disappears and when it is destroyed, and back pops the screen only while it is on top.
 */
#pragma once

#include <QPointer>

#include <memory>

#include "platform/DriveManager.h"
#include "platform/DriveView.h"
#include "platform/GeoMath.h"
#include "ui/LMNaviBaseViewController.h"

// The route preview: the driving route from a start to a lot, shown whole and never guided.
class LMRoutePlanningViewController : public LMNaviBaseViewController,
                                      public platform::DriveManagerDelegate,
                                      public platform::DriveViewDelegate
{
    Q_OBJECT
public:
    explicit LMRoutePlanningViewController(QWidget* parent = nullptr);
    ~LMRoutePlanningViewController() override;

    platform::Coordinate startCoord() const { return m_startCoord; }
    void setStartCoord(const platform::Coordinate& coordinate) { m_startCoord = coordinate; }
    platform::Coordinate endCoord() const { return m_endCoord; }
    void setEndCoord(const platform::Coordinate& coordinate) { m_endCoord = coordinate; }
    platform::NaviPoint startPoint() const { return m_startPoint; }
    platform::NaviPoint endPoint() const { return m_endPoint; }
    platform::DriveManager* driveManager() const { return m_driveManager.get(); }
    platform::DriveView* naviDriveView() const { return m_naviDriveView; }

    // Pops the preview; unlike the base screen's back it leaves the progress indicator alone.
    void returnBtnAction() override;

    void onCalculateRouteSuccess(platform::DriveManager* manager) override;
    void onCloseButtonClicked(platform::DriveView* view) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void release();

    platform::Coordinate m_startCoord;
    platform::Coordinate m_endCoord;
    platform::NaviPoint m_startPoint;
    platform::NaviPoint m_endPoint;
    // The manager is owned here; release hands it and the view to the drive parts for release.
    std::unique_ptr<platform::DriveManager> m_driveManager;
    // The view is held through a QPointer, so it reads null once destroyed, and the success
    // callback checks for that.
    QPointer<platform::DriveView> m_naviDriveView;
};
