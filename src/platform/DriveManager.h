#pragma once

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "platform/DriveGuidance.h"
#include "platform/DrivePositionSource.h"
#include "platform/DriveRoute.h"

namespace platform {

class DriveManager;
class DriveView;

// Told of routes and guidance, on the main thread and never from inside a call to the manager.
// Held weakly.
class DriveManagerDelegate
{
public:
    virtual ~DriveManagerDelegate() = default;
    virtual void onCalculateRouteSuccess(DriveManager* manager) { (void)manager; }
    virtual void onCalculateRouteFailure(DriveManager* manager, const QString& error)
    {
        (void)manager;
        (void)error;
    }
    virtual void onNaviError(DriveManager* manager, const QString& error)
    {
        (void)manager;
        (void)error;
    }
    // A prompt to speak, in Chinese; only between startGPSNavi() and stopNavi(), the arrival last.
    virtual void onSpeakPrompt(DriveManager* manager, const QString& text)
    {
        (void)manager;
        (void)text;
    }
    virtual void onArrivedDestination(DriveManager* manager) { (void)manager; }
};

// The driving manager: asks the map server for a driving route (GET <placeServer>/map/route/drive)
// and guides along it, following the position source where it is live and otherwise driving a
// simulated car at CHENGLAN_DRIVE_SPEED km/h. Attached driving views show the route and guidance.
// Main thread only.
class DriveManager : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<DriveManager>()>;

    DriveManager();
    ~DriveManager() override;

    static std::unique_ptr<DriveManager> create(); // ours, or what the installed factory makes
    static void setFactory(Factory factory);       // empty restores ours

    // The source guidance follows when none is set on the manager (the app's positioning service).
    static void setDefaultPositionSource(DrivePositionSource* source);

    DriveManagerDelegate* delegate() const { return m_delegate; }
    void setDelegate(DriveManagerDelegate* delegate) { m_delegate = delegate; }
    void setPositionSource(DrivePositionSource* source) { m_source = source; }

    // From the first start to the last end through the way points; strategy 0 is the shortest.
    // False (and a failure to the delegate) when a start or an end is missing.
    virtual bool calculateDriveRoute(const QList<NaviPoint>& startPoints, const QList<NaviPoint>& endPoints,
                                     const QList<NaviPoint>& wayPoints, int strategy);
    const DriveRoute& route() const { return m_route; }
    bool hasRoute() const { return !m_route.isEmpty(); }

    virtual void startGPSNavi();
    virtual void stopNavi();
    bool isNavigating() const { return m_guidance.has_value(); }
    bool isSimulating() const { return m_simulating; }

    void attachView(DriveView* view);
    void detachView(DriveView* view);

    // The simulated car (tests speed it up): its speed in km/h and how often it moves.
    void setSimulationSpeed(double kmh) { m_speed = kmh; }
    void setSimulationInterval(int ms) { m_intervalMs = ms; }
    // Moves the simulated car on by this much driving time at once.
    void advanceSimulation(double seconds);

protected:
    void post(std::function<void()> call);    // queued to the main thread, dropped with the manager
    void adoptRoute(const DriveRoute& route); // the route to guide along, told to views and delegate
    void timerEvent(QTimerEvent* event) override;

private:
    void guideTo(double travelled);
    void onPosition(double latitude, double longitude);
    void showState();
    DrivePositionSource* source() const;

    DriveManagerDelegate* m_delegate = nullptr;
    QPointer<DrivePositionSource> m_source;
    QPointer<DrivePositionSource> m_following;
    DriveRoute m_route;
    int m_request = 0; // the route request whose answer is awaited
    std::optional<DriveGuidance> m_guidance;
    int m_session = 0;     // guidance runs so far; a prompt queued in an earlier one is dropped
    QString m_startPrompt; // not yet said
    bool m_simulating = false;
    double m_speed;
    int m_intervalMs = 200;
    QBasicTimer m_timer;
    QList<QPointer<DriveView>> m_views;
};

} // namespace platform
