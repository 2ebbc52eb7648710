#include "bench_measure.h"

#include <algorithm>
#include <cmath>

// The statistics of the benchmarks, apart from the helpers that need widgets and the web
// engine, so that benchmarks of the base library link only that.
namespace benchMeasure {

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::ceil(share * double(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

} // namespace benchMeasure
