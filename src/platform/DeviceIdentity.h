#pragma once

#include <QString>

namespace platform {

// The identifier the device gives this app's vendor: an upper-case UUID made on first use and kept in a file
// of its own under the data folder, so that resetting the settings does not change it.
class DeviceIdentity
{
public:
    static QString vendorIdentifier();
    static QString filePath();
};

} // namespace platform
