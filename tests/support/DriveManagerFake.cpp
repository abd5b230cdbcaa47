/*
 * Fakes route calculation and guidance. Route requests and start/stop calls are only recorded. The
 * test's answers reach the delegate through post(), so they are queued like the real manager's
 * callbacks.
 */
#include "support/DriveManagerFake.h"

using namespace platform;

namespace testsupport {

bool DriveManagerFake::calculateDriveRoute(const QList<NaviPoint>& startPoints, const QList<NaviPoint>& endPoints,
                                           const QList<NaviPoint>& wayPoints, int strategy)
{
    m_requests.append({startPoints, endPoints, wayPoints, strategy});
    return true;
}

void DriveManagerFake::startGPSNavi()
{
    ++m_starts;
    m_guiding = true;
}

void DriveManagerFake::stopNavi()
{
    ++m_stops;
    m_guiding = false;
}

void DriveManagerFake::answerRoute(const DriveRoute& route)
{
    // The lambda holds its own copy of the route, so the caller may change the route afterwards.
    post([this, route] { adoptRoute(route); });
}

void DriveManagerFake::failRoute(const QString& error)
{
    post([this, error] {
        if (delegate())
            delegate()->onCalculateRouteFailure(this, error);
    });
}

void DriveManagerFake::speak(const QString& text)
{
    post([this, text] {
        // Guiding is checked when the queued call runs, not when speak() is called, so a
        // stopNavi() in between drops the prompt.
        if (m_guiding && delegate())
            delegate()->onSpeakPrompt(this, text);
    });
}

} // namespace testsupport
