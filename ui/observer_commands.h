#pragma once
// The observer's commands of the command line: `fold` (a time series folded on
// its period, typed or found) and `fit` (the precise model fitted to an
// observed curve). Widget-free: the headless run hands over the system in the
// panel as a BinaryModel.
#include <atomic>
#include <string>
#include <vector>

#include "photometry/binary_model.h"
#include "photometry/folding.h"
#include "ui/command_line.h"

namespace orv {

// The observed curve a request names, folded: read (any layout the readers
// know), turned into magnitudes, folded with the typed or the found period and
// epoch (or, without a period, its first column taken as the phase), binned
// when asked. `report` holds the lines the command prints.
struct PreparedCurve {
    std::vector<FoldedPoint> points;
    double periodDays = 0, epoch = 0;  // 0: the file held phases
    std::string report;
};
bool PrepareObservedCurve(const std::string& path, const ObserverRequest& o, PreparedCurve& curve, std::string& error);

// `fold`: writes the -o file and prints the period, the epoch and the peaks.
// False with the reason; usage is set when the command line is at fault.
bool RunFoldCommand(const CommandRequest& r, std::string& error, bool& usage);

// `fit` from the start model (the panel's system, photometry/precise_frame.h): writes the JSON result to -o and the curve CSV
// beside it (the same name with .csv), prints the fitted values.
// `stop` (may be null) ends the fit early; what was found is still written.
// Under mpirun (ranks not null) the starts are split over the ranks; only
// rank 0 writes and prints.
class MpiRanks;
bool RunFitCommand(const CommandRequest& r, const BinaryModel& start, std::string& error, bool& usage,
                   const std::atomic<bool>* stop = nullptr, MpiRanks* ranks = nullptr);

// The curve file written beside a result: "result.json" -> "result.csv".
std::string FitCurvePath(const std::string& resultPath);

}  // namespace orv
