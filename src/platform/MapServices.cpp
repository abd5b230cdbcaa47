#include "platform/MapServices.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrlQuery>

#include "platform/Config.h"

namespace platform {

QString MapServices::apiKey()
{
    return Config::shared().mapKey();
}

void MapServices::setApiKey(const QString& key)
{
    // Kept as given: the services answer a bad key with their own refusal, which is easier to
    // trace than a silent substitute.
    if (!isValidKey(key))
        qWarning("map services key is not 32 lower-case hex digits; the services will refuse it");
    Config::shared().setMapKey(key);
}

bool MapServices::isValidKey(const QString& key)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(key).hasMatch();
}

QUrl MapServices::withKey(const QUrl& address)
{
    QUrl url = address;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("key"));
    query.addQueryItem(QStringLiteral("key"), apiKey());
    url.setQuery(query);
    return url;
}

QUrl MapServices::tileUrl(const TileKey& tile)
{
    QString text = Config::shared().mapTiles();
    text.replace(QStringLiteral("{z}"), QString::number(tile.z));
    text.replace(QStringLiteral("{x}"), QString::number(tile.x));
    text.replace(QStringLiteral("{y}"), QString::number(tile.y));
    return withKey(QUrl(text));
}

} // namespace platform
