#pragma once
// Independent work over an index range on a few threads.
//
// The indexes 0 .. n - 1 are handed out one at a time to the calling thread
// and up to threads - 1 helpers, each to exactly one call of the work, so
// that uneven pieces of work still keep every thread busy. Work that writes
// only what belongs to its own index gives the same result for every thread
// count and every order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace orv {

// The threads this process may run on at once (its CPU affinity), at least 1.
int AvailableThreads();

template <class Work>
void ParallelForRange(std::size_t n, int threads, Work&& work) {
    const std::size_t helpers = threads <= 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(threads), n) - 1;
    if (helpers == 0) {
        for (std::size_t i = 0; i < n; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t i = next++; i < n; i = next++) work(i);
    };
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) pool.emplace_back(take);
    take();
}  // the helpers join here

}  // namespace orv
