#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>

#include "platform/GeoMath.h"

namespace platform {

// The map's tiles: a memory cache in front of a disk cache in front of the tile server.
//  - image() answers from memory only, so painting never waits; want() names the tiles missing
//    now, in order of need, and they are looked for on disk, then fetched, in a later turn of the
//    loop; tileReady() tells of each one that arrives.
//  - The disk cache lives under the data folder, one folder per tile address, each file written
//    whole (atomically). A file that does not decode is deleted and the tile fetched again. The
//    cache is bounded: past diskLimit() bytes, the oldest tiles (of any address) go first, down to
//    three quarters of the limit.
//  - At most maxFetches downloads at once; tiles no longer wanted are not fetched. A tile that
//    failed is not asked for again for retryAfterMs.
class MapTileCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxFetches = 6;
    static constexpr int retryAfterMs = 10000;
    static constexpr int memoryTiles = 192;
    static constexpr qint64 defaultDiskLimit = 64 * 1024 * 1024;

    explicit MapTileCache(QObject* parent = nullptr);
    ~MapTileCache() override;

    QImage image(const TileKey& tile) const; // null when not in memory
    void want(const QList<TileKey>& tiles);  // replaces the earlier wish

    // The disk file of a tile of the configured address, and the folder of every address's tiles.
    static QString filePath(const TileKey& tile);
    static QString diskFolder();

    qint64 diskLimit() const { return m_diskLimit; }
    void setDiskLimit(qint64 bytes) { m_diskLimit = bytes; }

    int fetchesUnderWay() const;

signals:
    void tileReady(const platform::TileKey& tile);

private:
    static quint64 keyOf(const TileKey& tile);
    void work();
    bool loadFromDisk(const TileKey& tile);
    void fetch(const TileKey& tile);
    void fetched(const TileKey& tile, bool ok, const QByteArray& body);
    void keep(const TileKey& tile, const QImage& image);
    void store(const TileKey& tile, const QByteArray& body);
    void trimDisk();

    mutable QCache<quint64, QImage> m_memory;
    QList<TileKey> m_wanted;
    QSet<quint64> m_underWay;
    QHash<quint64, qint64> m_failedAt; // ms on m_clock
    QElapsedTimer m_clock;
    bool m_workQueued = false;
    qint64 m_diskLimit = defaultDiskLimit;
    qint64 m_diskBytes = -1; // what the disk cache holds as far as known; -1 until counted
};

} // namespace platform
