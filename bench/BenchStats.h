#pragma once

// Order statistics of a benchmark's samples, one rule for every program: the nearest rank.

#include <algorithm>
#include <cstddef>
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

} // namespace benchstats
