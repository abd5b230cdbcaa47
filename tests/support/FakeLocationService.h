#pragma once

#include "platform/LocationService.h"

namespace testsupport {

using platform::Coordinate;
using platform::Location;
using platform::LocationService;

// The positioning service's stand-in for tests. install() makes LocationService::create() hand out
// fakes; every fake answers the one scripted position (or its absence), and moving it reaches every
// fake that is updating.
//
//     FakeLocationService::install();
//     FakeLocationService::setPosition(Coordinate{30.2741, 120.1551});
//     ... the screen asks for a fix and gets it in a later turn of the loop ...
//     FakeLocationService::setPosition(std::nullopt); // from now on: no location
class FakeLocationService : public LocationService
{
    Q_OBJECT
public:
    FakeLocationService();
    ~FakeLocationService() override;

    static void install();   // and reset()
    static void uninstall(); // the configured source again, and reset()
    static void reset();     // no position, no error text of its own, counts zeroed

    // Fixes and updates answer this from now on; fakes that are updating hear it at once.
    static void setPosition(const std::optional<Coordinate>& coordinate, double accuracy = 10);
    static void setLocation(const std::optional<Location>& location);
    // While set, fix requests get no answer at all.
    static void setSilent(bool silent);

    static int fixRequests();   // fixes asked of all fakes since reset()
    static int updatingCount(); // fakes updating now

protected:
    void beginFix() override;
    void beginUpdates() override;
    void endUpdates() override;

private:
    void answer();
};

} // namespace testsupport
