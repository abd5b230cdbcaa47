#include "platform/MapTileCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/MapServices.h"

namespace platform {

MapTileCache::MapTileCache(QObject* parent)
    : QObject(parent)
    , m_memory(memoryTiles)
{
    m_clock.start();
}

MapTileCache::~MapTileCache() = default;

quint64 MapTileCache::keyOf(const TileKey& tile)
{
    return (static_cast<quint64>(tile.z) << 58) | (static_cast<quint64>(tile.x) << 29) | static_cast<quint64>(tile.y);
}

QString MapTileCache::filePath(const TileKey& tile)
{
    // One folder per tile address, so that tiles of another server never show.
    const QByteArray source = Config::shared().mapTiles().toUtf8();
    const QString folder =
        QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex().left(12));
    return QStringLiteral("%1/MapTiles/%2/%3/%4/%5.png")
        .arg(Config::shared().home(), folder)
        .arg(tile.z)
        .arg(tile.x)
        .arg(tile.y);
}

QImage MapTileCache::image(const TileKey& tile) const
{
    const QImage* found = m_memory.object(keyOf(tile));
    return found ? *found : QImage();
}

int MapTileCache::fetchesUnderWay() const
{
    return static_cast<int>(m_underWay.size());
}

void MapTileCache::want(const QList<TileKey>& tiles)
{
    m_wanted = tiles;
    if (tiles.isEmpty() || m_workQueued)
        return;
    m_workQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_workQueued = false;
        work();
    });
}

void MapTileCache::work()
{
    const qint64 now = m_clock.elapsed();
    QList<TileKey> remaining;
    const QList<TileKey> wanted = std::exchange(m_wanted, {});
    for (const TileKey& tile : wanted) {
        const quint64 key = keyOf(tile);
        if (m_memory.contains(key) || m_underWay.contains(key))
            continue;
        const auto failed = m_failedAt.constFind(key);
        if (failed != m_failedAt.cend() && now - *failed < retryAfterMs)
            continue;
        if (loadFromDisk(tile))
            continue;
        if (m_underWay.size() >= maxFetches) {
            remaining.append(tile);
            continue;
        }
        fetch(tile);
    }
    m_wanted = remaining;
}

bool MapTileCache::loadFromDisk(const TileKey& tile)
{
    const QString path = filePath(tile);
    if (!QFileInfo::exists(path))
        return false;
    QImage image;
    if (!image.load(path, "PNG")) {
        QFile::remove(path); // broken: fetched again
        return false;
    }
    keep(tile, image);
    return true;
}

void MapTileCache::fetch(const TileKey& tile)
{
    m_underWay.insert(keyOf(tile));
    // The map host is not the application server: none of the client's kept headers (the login token).
    HttpClient::shared().getPage(
        MapServices::tileUrl(tile),
        [this, tile](const HttpReply& reply) { fetched(tile, reply.answered && reply.status == 200, reply.body); },
        this);
}

void MapTileCache::fetched(const TileKey& tile, bool ok, const QByteArray& body)
{
    const quint64 key = keyOf(tile);
    m_underWay.remove(key);
    QImage image;
    if (ok && image.loadFromData(body) && !image.isNull()) {
        m_failedAt.remove(key);
        const QString path = filePath(tile);
        if (QDir().mkpath(QFileInfo(path).path())) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size())
                file.commit();
            else
                file.cancelWriting();
        }
        keep(tile, image);
    } else {
        m_failedAt.insert(key, m_clock.elapsed());
    }
    work();
}

void MapTileCache::keep(const TileKey& tile, const QImage& image)
{
    m_memory.insert(keyOf(tile), new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    emit tileReady(tile);
}

} // namespace platform
