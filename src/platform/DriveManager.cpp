/*
 * Plans a driving route by asking the place server, then runs guidance along it. The car is either
 * followed through a live position source or simulated on a timer. Route requests and guidance
 * sessions are numbered, so answers and queued calls from a superseded request or a stopped
 * session are dropped. Progress goes through guideTo(), which advances the DriveGuidance, pushes
 * its state to each attached view, and passes prompts and arrival to the delegate. startGPSNavi()
 * needs a route adopted from calculateDriveRoute() first.
 */
#include "platform/DriveManager.h"

#include <QLoggingCategory>
#include <QTimerEvent>
#include <QUrl>

#include <utility>

#include "platform/Config.h"
#include "platform/DriveView.h"
#include "platform/HttpClient.h"
#include "platform/PlaceSearchWire.h"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDrive, "chenglan.drive")

constexpr double kOffRoute = 80; // metres off the route at which a fix is not taken as progress

// When set, create() builds managers with this instead of a plain DriveManager.
DriveManager::Factory& factory()
{
    static DriveManager::Factory instance;
    return instance;
}

// A QPointer, so a destroyed default source reads as null and source() gives null.
QPointer<DrivePositionSource>& defaultSource()
{
    static QPointer<DrivePositionSource> source;
    return source;
}

QByteArray pointText(const NaviPoint& point)
{
    // Latitude first, six decimals: (1.5, 2.25) gives "1.500000,2.250000".
    return QByteArray::number(double(point.latitude), 'f', 6) + ',' +
           QByteArray::number(double(point.longitude), 'f', 6);
}

} // namespace

DriveManager::DriveManager()
    : m_speed(Config::shared().driveSpeed())
{}

DriveManager::~DriveManager()
{
    if (m_following)
        m_following->stopUpdates();
}

std::unique_ptr<DriveManager> DriveManager::create()
{
    if (factory())
        return factory()();
    return std::make_unique<DriveManager>();
}

void DriveManager::setFactory(Factory value)
{
    factory() = std::move(value);
}

void DriveManager::setDefaultPositionSource(DrivePositionSource* source)
{
    defaultSource() = source;
}

DrivePositionSource* DriveManager::source() const
{
    return m_source ? m_source.data() : defaultSource().data();
}

void DriveManager::post(std::function<void()> call)
{
    // Queued, so the call runs later on this object's thread after the caller returns. Failures
    // and the first prompt thus arrive asynchronously even when known at once.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

bool DriveManager::calculateDriveRoute(const QList<NaviPoint>& startPoints, const QList<NaviPoint>& endPoints,
                                       const QList<NaviPoint>& wayPoints, int strategy)
{
    // Each call takes a new number. Both the failure path and the reply compare it with the
    // current m_request, so only the latest request's outcome reaches the delegate.
    const int request = ++m_request;
    auto fail = [this, request](const QString& error) {
        if (request != m_request)
            return;
        qCInfo(lcDrive) << "route failed:" << error;
        if (m_delegate)
            m_delegate->onCalculateRouteFailure(this, error);
    };
    if (startPoints.isEmpty() || endPoints.isEmpty() || strategy < 0) {
        post([fail] { fail(mapWire::invalidParams()); });
        return false;
    }
    QByteArray query = mapWire::keyQuery();
    // Only the first start point and the last end point are sent. Way points go in order, joined
    // by "|" and percent-encoded.
    query += "&from=" + pointText(startPoints.first()) + "&to=" + pointText(endPoints.last());
    if (!wayPoints.isEmpty()) {
        QByteArrayList via;
        for (const NaviPoint& point : wayPoints)
            via.append(pointText(point));
        query += "&via=" + QUrl::toPercentEncoding(QString::fromLatin1(via.join('|')));
    }
    query += "&strategy=" + QByteArray::number(strategy);
    const QUrl url = QUrl::fromEncoded(Config::shared().placeServer().toUtf8() + "/map/route/drive?" + query);
    // The map host is not the application server: none of the client's kept headers (the login token).
    HttpClient::shared().getPage(
        url,
        [this, request, fail](const HttpReply& reply) {
            DriveRoute route;
            // Used when nothing was answered, or when parsing sets no error of its own.
            QString error = mapWire::noAnswer();
            if (reply.answered && DriveRoute::parse(reply.body, &route, &error)) {
                if (request == m_request)
                    adoptRoute(route);
                return;
            }
            fail(error);
        },
        this);
    return true;
}

void DriveManager::adoptRoute(const DriveRoute& route)
{
    // Guidance on the old route ends before the new route reaches the views.
    stopNavi();
    m_route = route;
    for (const auto& view : std::as_const(m_views)) {
        if (view)
            view->setRoute(m_route);
    }
    if (m_delegate)
        m_delegate->onCalculateRouteSuccess(this);
}

void DriveManager::startGPSNavi()
{
    if (m_route.isEmpty()) {
        post([this] {
            if (m_delegate)
                m_delegate->onNaviError(this, QStringLiteral("尚未规划路线"));
        });
        return;
    }
    stopNavi();
    m_guidance.emplace(m_route);
    const int session = ++m_session;
    DrivePositionSource* live = source();
    // Simulated when there is no source or the source is not live.
    m_simulating = !(live && live->isLive());
    if (!m_simulating) {
        m_following = live;
        connect(live, &DrivePositionSource::positionUpdated, this, &DriveManager::onPosition);
        live->startUpdates();
    } else {
        m_timer.start(std::max(m_intervalMs, 1), this);
    }
    qCInfo(lcDrive) << "guidance started" << (m_simulating ? "(simulated car)" : "(following the position)");
    m_startPrompt = m_guidance->startPrompt();
    // The first guideTo() is queued, so the start prompt reaches the delegate after startGPSNavi()
    // returns. The session check drops it if navigation was stopped or restarted meanwhile.
    post([this, session] {
        if (session == m_session)
            guideTo(m_guidance->state().travelled);
    });
    showState();
}

void DriveManager::stopNavi()
{
    if (!isNavigating())
        return;
    m_timer.stop();
    if (m_following) {
        disconnect(m_following, nullptr, this, nullptr);
        m_following->stopUpdates();
        m_following = nullptr;
    }
    m_guidance.reset();
    m_startPrompt.clear();
    m_simulating = false;
    // Moving the session on makes queued calls of the stopped session do nothing.
    ++m_session;
    showState();
}

void DriveManager::advanceSimulation(double seconds)
{
    // Speed in km/h divided by 3.6 gives metres per second; 40 km/h over 1 s moves the car about
    // 11.1 m.
    if (isNavigating() && m_simulating)
        guideTo(m_guidance->state().travelled + m_speed / 3.6 * seconds);
}

void DriveManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    // Each tick advances by the nominal interval, not by the time that actually passed.
    advanceSimulation(m_intervalMs / 1000.0);
}

