#pragma once

#include <memory>

#include "platform/GeoMath.h"

namespace platform {

class MapView;
class MapAnnotation;
class MapAnnotationView;
class MapUserLocation;

// What a map asks of and tells its owner, always on the main thread and never inside a call the
// owner made on the map.
class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;

    // The view for a marker coming into sight; none lets the map draw its own (a pin, or the dot
    // of the user's position). Take views from mapView->dequeueReusableAnnotationView() first.
    virtual std::unique_ptr<MapAnnotationView> viewForAnnotation(MapView* mapView,
                                                                 const std::shared_ptr<MapAnnotation>& annotation)
    {
        (void)mapView;
        (void)annotation;
        return nullptr;
    }

    virtual void didSelectAnnotationView(MapView* mapView, MapAnnotationView* view)
    {
        (void)mapView;
        (void)view;
    }
    virtual void didDeselectAnnotationView(MapView* mapView, MapAnnotationView* view)
    {
        (void)mapView;
        (void)view;
    }

    // A press held without moving (or a right click), with the coordinate under it.
    virtual void didLongPressedAtCoordinate(MapView* mapView, const Coordinate& coordinate)
    {
        (void)mapView;
        (void)coordinate;
    }

    // A new position of the user; `updatingLocation` tells whether the map is following updates.
    virtual void didUpdateUserLocation(MapView* mapView, const MapUserLocation& userLocation, bool updatingLocation)
    {
        (void)mapView;
        (void)userLocation;
        (void)updatingLocation;
    }
};

} // namespace platform
