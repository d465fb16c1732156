#pragma once
// The differential-corrections grid search, without the widgets: the presets
// of the two parameter lists, the grid values, the lines of the error-grid file
// and of the progress box.
//
// Parameter 1 runs down the rows (y_i, i = 0..S1), parameter 2 along the
// columns (x_j, j = 0..S2):
//   y_i = initial + (final - initial) i / S1,   x_j likewise with S2.
// The file "RelativeErrors" + yyyyMMddhhmmss + ".csv" in the application
// directory holds, in lines ending in CR LF:
//   24 dashes + start time "M/d/yyyy h:mm:ss" + 28 dashes
//   the legend "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)"
//   the model's box texts at the first point and the two parameter names
//   an empty line
//   ",x_0,x_1,...,x_S2,Completed At"
//   " y_i ,e_i0,...,e_iS2,h:mm:ss"   one row for each i
#include <ctime>
#include <string>
#include <vector>

#include "core/sim_state.h"

namespace orv {

// A parameter of the lists: its name, the parameter box (by control name) that
// receives its values during the search, and the preset range written into the
// Initial, Final and Steps boxes when it is chosen.
struct GridPreset {
    const char* Name;
    const char* Box;
    const char* Initial;
    const char* Final;
    const char* Steps;
};

// In the order of the lists.
inline constexpr GridPreset GridPresets[] = {
    {"Inclination", "txtIota", "80", "85", "10"},
    {"Mass Ratio", "Qratio", "0.200", "0.300", "10"},
    {"Pole Radius #1", "txtRadius1", "0.200", "0.300", "10"},
    {"Temperature #1", "txtTemp1", "4500", "5000", "10"},
    {"Temperature #2", "txtTemp2", "4500", "5000", "10"},
};

// The index of a list text in GridPresets, or -1 when it names none.
int GridPresetIndex(const std::string& name);

// One axis of the grid, from the texts of its three boxes.
struct GridAxis {
    double Initial = 0;  // leading-number parse of the Initial box
    double Final = 0;    // leading-number parse of the Final box
    int Steps = 0;       // intervals; the axis has Steps + 1 values
    // initial + (final - initial) k / Steps
    double Value(int k) const;
};

// The largest Steps a box may hold.
inline constexpr int MaxGridSteps = 32767;

// Reads an axis. The Steps text must be a whole number from 1 to MaxGridSteps
// (blanks around it allowed); otherwise false, the axis untouched.
bool ReadGridAxis(const std::string& initial, const std::string& final, const std::string& steps,
                  GridAxis& axis);

// The file's name (without folder) for a search started at t.
std::string GridFileName(const std::tm& t);

// Line 1: 24 dashes, the start time "M/d/yyyy h:mm:ss", 28 dashes.
std::string GridHeadingLine(const std::tm& t);

inline constexpr const char* GridLegend =
    "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)";

// Line 3: the texts joined by single commas; the mass ratio loses its leading
// and trailing blanks. Texts in the legend's order, then the two names.
std::string GridParameterLine(std::vector<std::string> texts);

// Line 5 without its line end: ",x_0,...,x_S2,Completed At".
std::string GridColumnHeader(const GridAxis& x);

// The start of row i: y_i with one leading blank (the minus sign instead for a
// negative value) and one trailing blank.
std::string GridRowStart(double y);

// One field after a comma: "," and the number (a column's value, a relative
// error), or "," alone for a point whose comparison had no result.
std::string GridCell(bool computed, double value);

// What the search appends to the file after point (i, j) of row value y:
// before the first cell the parameter line, an empty line and the column
// header; at column 0 the row start; the cell; at the last column a comma,
// the row's completion time (h:mm:ss) and the line end. The split search of
// the command line composes its file with the same procedure.
std::string GridPointText(int i, int j, double y, const GridAxis& cols,
                          const std::string& parameterLine, const std::string& cell,
                          const std::string& completedAt);

// The progress box after the point (i, j), each line ended by a line break:
//   i rows of S1 completed. / j cols of S2 completed. /
//   100 F ("##0.0") percent completed. / minutes ("0.0") minutes elapsed. /
//   (1/F - 1) hours ("0.0") hours remaining (estimated).
// with F = (i S2 + j) / (S2 + S1 S2), which reaches 1 at the last point. The
// estimate is left out at the first point, where F is 0.
std::string GridProgressText(int i, int S1, int j, int S2, double elapsedDays);

// The message of a search none of whose points could be compared: "No grid
// point could be compared: " and why (the observed curve has no range, or
// the model had none at any point).
std::string NoGridPointComparedMessage(const SimState& s);
inline constexpr const char* NoGridPointCompared = "No grid point could be compared: ";

// Appends text to a file, creating it when needed; false when it cannot be
// opened or written. Every write, the flush and the close are checked, and a
// failed append is cut back, so the file keeps exactly the points finished
// before (platform/safe_file.h, appendFileSafely).
bool AppendToFile(const std::string& path, const std::string& text);

}  // namespace orv
