/*
 * Tiles sit in a list ordered by last use, and a hash map from key to list node makes lookup,
 * promotion and eviction each touch one node. Every public call takes the mutex, so handler
 * threads can share one cache.
 */
#include "maps/TileCache.h"

TileCache::TileCache(qint64 maxBytes)
    : m_maxBytes(maxBytes)
{}

// z takes the top byte, x the 28 bits below it and y the low 28 bits; keyOf(2, 1, 3) is (2 << 56)
// | (1 << 28) | 3.
std::uint64_t TileCache::keyOf(int z, int x, int y)
{
    // z below 32 and x, y below 2^27 at the served zooms: the three fit side by side.
    return (std::uint64_t(z) << 56) | (std::uint64_t(std::uint32_t(x)) << 28) | std::uint64_t(std::uint32_t(y));
}

std::optional<QByteArray> TileCache::find(std::uint64_t key)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    // Splicing moves the node to the front without invalidating it, so the index entry stays
    // valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->second;
}

void TileCache::insert(std::uint64_t key, const QByteArray& bytes)
{
    // A tile above the whole bound would only empty the cache, itself included.
    if (bytes.size() > m_maxBytes)
        return;
    std::lock_guard guard(m_mutex);
    if (const auto found = m_index.find(key); found != m_index.end()) {
        m_bytes -= found->second->second.size();
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    m_entries.emplace_front(key, bytes);
    m_index[key] = m_entries.begin();
    m_bytes += bytes.size();
    // Evicts from the back, the least recently used, until the total fits.
    while (m_bytes > m_maxBytes) {
        m_bytes -= m_entries.back().second.size();
        m_index.erase(m_entries.back().first);
        m_entries.pop_back();
    }
}

qint64 TileCache::bytes() const
{
    std::lock_guard guard(m_mutex);
    return m_bytes;
}

size_t TileCache::count() const
{
    std::lock_guard guard(m_mutex);
    return m_entries.size();
}
