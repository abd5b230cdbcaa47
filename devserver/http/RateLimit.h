#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// How often one key (an account) may do something: a burst of `burst` at once, then one every `everyMs`
// milliseconds. Kept in memory: a restart forgets it, which costs a client one burst.
class RateLimit
{
public:
    RateLimit(int burst, int everyMs);

    // Whether the key may go on now; a yes takes one of its turns.
    bool admit(const QString& key);

private:
    using Clock = std::chrono::steady_clock;
    struct Turns
    {
        double left;
        Clock::time_point at;
    };
    static constexpr int kMaxKeys = 10000;

    const double m_burst;
    const double m_everyMs;
    std::mutex m_mutex;
    QHash<QString, Turns> m_keys;
};
