/*
 * Sizes thread pools by the CPUs in the process's Linux affinity mask, or else by the standard
 * library's hint.
 */
#include "core/parallel_range.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace orv {

int AvailableThreads() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n >= 1) return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // The hint is 0 when the count is unknown, which becomes 1.
    return n >= 1 ? static_cast<int>(n) : 1;
}

}  // namespace orv
