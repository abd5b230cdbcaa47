#pragma once

// Interleaved timing for the map benchmarks: both sides run in turns in one process, after a
// warm-up, and the ratio of each round is kept; the median and the spread of the ratios are printed.

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>
#include <vector>

#include "BenchStats.h"
#include "platform/Config.h"

namespace mapbench {

// A headless application with a data folder of its own, for as long as the benchmark runs.
class Application
{
public:
    Application(int& argc, char** argv)
        : m_app(argc, argv)
    {
        platform::Config::shared().setHome(m_home.path());
    }

private:
    static bool offscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    bool m_offscreen = offscreen(); // before the application reads it
    QApplication m_app;
    QTemporaryDir m_home;
};

struct Ratio
{
    double median = 0;
    double low = 0;  // 10th percentile
    double high = 0; // 90th percentile
    double medianA = 0;
    double medianB = 0; // nanoseconds per operation
};

inline double nanosPerCall(const std::function<void()>& call, int calls)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        call();
    return static_cast<double>(timer.nsecsElapsed()) / calls;
}

// Rounds alternate which side goes first, so that drift in the machine's speed falls on both.
inline Ratio compare(const std::function<void()>& a, const std::function<void()>& b, int rounds, int callsPerRound,
                     int warmUpRounds = 3)
{
    for (int i = 0; i < warmUpRounds; ++i) {
        nanosPerCall(a, callsPerRound);
        nanosPerCall(b, callsPerRound);
    }
    std::vector<double> ratios, as, bs;
    for (int round = 0; round < rounds; ++round) {
        double ta = 0, tb = 0;
        if (round % 2 == 0) {
            ta = nanosPerCall(a, callsPerRound);
            tb = nanosPerCall(b, callsPerRound);
        } else {
            tb = nanosPerCall(b, callsPerRound);
            ta = nanosPerCall(a, callsPerRound);
        }
        ratios.push_back(ta / tb);
        as.push_back(ta);
        bs.push_back(tb);
    }
    return {benchstats::median(ratios), benchstats::percentile(ratios, 0.1), benchstats::percentile(ratios, 0.9),
            benchstats::median(as), benchstats::median(bs)};
}

// The plain side of the marker benchmarks: both differences of two identity lists by hash sets; the
// number of identities to add and to remove.
inline std::size_t plainDifference(const std::vector<QString>& current, const std::vector<QString>& incoming)
{
    std::unordered_set<QString> had;
    had.reserve(current.size());
    had.insert(current.begin(), current.end());
    std::unordered_set<QString> wanted;
    wanted.reserve(incoming.size());
    std::vector<const QString*> toAdd, toRemove;
    for (const QString& identity : incoming) {
        if (wanted.insert(identity).second && !had.contains(identity))
            toAdd.push_back(&identity);
    }
    for (const QString& identity : had) {
        if (!wanted.contains(identity))
            toRemove.push_back(&identity);
    }
    return toAdd.size() + toRemove.size();
}

// Prints the comparison, and the median ratio against its limit among the program's targets.
inline void print(benchstats::Targets& targets, const char* what, const char* a, const char* b, const Ratio& r,
                  double limit)
{
    std::printf("%s\n  %-28s median %10.1f us\n  %-28s median %10.1f us\n  ratio p10 %.3f, p90 %.3f\n", what, a,
                r.medianA / 1000, b, r.medianB / 1000, r.low, r.high);
    targets.atMost("median ratio", r.median, limit);
}

} // namespace mapbench
