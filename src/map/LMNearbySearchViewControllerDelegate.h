#pragma once

#include "platform/PlaceSearch.h"
#include "ui/WeakDelegate.h"

// Hears the place chosen in the destination search.
class LMNearbySearchViewControllerDelegate : public WeakDelegate
{
public:
    virtual ~LMNearbySearchViewControllerDelegate() = default;
    virtual void didMapPoi(const platform::Place& place) = 0;
};
