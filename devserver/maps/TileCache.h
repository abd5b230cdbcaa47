#pragma once

#include <QByteArray>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

// Rendered tiles kept in memory, least recently used dropped first once their bytes pass the bound.
// Shared by the server's handler threads.
class TileCache
{
public:
    explicit TileCache(qint64 maxBytes);

    static std::uint64_t keyOf(int z, int x, int y);

    std::optional<QByteArray> find(std::uint64_t key);
    void insert(std::uint64_t key, const QByteArray& bytes);

    qint64 bytes() const;
    size_t count() const;

private:
    using Entry = std::pair<std::uint64_t, QByteArray>;

    mutable std::mutex m_mutex;
    const qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> m_index;
};
