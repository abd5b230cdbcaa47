#pragma once

#include <QString>

#include "platform/Location.h"

namespace platform {

class LocationService;

// Hears the continuous updates of a positioning service, on the main thread.
class LocationServiceDelegate
{
public:
    virtual ~LocationServiceDelegate() = default;
    virtual void didUpdateLocation(LocationService* service, const Location& location) = 0;
    virtual void didFailWithError(LocationService* service, const QString& error)
    {
        (void)service;
        (void)error;
    }
};

} // namespace platform
