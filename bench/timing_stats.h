#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Median wall time of repeated runs, in seconds: the median shrugs off a noisy neighbour.
inline double MedianSeconds(int runs, const std::function<void()>& run) {
    std::vector<double> seconds;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}
