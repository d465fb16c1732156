#pragma once
// Independent work over an index range on a few threads.
//
// The range 0 .. n - 1 is cut into one contiguous part per thread, the
// calling thread taking the first; each index is handed to exactly one call
// of the work, so work that writes only its own index gives the same result
// for every thread count.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace orv {

// The threads this process may run on at once (its CPU affinity), at least 1.
int AvailableThreads();

template <class Work>
void ParallelForRange(std::size_t n, int threads, Work&& work) {
    const std::size_t parts = threads < 1 ? 1 : std::min<std::size_t>(static_cast<std::size_t>(threads), n);
    if (parts <= 1) {
        for (std::size_t i = 0; i < n; ++i) work(i);
        return;
    }
    auto part = [&](std::size_t p) {
        const std::size_t first = n * p / parts, last = n * (p + 1) / parts;
        for (std::size_t i = first; i < last; ++i) work(i);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t p = 1; p < parts; ++p) helpers.emplace_back(part, p);
    part(0);
}  // the helpers join here

}  // namespace orv
