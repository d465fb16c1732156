/*
 * Both functions build the same signal set, because sigwait can reliably collect a signal only
 * while it is blocked in the process's other threads.
 */
#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace orv {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void WatchStopSignals(std::function<void(int)> onStop) {
    std::thread([onStop = std::move(onStop)] {
        const sigset_t set = stopSignals();
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        onStop(signal);
        std::fflush(nullptr);
        // _Exit skips destructors and atexit handlers, hence the flush just before; SIGTERM, 15,
        // gives status 143.
        std::_Exit(128 + signal);
    }).detach();
}

}  // namespace orv
