#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value below which the fraction q of the values lie, between neighbouring values where it
// falls between two.
inline double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double part = at - static_cast<double>(below);
    return values[below] + part * (values[above] - values[below]);
}

struct Spread {
    double median;
    double low;
    double high;
};

// The median and the middle half of the values around it (first to third quartile).
inline Spread MiddleHalf(const std::vector<double>& values) {
    return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75)};
}
