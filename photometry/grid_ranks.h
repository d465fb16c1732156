#pragma once
// The grid search split over the ranks of mpirun: the same contiguous shares,
// catch-up and checked hand-over as the split over local worker processes
// (grid_split.h), share k run by rank k, rank 0 gathering and merging.
//
// Messages to rank 0: after every point a progress message holding the
// share's number, and at the end the share's result (GridShareResult); a rank
// that cannot run its share sends a result with the reason. Rank 0 checks
// each message's size, sender and share before it trusts it.
#include <chrono>
#include <string>
#include <vector>

#include "photometry/grid_split.h"
#include "platform/mpi_ranks.h"

namespace orv {

inline constexpr int GridProgressTag = 1;
inline constexpr int GridResultTag = 2;

// The most bytes a share's result may take: the boxes of every report (a few
// kilobytes each) and a line per point, with a wide margin.
long GridShareResultMaxBytes(const GridShare& share, int reports);

// Rank 0's view of the other shares while the search runs.
class GridShareGatherer {
public:
    GridShareGatherer(MpiRanks& ranks, std::vector<GridShare> shares, GridAxis cols,
                      int reportsPerShare);

    // Takes every message that has arrived. False when a share failed or sent
    // something that cannot be trusted; failedShare() and error() say which
    // and why.
    bool poll();

    // Polls until every share other than 0 has sent its result. A share that
    // sends nothing for longer than its allowance counts as failed: the
    // allowance is `silence`, plus, before its first point, `catchUpPerPoint`
    // for each point before its share.
    bool waitForAll(std::chrono::duration<double> silence,
                    std::chrono::duration<double> catchUpPerPoint);

    long pointsDone() const { return pointsDone_; }
    int failedShare() const { return failedShare_; }
    const std::string& error() const { return error_; }

    // The reports of shares 1, 2, ... as far as their results have come in
    // without a gap, each share's reports in order.
    std::vector<GridWorkerReport> reportsAfterShareZero() const;

private:
    bool fail(int share, const std::string& why);

    MpiRanks& ranks_;
    std::vector<GridShare> shares_;
    GridAxis cols_;
    int reportsPerShare_;
    std::vector<bool> received_;
    std::vector<bool> heard_;
    std::vector<GridShareResult> results_;
    std::vector<std::chrono::steady_clock::time_point> lastHeard_;
    long pointsDone_ = 0;
    int failedShare_ = -1;
    std::string error_;
};

// "share 2 of 4 (points 31 to 60)", with points counted from 1 as a user
// counts them.
std::string GridShareName(const std::vector<GridShare>& shares, int share);

}  // namespace orv
