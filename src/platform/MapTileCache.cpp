/*
 * Serves tile images from a bounded memory QCache, filled from PNG files on disk or from the tile
 * server. want() stores the wished list and queues a single work() pass on the event loop. work()
 * skips tiles that are held, being fetched or recently failed, loads tiles from disk where it can,
 * fetches up to maxFetches at once, and carries the rest over. Each finished fetch records success
 * or the failure time, writes the body to disk and trims the folder when it grows past the limit.
 * It then runs work() again so carried-over tiles can start.
 */
#include "platform/MapTileCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/MapServices.h"
#include "platform/WholeFile.h"

#include <algorithm>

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
    // z goes in the top 6 bits and x and y get 29 bits each, so keys stay distinct while x and y
    // are below 2^29. Tile (z 3, x 2, y 5) becomes (3 << 58) | (2 << 29) | 5.
    return (static_cast<quint64>(tile.z) << 58) | (static_cast<quint64>(tile.x) << 29) | static_cast<quint64>(tile.y);
}

QString MapTileCache::filePath(const TileKey& tile)
{
    // One folder per tile address, so that tiles of another server never show.
    const QByteArray source = Config::shared().mapTiles().toUtf8();
    // The folder name is the first 12 hex digits of the SHA-1 of the tile template. Changing the
    // template moves new tiles to a new folder. The old files stay under diskFolder() and still
    // count towards the trim.
    const QString folder =
        QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex().left(12));
    return QStringLiteral("%1/%2/%3/%4/%5.png").arg(diskFolder(), folder).arg(tile.z).arg(tile.x).arg(tile.y);
}

QString MapTileCache::diskFolder()
{
    return Config::shared().home() + QStringLiteral("/MapTiles");
}

QImage MapTileCache::image(const TileKey& tile) const
{
    const QImage* found = m_memory.object(keyOf(tile));
    // Returns a null image on a miss. The image comes from the cache, which keeps ownership of it.
    return found ? *found : QImage();
}

int MapTileCache::fetchesUnderWay() const
{
    return static_cast<int>(m_underWay.size());
}

void MapTileCache::want(const QList<TileKey>& tiles)
{
    m_wanted = tiles;
    // An empty list still replaces the wish but schedules nothing. Several want() calls in one
    // loop turn share one pass, which uses the last list given.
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
    // The list is taken, so m_wanted ends the pass holding only the tiles carried over.
    const QList<TileKey> wanted = std::exchange(m_wanted, {});
    for (const TileKey& tile : wanted) {
        const quint64 key = keyOf(tile);
        if (m_memory.contains(key) || m_underWay.contains(key))
            continue;
        const auto failed = m_failedAt.constFind(key);
        // A tile that failed less than retryAfterMs ago is dropped from this pass, not carried
        // over.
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
        // The undecodable file is deleted and false is returned, so this same pass goes on to
        // fetch the tile.
        QFile::remove(path); // broken: fetched again
        return false;
    }
    keep(tile, image);
    return true;
}

void MapTileCache::fetch(const TileKey& tile)
{
    // The tile is marked as under way before the request starts, so later passes neither fetch it
    // twice nor count it short against maxFetches.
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
    // A tile succeeds only if the server answered with status 200 and the body decodes to a
    // non-null image.
    if (ok && image.loadFromData(body) && !image.isNull()) {
        m_failedAt.remove(key);
        store(tile, body);
        keep(tile, image);
    } else {
        // Any failure is stamped with the time on m_clock; work() compares that stamp with
        // retryAfterMs.
        m_failedAt.insert(key, m_clock.elapsed());
    }
    // A fetch slot has just freed up, so tiles carried over in m_wanted can start now.
    work();
}

void MapTileCache::store(const TileKey& tile, const QByteArray& body)
{
    const QString path = filePath(tile);
    // A tile that cannot be kept is only fetched again next time.
    if (!QDir().mkpath(QFileInfo(path).path()) || !WholeFile::write(path, body).isEmpty())
        return;
    // The first stored tile counts the whole disk folder once. After that, each stored body's size
    // is added to the running total.
    if (m_diskBytes < 0) {
        m_diskBytes = 0;
        QDirIterator files(diskFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            m_diskBytes += files.nextFileInfo().size();
    } else {
        m_diskBytes += body.size();
    }
    if (m_diskBytes > m_diskLimit)
        trimDisk();
}

void MapTileCache::trimDisk()
{
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator found(diskFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files.append(found.nextFileInfo());
        total += files.last().size();
    }
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    // Down to three quarters, so that the next tiles do not each start a trim.
    const qint64 target = m_diskLimit / 4 * 3;
    for (const QFileInfo& file : files) {
        if (total <= target)
            break;
        // Only files that were actually deleted are subtracted, so a file that cannot be removed
        // keeps counting.
        if (QFile::remove(file.filePath()))
            total -= file.size();
    }
    m_diskBytes = total;
}

void MapTileCache::keep(const TileKey& tile, const QImage& image)
{
    // The image is converted to premultiplied ARGB and handed to the QCache, which owns it. Each
    // tile costs 1, so past memoryTiles images the least recently used ones are evicted.
    m_memory.insert(keyOf(tile), new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    emit tileReady(tile);
}

} // namespace platform
