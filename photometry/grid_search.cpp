/*
 * Reads the grid's axes from box texts and builds the pieces of the CSV table and the progress
 * text. The table is made one point at a time: the first point brings the parameter line and
 * column header, each row's first column its label, and the last column the completion time. The
 * pieces join into a table only when points are appended row by row with columns ascending.
 */
#include "photometry/grid_search.h"

#include <cmath>
#include <iterator>

#include "core/blanks.h"
#include "core/number_format.h"
#include "platform/safe_file.h"

namespace orv {

int GridPresetIndex(const std::string& name) {
    for (int k = 0; k < static_cast<int>(std::size(GridPresets)); ++k)
        if (name == GridPresets[k].Name) return k;
    return -1;
}

double GridAxis::Value(int k) const {
    // Steps counts intervals, so k runs from 0 to Steps: 80 to 85 in 10 steps gives 81.5 at k = 3.
    // Steps must not be 0, which ReadGridAxis ensures.
    return Initial + (Final - Initial) * k / Steps;
}

bool ReadGridAxis(const std::string& initial, const std::string& final, const std::string& steps,
                  GridAxis& axis) {
    double count = 0;
    // The range test comes before the cast to int, and NaN fails the comparison with its own
    // floor. On failure axis is left as it was.
    if (!parseStrict(steps, count) || count != std::floor(count) || count < 1 ||
        count > MaxGridSteps)
        return false;
    axis.Initial = parseLeading(initial);
    axis.Final = parseLeading(final);
    axis.Steps = static_cast<int>(count);
    return true;
}

std::string GridFileName(const std::tm& t) {
    return "RelativeErrors" + formatDateTime(t, "yyyyMMddhhmmss") + ".csv";
}

std::string GridHeadingLine(const std::tm& t) {
    return std::string(24, '-') + formatDateTime(t, "M/d/yyyy h:mm:ss") + std::string(28, '-');
}

std::string GridParameterLine(std::vector<std::string> texts) {
    if (!texts.empty()) {
        std::string& q = texts.front();
        q = std::string(trimBlanks(q));
    }
    std::string line;
    for (std::size_t k = 0; k < texts.size(); ++k) line += (k ? "," : "") + texts[k];
    return line;
}

std::string GridColumnHeader(const GridAxis& x) {
    std::string line;
    // Each cell brings its own leading comma, which leaves the field above the row labels empty:
    // 80 to 85 in 2 steps gives ",80,82.5,85,Completed At".
    for (int j = 0; j <= x.Steps; ++j) line += GridCell(true, x.Value(j));
    return line + ",Completed At";
}

std::string GridRowStart(double y) {
    std::string field = y < 0 ? "" : " ";
    return field.append(formatGeneral(y)).append(" ");
}

std::string GridCell(bool computed, double value) {
    std::string field = ",";
    // A point without a result still writes its comma, so the later cells stay in their columns.
    return computed ? field.append(formatGeneral(value)) : field;
}

std::string GridPointText(int i, int j, double y, const GridAxis& cols,
                          const std::string& parameterLine, const std::string& cell,
                          const std::string& completedAt) {
    std::string out;
    if (i == 0 && j == 0) out += parameterLine + "\r\n\r\n" + GridColumnHeader(cols) + "\r\n";
    if (j == 0) out += GridRowStart(y);
    out += cell;
    if (j == cols.Steps) out.append(",").append(completedAt).append("\r\n");
    return out;
}

std::string GridProgressText(int i, int S1, int j, int S2, double elapsedDays) {
    // Row 2 with S1 = 9 and column 5 with S2 = 10 give 25 / 100, so F = 0.25; after 6 hours, (1 /
    // 0.25 - 1) * 6 = 18 hours remain.
    const double F = static_cast<double>(i * S2 + j) / (S2 + static_cast<double>(S1) * S2);
    std::string text = formatGeneral(i) + " rows of " + formatGeneral(S1) + " completed.\n" +
                       formatGeneral(j) + " cols of " + formatGeneral(S2) + " completed.\n" +
                       formatPattern(100 * F, "##0.0") + " percent completed.\n" +
                       formatPattern(elapsedDays * 1440, "0.0") + " minutes elapsed.\n";
    // At the first point F is 0 and nothing can be extrapolated yet.
    if (F > 0)
        text += formatPattern((1 / F - 1) * (elapsedDays * 24), "0.0") +
                " hours remaining (estimated).\n";
    return text;
}

std::string NoGridPointComparedMessage(const SimState& s) {
    if (s.ObsCount > 0 && s.ObsMax == s.ObsMin)
        return std::string(NoGridPointCompared) +
               "the observed light curve has no range (all its values are equal), so it has no shape to "
               "compare.";
    return std::string(NoGridPointCompared) +
           "the model light curve had no range (or the comparison no result) at every point of the grid.";
}

bool AppendToFile(const std::string& path, const std::string& text) {
    std::string error;
    // Only success or failure reaches the caller; the reason in error is dropped.
    return appendFileSafely(path, text, error);
}

}  // namespace orv
