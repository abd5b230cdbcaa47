#pragma once

#include <QString>
#include <QUrl>

#include "platform/GeoMath.h"

namespace platform {

// The key of the map services (tiles, place search, driving routes). The app sets it before it
// makes a map or a search client; until then the configured key (CHENGLAN_MAP_KEY) is used. Every
// request to the services carries it as the query item "key".
class MapServices
{
public:
    static QString apiKey();
    static void setApiKey(const QString& key);

    // 32 lower-case hexadecimal digits. The services refuse any other key.
    static bool isValidKey(const QString& key);

    // The address with "key=<apiKey>" added to its query.
    static QUrl withKey(const QUrl& address);

    // The address of a tile from the configured template, key included.
    static QUrl tileUrl(const TileKey& tile);
};

} // namespace platform
