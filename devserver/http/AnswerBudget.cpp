#include "http/AnswerBudget.h"

#include <atomic>

namespace {

std::atomic<qint64> g_held{0};

class Hold
{
public:
    explicit Hold(qint64 bytes)
        : m_bytes(bytes)
    {}
    ~Hold() { g_held -= m_bytes; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    qint64 m_bytes;
};

} // namespace

std::shared_ptr<const void> AnswerBudget::take(qint64 bytes)
{
    qint64 now = g_held.load();
    do {
        if (bytes < 0 || now + bytes > kMaxBytes)
            return nullptr;
    } while (!g_held.compare_exchange_weak(now, now + bytes));
    return std::make_shared<const Hold>(bytes);
}