void DriveManager::onPosition(double latitude, double longitude)
{
    if (!isNavigating())
        return;
    double off = 0;
    const double from = m_guidance->state().travelled;
    const double at = m_route.locate({latitude, longitude}, from, &off);
    // A fix more than 80 m from the route is ignored, and guidance keeps its place. The search
    // starts from the distance already travelled.
    if (off <= kOffRoute)
        guideTo(at);
}

void DriveManager::guideTo(double travelled)
{
    const int session = m_session;
    QStringList prompts = m_guidance->advanceTo(travelled);
    if (!m_startPrompt.isEmpty()) // the start goes first, even when the car moved before it was said
        prompts.prepend(std::exchange(m_startPrompt, QString()));
    const bool arrived = m_guidance->arrived();
    showState();
    // Called from a timer or a position update, never from inside a caller's call: delivered at once,
    // but each step checks that guidance was not stopped by the previous one.
    const QPointer<DriveManager> self = this; // a delegate may let the manager go when it hears a prompt
    for (const QString& prompt : prompts) {
        if (!self || session != m_session || !m_delegate)
            return;
        m_delegate->onSpeakPrompt(this, prompt);
    }
    // On arrival the timer and source stop, but the guidance object stays, so views keep showing
    // the arrived state.
    if (self && arrived && session == m_session) {
        m_timer.stop();
        if (m_following) {
            disconnect(m_following, nullptr, this, nullptr);
            m_following->stopUpdates();
            m_following = nullptr;
        }
        if (m_delegate)
            m_delegate->onArrivedDestination(this);
    }
}

void DriveManager::showState()
{
    const DriveGuidanceState state = m_guidance ? m_guidance->state() : DriveGuidanceState{};
    for (const auto& view : std::as_const(m_views)) {
        if (view)
            view->setGuidance(state);
    }
}

void DriveManager::attachView(DriveView* view)
{
    // A null or already attached view is ignored. A new one gets the current route and state at
    // once.
    if (!view || m_views.contains(view))
        return;
    m_views.append(view);
    view->setRoute(m_route);
    view->setGuidance(m_guidance ? m_guidance->state() : DriveGuidanceState{});
}

void DriveManager::detachView(DriveView* view)
{
    m_views.removeAll(view);
    // Also drops entries whose views were destroyed.
    m_views.removeAll(nullptr);
    if (view) {
        view->setGuidance({});
        view->setRoute({});
    }
}

} // namespace platform
