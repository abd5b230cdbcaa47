/*
 * Fakes positioning around one process-wide Script: the scripted location, the silent flag, the
 * fix count and every live fake. Fakes join the list in their constructor and leave it in their
 * destructor. setLocation() can therefore push a new position to each fake that is updating, while
 * beginFix() and beginUpdates() answer from the same script.
 */
#include "support/FakeLocationService.h"

#include <QList>

#include "platform/Clock.h"

using namespace platform;

namespace testsupport {

namespace {

struct Script
{
    std::optional<Location> location;
    bool silent = false;
    int fixRequests = 0;
    QList<FakeLocationService*> live;
};

Script& script()
{
    static Script instance;
    return instance;
}

} // namespace

FakeLocationService::FakeLocationService()
{
    script().live.append(this);
}

FakeLocationService::~FakeLocationService()
{
    script().live.removeAll(this);
}

void FakeLocationService::install()
{
    reset();
    LocationService::setFactory([] { return std::make_unique<FakeLocationService>(); });
}

void FakeLocationService::uninstall()
{
    reset();
    LocationService::setFactory({});
}

// Only the answer settings and the count are cleared; live fakes stay listed, since only their
// destructors remove them.
void FakeLocationService::reset()
{
    Script& s = script();
    s.location.reset();
    s.silent = false;
    s.fixRequests = 0;
}

void FakeLocationService::setPosition(const std::optional<Coordinate>& coordinate, double accuracy)
{
    // A missing coordinate means no location, and the accuracy is then ignored.
    if (!coordinate) {
        setLocation(std::nullopt);
        return;
    }
    Location location;
    location.coordinate = *coordinate;
    location.horizontalAccuracy = accuracy;
    // The timestamp is the app's Clock at the time of this call, and later answers report this
    // same stored time.
    location.timestamp = Clock::now();
    setLocation(location);
}

void FakeLocationService::setLocation(const std::optional<Location>& location)
{
    script().location = location;
    for (FakeLocationService* fake : script().live) {
        // Fakes that are not updating are left alone; they get the new position at their next fix
        // or update.
        if (fake->isUpdatingLocation())
            fake->answer();
    }
}

void FakeLocationService::setSilent(bool silent)
{
    script().silent = silent;
}

int FakeLocationService::fixRequests()
{
    return script().fixRequests;
}

int FakeLocationService::updatingCount()
{
    int count = 0;
    for (const FakeLocationService* fake : script().live)
        count += fake->isUpdatingLocation() ? 1 : 0;
    return count;
}

void FakeLocationService::answer()
{
    // With no scripted location the fake reports a failure with noSourceError() rather than
    // staying silent.
    if (script().location)
        reportLocation(*script().location);
    else
        reportFailure(noSourceError());
}

void FakeLocationService::beginFix()
{
    ++script().fixRequests;
    // Silent fixes still count, so a test can see that a fix was asked for even though it got no
    // answer.
    if (!script().silent)
        answer();
}

void FakeLocationService::beginUpdates()
{
    answer();
}

// There is nothing to stop: updates are pushed only from setLocation(), which checks
// isUpdatingLocation().
void FakeLocationService::endUpdates() {}

} // namespace testsupport
