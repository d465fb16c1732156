#pragma once
// Work split over the ranks of mpirun: the grid search (the same contiguous
// shares, catch-up and checked hand-over as the split over local worker
// processes, grid_split.h) and the starts of a fit. Share k is run by rank k;
// rank 0 gathers and merges.
//
// Messages to rank 0: after every unit of work (a grid point, a fit start) a
// progress message holding the share's number, and at the end the share's
// result; a rank that cannot run its share sends a result with the reason.
// Every result starts with the same envelope: the share's number, its first
// and last unit, and the failure (empty when it finished). Rank 0 checks each
// message's size, sender and share before it trusts it.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "photometry/grid_split.h"
#include "platform/mpi_ranks.h"

namespace orv {

inline constexpr int ShareProgressTag = 1;
inline constexpr int ShareResultTag = 2;

// "share 2 of 4 (points 31 to 60)", with units counted from 1 as a user counts
// them; `units` names them ("points", "starts").
std::string ShareName(const std::vector<GridShare>& shares, int share, const char* units = "points");
inline std::string GridShareName(const std::vector<GridShare>& shares, int share) {
    return ShareName(shares, share);
}

// The result of a share that failed, with nothing finished: the envelope alone.
std::string ShareFailureBytes(int share, const GridShare& units, const std::string& why);

// Rank 0's view of the other shares while the work runs.
class RankShareGatherer {
public:
    // Reads share k's result: false with the reason when it cannot be
    // trusted; `failure` set when the share reports one.
    using Reader = std::function<bool(int share, const std::string& bytes, std::string& failure, std::string& why)>;
    RankShareGatherer(MpiRanks& ranks, std::vector<GridShare> shares, const char* units,
                      std::function<long(int share)> maxBytes, Reader read);

    // Takes every message that has arrived. False when a share failed or sent
    // something that cannot be trusted; failedShare() and error() say which
    // and why.
    bool poll();

    // Polls until every share other than 0 has sent its result. A share that
    // sends nothing for longer than its allowance counts as failed: the
    // allowance is `silence`, plus, before its first unit, `catchUpPerUnit`
    // for each unit before its share.
    bool waitForAll(std::chrono::duration<double> silence, std::chrono::duration<double> catchUpPerUnit);

    long unitsDone() const { return unitsDone_; }
    bool received(int share) const { return received_[static_cast<std::size_t>(share)]; }
    int failedShare() const { return failedShare_; }
    const std::string& error() const { return error_; }

private:
    bool fail(int share, const std::string& why);

    MpiRanks& ranks_;
    std::vector<GridShare> shares_;
    const char* units_;
    std::function<long(int)> maxBytes_;
    Reader read_;
    std::vector<bool> received_;
    std::vector<bool> heard_;
    std::vector<std::chrono::steady_clock::time_point> lastHeard_;
    long unitsDone_ = 0;
    int failedShare_ = -1;
    std::string error_;
};

// The most bytes a grid share's result may take: the boxes of every report (a
// few kilobytes each) and a line per point, with a wide margin.
long GridShareResultMaxBytes(const GridShare& share, int reports);

// Rank 0's view of the other shares of a grid search.
class GridShareGatherer {
public:
    GridShareGatherer(MpiRanks& ranks, const std::vector<GridShare>& shares, const GridAxis& cols,
                      int reportsPerShare);

    bool poll() { return gather_.poll(); }
    bool waitForAll(std::chrono::duration<double> silence, std::chrono::duration<double> catchUpPerPoint) {
        return gather_.waitForAll(silence, catchUpPerPoint);
    }
    long pointsDone() const { return gather_.unitsDone(); }
    const std::string& error() const { return gather_.error(); }

    // The reports of shares 1, 2, ... as far as their results have come in
    // without a gap, each share's reports in order.
    std::vector<GridWorkerReport> reportsAfterShareZero() const;

private:
    std::vector<GridShareResult> results_;
    RankShareGatherer gather_;
};

}  // namespace orv
