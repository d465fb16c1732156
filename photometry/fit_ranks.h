#pragma once
// The starts of a fit split over the ranks of mpirun: the starts 0..K-1 cut
// into contiguous shares as the grid's points are (SplitGrid), share k run by
// rank k, every outcome sent to rank 0, which merges them as one process does
// (MergeStarts: the lowest cost, the lowest start among equals) and finishes
// the fit there. A start's outcome depends only on its number and the inputs,
// so the result is the one of a single process whatever the number of ranks.
#include <optional>
#include <string>
#include <vector>

#include "photometry/grid_split.h"
#include "photometry/light_curve_fit.h"
#include "platform/mpi_ranks.h"

namespace orv {

// What a share of the starts sends: the common envelope (share number, its
// first and last start, failure) and the outcomes of its starts in order.
struct FitShareResult {
    int share = 0;
    GridShare starts;
    std::string failure;
    std::vector<StartOutcome> outcomes;
};

// Numbers are written in their shortest exact form (infinity too), so that
// rank 0 merges exactly what the rank found.
std::string FitShareResultBytes(const FitShareResult& result);

// Reads what share `share` sent: its envelope must be `expected`, its outcomes
// the starts of its share in order (all of them unless it reports a failure),
// each with `parameters` values. False with the reason otherwise.
bool ReadFitShareResult(const std::string& bytes, int share, const GridShare& expected, int parameters,
                        FitShareResult& result, std::string& error);

// This rank's part of the fit. On rank 0: the merged and finished fit, or
// nothing with the reason (a share failed, sent what cannot be trusted, or
// fell silent). On the other ranks: nothing, error empty, once their outcomes
// are on their way. progress is reported on rank 0 only.
std::optional<FitResult> FitOverRanks(MpiRanks& ranks, const FitRequest& request, const ObservedLightCurve& obs,
                                      const OptimiserProgress& progress, std::string& error);

}  // namespace orv
