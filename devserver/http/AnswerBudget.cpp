#include "http/AnswerBudget.h"

#include <QHash>

#include <chrono>
#include <mutex>

namespace {

std::mutex g_mutex;
qint64 g_held = 0;
QHash<QString, qint64> g_heldBy; // only holders that hold something
// When each holder was last refused more while it held some, for a while after: one that asks for more than it
// may hold is not one with nothing under way, even in the moment between two of its answers.
QHash<QString, std::chrono::steady_clock::time_point> g_refusedAt;
constexpr auto kPressingFor = std::chrono::seconds(2);
constexpr qsizetype kRefusedKept = 4096;

bool pressing(const QString& holder, std::chrono::steady_clock::time_point now)
{
    const auto found = g_refusedAt.constFind(holder);
    return found != g_refusedAt.constEnd() && now - *found < kPressingFor;
}

void refused(const QString& holder, std::chrono::steady_clock::time_point now)
{
    if (g_refusedAt.size() >= kRefusedKept)
        g_refusedAt.removeIf([now](const auto& entry) { return now - entry.value() >= kPressingFor; });
    if (g_refusedAt.size() < kRefusedKept)
        g_refusedAt.insert(holder, now);
}

class Hold
{
public:
    Hold(QString holder, qint64 bytes)
        : m_holder(std::move(holder))
        , m_bytes(bytes)
    {}
    ~Hold()
    {
        std::lock_guard guard(g_mutex);
        g_held -= m_bytes;
        const auto found = g_heldBy.find(m_holder);
        if (found != g_heldBy.end() && (*found -= m_bytes) <= 0)
            g_heldBy.erase(found);
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QString m_holder;
    qint64 m_bytes;
};

} // namespace

std::shared_ptr<const void> AnswerBudget::take(const QString& holder, qint64 bytes)
{
    {
        std::lock_guard guard(g_mutex);
        const auto now = std::chrono::steady_clock::now();
        const qint64 own = g_heldBy.value(holder);
        const bool isNew = own == 0 && !pressing(holder, now);
        if (bytes < 0 || g_held + bytes > (isNew ? kMaxBytes : kMaxBytes - kKeptForNewBytes) ||
            own + bytes > kShareBytes) {
            if (own > 0)
                refused(holder, now);
            return nullptr;
        }
        g_held += bytes;
        g_heldBy.insert(holder, own + bytes);
    }
    return std::make_shared<const Hold>(holder, bytes);
}
