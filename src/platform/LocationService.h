#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Location.h"
#include "platform/LocationServiceDelegate.h"

namespace platform {

// The positioning service: one fix on request, or continuous updates to a delegate.
//  - Every answer arrives on the main thread in a later turn of its loop, never inside the call
//    that asked for it.
//  - Without a source of positions the answer is no location together with an error text.
//  - create() picks the source from the environment: CHENGLAN_POSITION="lat,lon" a fixed point,
//    CHENGLAN_NMEA=FILE a recorded track replayed, otherwise the system's source. Tests install a
//    factory of their own (FakeLocationService).
class LocationService : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<Location>& location, const QString& error)>;
    using Factory = std::function<std::unique_ptr<LocationService>()>;

    static std::unique_ptr<LocationService> create();
    static void setFactory(Factory factory); // an empty factory restores the configured source

    ~LocationService() override;

    LocationServiceDelegate* delegate() const;
    void setDelegate(LocationServiceDelegate* delegate); // not owned

    double desiredAccuracy() const; // metres
    void setDesiredAccuracy(double metres);
    bool pausesLocationUpdatesAutomatically() const;
    void setPausesLocationUpdatesAutomatically(bool pauses);

    // One fix. The completion is dropped when the context is gone by then.
    void requestLocation(Completion done, QObject* context = nullptr);

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const;

    // The newest position reported, if any.
    std::optional<Location> lastLocation() const;

    // The texts of the failures.
    static QString noSourceError();
    static QString timeoutError();
    static QString accessError();

signals:
    void locationUpdated(const platform::Location& location); // while updating
    void locationFailed(const QString& error);                // while updating

protected:
    LocationService();

    // What the source is asked to do.
    virtual void beginFix() = 0;
    virtual void beginUpdates() = 0;
    virtual void endUpdates() = 0;

    // What the source reports, from any turn of the loop: answers every waiting fix and, while
    // updating, the delegate. Delivered in a later turn of the main loop.
    void reportLocation(const Location& location);
    void reportFailure(const QString& error);

private:
    struct Waiting
    {
        Completion done;
        bool bound = false;
        QPointer<QObject> context;
    };
    void deliver(const std::optional<Location>& location, const QString& error);

    LocationServiceDelegate* m_delegate = nullptr;
    double m_desiredAccuracy = 100;
    bool m_pauses = true;
    bool m_updating = false;
    std::optional<Location> m_last;
    QList<Waiting> m_waiting;
};

} // namespace platform
