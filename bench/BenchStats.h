#pragma once

// Order statistics of a benchmark's samples, one rule for every program: the nearest rank; and the check of a
// program's targets.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace benchstats {

// The sample at fraction p (0 to 1) of the sorted samples: 0.5 is the median (the upper of the two middle
// ones of an even count), 1 the largest.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[at];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// A program's targets: each figure (a median, mostly; its name says which) is printed against its limit, "ok"
// or "MISSED", and the program ends with exitCode(), non-zero when any was missed, so that a script (or a
// person) sees a miss without reading figures.
class Targets
{
public:
    // True when the figure is at most the limit.
    bool atMost(const char* what, double figure, double limit)
    {
        const bool met = figure <= limit;
        m_missed |= !met;
        std::printf("target: %s %.3f, at most %.3f: %s\n", what, figure, limit, met ? "ok" : "MISSED");
        return met;
    }

    int exitCode() const { return m_missed ? 1 : 0; }

private:
    bool m_missed = false;
};

} // namespace benchstats
