/*
 * Answers each fix, and each start of updates, with the same stored coordinate and accuracy
 * stamped with the current time. Stopping updates has nothing to undo.
 */
#include "platform/FixedLocationService.h"

#include "platform/Clock.h"

namespace platform {

FixedLocationService::FixedLocationService(const Coordinate& coordinate, double accuracy)
    : m_coordinate(coordinate)
    , m_accuracy(accuracy)
{}

Location FixedLocationService::current() const
{
    Location location;
    location.coordinate = m_coordinate;
    location.horizontalAccuracy = m_accuracy;
    // Only the timestamp differs from one answer to the next.
    location.timestamp = Clock::now();
    return location;
}

void FixedLocationService::beginFix()
{
    reportLocation(current());
}

void FixedLocationService::beginUpdates()
{
    reportLocation(current());
}

void FixedLocationService::endUpdates() {}

} // namespace platform
