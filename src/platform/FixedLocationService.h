#pragma once

#include "platform/LocationService.h"

namespace platform {

// A position that never moves (CHENGLAN_POSITION): every fix and the start of updates answer it.
class FixedLocationService : public LocationService
{
    Q_OBJECT
public:
    explicit FixedLocationService(const Coordinate& coordinate, double accuracy = 10);

protected:
    void beginFix() override;
    void beginUpdates() override;
    void endUpdates() override;

private:
    Location current() const;
    Coordinate m_coordinate;
    double m_accuracy;
};

} // namespace platform
