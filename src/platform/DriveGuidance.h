#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/DriveRoute.h"

namespace platform {

// Where guidance stands, for the driving view.
struct DriveGuidanceState
{
    bool navigating = false;
    DriveCoordinate car;
    double heading = 0;   // degrees clockwise from north
    double travelled = 0; // metres along the route
    double remaining = 0; // metres to the destination
    int remainingSeconds = 0;
    int nextStep = -1; // the step whose turn comes next; the last step when only arrival is left
    QString nextTurn;  // that step's turn ("arrive" for the destination)
    QString nextRoad;
    double toNextTurn = 0; // metres
    bool arrived = false;
};

// The spoken prompts of one drive along a route, made from its steps: the start, each turn ahead
// at natural distances (500 m and 200 m when the stretch before it is long enough, then as it is
// made), the destination ahead and the arrival. Each prompt is given once, in route order; when
// the car passes several at once only the most imminent of each turn is given, and none of a turn
// already behind it.
class DriveGuidance
{
public:
    explicit DriveGuidance(const DriveRoute& route);

    QString startPrompt() const;
    // The prompts passed on the way to `travelled` (which never goes back); the arrival last.
    QStringList advanceTo(double travelled);
    DriveGuidanceState state() const;
    bool arrived() const { return m_arrived; }

    static QString distanceText(double metres); // "300米", "1.2公里"
    static QString durationText(int seconds);   // "7分钟", "1小时5分钟"
    static QString turnText(const QString& turn);

private:
    struct Announcement
    {
        double at;     // metres along the route where it is due
        double turnAt; // where the turn (or the destination) it announces is
        int maneuver;  // the step it announces
        int level;     // 0 far ... 2 now; within one maneuver only the latest passed is spoken
        QString text;
    };

    DriveRoute m_route;
    QList<Announcement> m_announcements; // by `at`
    qsizetype m_nextAnnouncement = 0;
    double m_travelled = 0;
    bool m_arrived = false;
};

} // namespace platform
