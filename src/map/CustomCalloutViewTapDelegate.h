#pragma once

#include "map/LMParklotsForTAVL.h"
#include "ui/WeakDelegate.h"

// Told of the taps on the lot callout.
class CustomCalloutViewTapDelegate : public WeakDelegate
{
public:
    virtual ~CustomCalloutViewTapDelegate() = default;
    // The lot's row.
    virtual void didDetailButtonTapped(const LMParklotsForTAVL& park) = 0;
    // 0: the route button, 2: the navigation button.
    virtual void didButtonTapped(int index, const LMParklotsForTAVL& park) = 0;
};
