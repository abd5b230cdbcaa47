#pragma once

#include <QList>

#include "platform/DriveManager.h"
#include "support/InstalledFakes.h"

namespace testsupport {

using platform::DriveManager;
using platform::DriveRoute;
using platform::NaviPoint;

// A driving manager that asks no server and drives no car: it records route requests and guidance
// starts and stops, and the test answers routes and hands prompts over. Callbacks are queued, as
// the real manager's are. `DriveManagerFake::Installed` makes DriveManager::create() hand out fakes.
class DriveManagerFake : public DriveManager
{
    Q_OBJECT
public:
    struct RouteRequest
    {
        QList<NaviPoint> starts;
        QList<NaviPoint> ends;
        QList<NaviPoint> ways;
        int strategy = 0;
    };

    bool calculateDriveRoute(const QList<NaviPoint>& startPoints, const QList<NaviPoint>& endPoints,
                             const QList<NaviPoint>& wayPoints, int strategy) override;
    void startGPSNavi() override;
    void stopNavi() override;

    QList<RouteRequest> routeRequests() const { return m_requests; }
    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }
    bool guiding() const { return m_guiding; }

    void answerRoute(const DriveRoute& route); // the route is calculated
    void failRoute(const QString& error);
    void speak(const QString& text); // a prompt during guidance (dropped when not guiding)

    using Installed = testsupport::InstalledFakes<DriveManager, DriveManagerFake>;

private:
    QList<RouteRequest> m_requests;
    int m_starts = 0;
    int m_stops = 0;
    bool m_guiding = false;
};

} // namespace testsupport
