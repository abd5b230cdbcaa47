#include "http/AnswerBudget.h"

#include <QHash>

#include <mutex>

namespace {

std::mutex g_mutex;
qint64 g_held = 0;
QHash<QString, qint64> g_heldBy; // only holders that hold something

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
        const qint64 own = g_heldBy.value(holder);
        if (bytes < 0 || g_held + bytes > kMaxBytes || own + bytes > kShareBytes)
            return nullptr;
        g_held += bytes;
        g_heldBy.insert(holder, own + bytes);
    }
    return std::make_shared<const Hold>(holder, bytes);
}
