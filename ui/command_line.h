#pragma once
// The command line of the headless runs: `orvande COMMAND [options]`. This part
// only reads the arguments into a request and holds the help texts and the
// names a user may type; running a request belongs to the window library
// (ui/headless.h), since every command works through the window's own
// procedures.
#include <string>
#include <vector>

#include "core/sim_state.h"

namespace orv {

enum class Command { None, Report, Render, LightCurve, Compare, Grid, Atlas, Fold, Fit };

// One system option, applied in the order given, as a user would apply it.
struct SystemOption {
    enum class Kind { Atlas, Star, Set, Check, Mode, Filter, Size };
    Kind kind = Kind::Set;
    std::string name;   // Set: the box's control name; Check: the box's; Mode: the option button's
    std::string value;  // Atlas: name or index; Star: file; Set: text; Filter: the list text
    bool on = false;    // Check
    int width = 0, height = 0;  // Size
};

// One axis of the grid search as typed: the list text and the three boxes.
// Around: no range was given (--p1 NAME, or --p1 NAME around [STEPS]): the
// run fills From and To with the window about the system's value, and Steps
// with the preset's unless given.
struct GridParameterRequest {
    std::string Name;  // a text of the parameter lists, such as "Mass Ratio"
    std::string From, To, Steps;
    bool Around = false;
};

// The options of fold and fit (and grid's --measure, --map, --tidy).
struct ObserverRequest {
    std::string input;  // fold FILE
    bool periodGiven = false, epochGiven = false, findPeriod = false;
    double periodDays = 0, epoch = 0;
    double minPeriodDays = 0.1, maxPeriodDays = 10;
    long bins = 0;  // 0: no binning
    std::string timeColumn, valueColumn, errorColumn;
    std::string unit;  // "", "mag" or "flux"
    bool noErrors = false;
    std::vector<std::string> free;  // fit --free
    std::string measure;            // fit and grid --measure; empty: the default
    long starts = 1;
    long seed = 1;
    std::string configuration;  // "", detached, semi-detached, contact
    std::string passband;       // a filter-list band name; empty: the filter's band
    long resolution = 0;        // fit --resolution: the model's grid (0: the model's own)
    long modelPhases = 0;       // fit --model-phases: the model table (0: the fit's default)
    bool noReflection = false;  // fit --reflection off
    std::string uncertainties;  // fit --uncertainties curvature|profile; empty: profile
    std::string map;            // grid --map FILE.png
    bool tidy = false;          // grid --tidy
};

struct CommandRequest {
    Command command = Command::None;
    bool help = false;  // --help: print the help of the command (or the general one) and stop
    std::vector<SystemOption> options;
    // The system options' arguments as typed, in order, which the grid search
    // passes on to its worker processes.
    std::vector<std::string> systemArgs;

    bool equator = false;  // report --equator
    double phaseDegrees = 0;  // render --phase
    std::string output;    // -o
    std::string observed;  // --observed
    bool table = false;    // compare --table
    GridParameterRequest p1, p2;
    int jobs = 0;  // grid --jobs; 0: the number of cores
    // A worker process of a split search: its share of the points (serial
    // indexes, both ends included) and the file it reports to.
    long workerFirst = -1, workerLast = -1;
    std::string workerOut;
    // --worker-chunks JOBS: the share is taken a chunk at a time, in order,
    // from the counter that the search's JOBS workers share (SharedCounter,
    // its file "claims" beside the report file; the chunks: GridChunks).
    long workerJobs = 0;

    // fold and fit: the observations as they come.
    ObserverRequest observer;
};

// Reads the arguments after the program's name. False with a one-line message
// for an unknown command, option, box, check box, alias or value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandRequest& request,
                      std::string& error);

// The help of a command, or the general help for Command::None.
std::string CommandHelp(Command command);

// The control name a --set or --check name stands for (an alias or the name
// itself); empty when it names no box of that kind.
std::string ParameterBoxName(const std::string& nameOrAlias);
// The entry of a limb-darkening law list ("Linear", "Quadratic", "Square Root",
// "Power-2") named, in any case, with or without spaces or hyphens; empty if none.
std::string LimbLawName(const std::string& name);
std::string CheckBoxName(const std::string& nameOrAlias);

// The grid parameter list text for a name (the list text in any case, or an
// alias: incl, q, r1, t1, t2); empty when it names none.
std::string GridParameterName(const std::string& nameOrAlias);

// The atlas as CSV: a header line (index, name, mass ratio, inclination,
// radius 1, radius 2, T1, T2), then one line per entry, values in the general
// number form, lines ending in LF. Names holding a comma or a quote are quoted.
std::string AtlasCsv(const SimState& s);

}  // namespace orv
