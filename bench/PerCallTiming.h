#pragma once
// A plain per-call timing for the summaries the benchmarks print after their
// tables: the goal figures are easier to read as "ns a line" side by side than
// spread over rows of the benchmark report.

#include <chrono>
#include <functional>

namespace benchsupport {

// Nanoseconds per call, over enough calls to take about a fifth of a second.
inline double nanosecondsPerCall(const std::function<void()> &call)
{
    using Clock = std::chrono::steady_clock;
    long calls = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    do {
        for (int i = 0; i < 1000; ++i)
            call();
        calls += 1000;
        elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(200));
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / double(calls);
}

} // namespace benchsupport
