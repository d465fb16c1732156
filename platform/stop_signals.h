#pragma once
// SIGINT and SIGTERM taken by a thread of their own, so that a run busy inside
// a long computation can still keep what it has finished when it is stopped
// (mpirun, for one, stops every rank with SIGTERM when one of them fails and
// kills them a second later).
#include <functional>

namespace orv {

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it
// starts afterwards. Call before any other thread is started.
void BlockStopSignals();

// Starts the thread that waits for SIGINT or SIGTERM; on one it runs
// onStop(signal) on that thread and ends the process with status 128 + signal.
void WatchStopSignals(std::function<void(int)> onStop);

}  // namespace orv
