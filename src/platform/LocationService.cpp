/*
 * Builds location services and runs the answering that all of them share. create prefers an
 * installed factory. Otherwise it takes a valid fixed coordinate, then an NMEA track replayed in
 * simulation mode, then the system's default source; a malformed setting yields a service with no
 * source instead of falling through to the next choice. Sources report through reportLocation or
 * reportFailure, which queue deliver. deliver answers each pending request once, then the delegate
 * and the signals, but only while updating.
 */
#include "platform/LocationService.h"

#include <QCoreApplication>
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QRegularExpression>

#include "platform/FixedLocationService.h"
#include "platform/PositioningLocationService.h"

namespace platform {

namespace {

LocationService::Factory& installedFactory()
{
    static LocationService::Factory factory;
    return factory;
}

std::optional<Coordinate> parsePosition(const QString& text)
{
    // Accepts two signed decimals separated by a comma, with optional spaces around them, and 1 to
    // 3 integer digits each. For example, " 31.23, 121.47 " matches, while "31.23 121.47" does
    // not.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([-+]?\\d{1,3}(?:\\.\\d+)?)\\s*,\\s*([-+]?\\d{1,3}(?:\\.\\d+)?)\\s*$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Coordinate coordinate{match.captured(1).toDouble(), match.captured(2).toDouble()};
    // The pattern allows values up to 999, so the ranges are checked here: "95,10" matches the
    // form but is refused.
    if (std::abs(coordinate.latitude) > 90 || std::abs(coordinate.longitude) > 180)
        return std::nullopt;
    return coordinate;
}

std::unique_ptr<LocationService> fromEnvironment()
{
    const QString fixed = qEnvironmentVariable("CHENGLAN_POSITION");
    if (!fixed.isEmpty()) {
        if (const auto coordinate = parsePosition(fixed))
            return std::make_unique<FixedLocationService>(*coordinate);
        qWarning("CHENGLAN_POSITION is not \"lat,lon\" in degrees; no position is given");
        return std::make_unique<PositioningLocationService>(nullptr);
    }
    const QString track = qEnvironmentVariable("CHENGLAN_NMEA");
    if (!track.isEmpty()) {
        auto file = std::make_unique<QFile>(track);
        if (!file->open(QIODevice::ReadOnly)) {
            qWarning("CHENGLAN_NMEA: the track file cannot be opened; no position is given");
            return std::make_unique<PositioningLocationService>(nullptr);
        }
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        // The file becomes a child of the source, which then deletes it; release hands the
        // unique_ptr's ownership over to that parent.
        file->setParent(source);
        source->setDevice(file.release());
        return std::make_unique<PositioningLocationService>(source);
    }
    return std::make_unique<PositioningLocationService>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

} // namespace

std::unique_ptr<LocationService> LocationService::create()
{
    if (const Factory& factory = installedFactory())
        return factory();
    return fromEnvironment();
}

void LocationService::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

LocationService::LocationService() = default;
LocationService::~LocationService() = default;

QString LocationService::noSourceError()
{
    return QStringLiteral("无法定位：没有可用的定位服务");
}

QString LocationService::timeoutError()
{
    return QStringLiteral("无法定位：定位超时");
}

QString LocationService::accessError()
{
    return QStringLiteral("无法定位：没有定位权限");
}

LocationServiceDelegate* LocationService::delegate() const
{
    return m_delegate;
}

void LocationService::setDelegate(LocationServiceDelegate* delegate)
{
    m_delegate = delegate;
}

double LocationService::desiredAccuracy() const
{
    return m_desiredAccuracy;
}

void LocationService::setDesiredAccuracy(double metres)
{
    m_desiredAccuracy = metres;
}

bool LocationService::pausesLocationUpdatesAutomatically() const
{
    return m_pauses;
}

void LocationService::setPausesLocationUpdatesAutomatically(bool pauses)
{
    m_pauses = pauses;
}

void LocationService::requestLocation(Completion done, QObject* context)
{
    // bound records whether a context was given at all, so a context destroyed later can be told
    // apart from no context.
    m_waiting.append({std::move(done), context != nullptr, context});
    beginFix();
}

void LocationService::startUpdatingLocation()
{
    if (m_updating)
        return;
    m_updating = true;
    beginUpdates();
}

void LocationService::stopUpdatingLocation()
{
    if (!m_updating)
        return;
    m_updating = false;
    endUpdates();
}

bool LocationService::isUpdatingLocation() const
{
    return m_updating;
}

std::optional<Location> LocationService::lastLocation() const
{
    return m_last;
}

void LocationService::reportLocation(const Location& location)
{
    // Queued, so the answer never runs inside the call that asked for it, even when a source
    // reports at once.
    QMetaObject::invokeMethod(
        this, [this, location] { deliver(location, QString()); }, Qt::QueuedConnection);
}

void LocationService::reportFailure(const QString& error)
{
    QMetaObject::invokeMethod(
        this, [this, error] { deliver(std::nullopt, error); }, Qt::QueuedConnection);
}

void LocationService::deliver(const std::optional<Location>& location, const QString& error)
{
    if (location)
        m_last = location;
    // A completion may ask for the next fix; that one waits for the next report.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    // A completion may delete the service; the guard stops the loop, and everything after it,
    // before the object is used again.
    QPointer<LocationService> alive(this);
    for (const Waiting& one : waiting) {
        // A bound request whose context has been destroyed is dropped silently.
        if (one.bound && !one.context)
            continue;
        if (one.done)
            one.done(location, error);
        if (!alive)
            return;
    }
    // A one-off fix taken while not updating reaches only its completions.
    if (!m_updating)
        return;
    if (location) {
        if (m_delegate)
            m_delegate->didUpdateLocation(this, *location);
        // The delegate may also delete the service, so the signal is emitted only if the service
        // still exists.
        if (alive)
            emit locationUpdated(*location);
    } else {
        if (m_delegate)
            m_delegate->didFailWithError(this, error);
        if (alive)
            emit locationFailed(error);
    }
}

} // namespace platform
