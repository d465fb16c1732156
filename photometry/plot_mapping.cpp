/*
 * Places the light curve on the plot view: a phase becomes a column, a stored value becomes a row,
 * and the axis labels are put through the same two mappings so that ticks and curve line up.
 * PlotAreaOf comes first, since its rectangle is the input of the other mappings. The functions
 * keep no state, so a redraw at a new view size just starts from a new area.
 */
#include "photometry/plot_mapping.h"

#include <cmath>

#include "core/number_format.h"

namespace orv {
namespace {

constexpr double LeftMargin = 46, RightMargin = 6, TopMargin = 6, BottomMargin = 34;
constexpr double PhaseSpan = PlotLastPhase - PlotFirstPhase;
constexpr double Tolerance = 1e-9;  // of a phase, for the copies at the ends

// A tick's number with no more decimals than its step needs.
std::string tickText(double v, double step) {
    if (std::fabs(v) < step * 1e-6) v = 0;
    int decimals = 0;
    // Step 0.05 gives 0.05, 0.5, then 5, the first whole number, hence two decimals; six is the
    // cap for steps that are not round.
    while (decimals < 6 && std::fabs(step * std::pow(10, decimals) - std::round(step * std::pow(10, decimals))) >
                               1e-6 * step * std::pow(10, decimals))
        ++decimals;
    std::string pattern = "0";
    if (decimals > 0) pattern += "." + std::string(static_cast<std::size_t>(decimals), '0');
    std::string text = formatPattern(v, pattern);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

PlotArea PlotAreaOf(int width, int height) {
    PlotArea a;
    a.left = LeftMargin;
    a.top = TopMargin;
    a.right = width - 1 - RightMargin;
    a.bottom = height - 1 - BottomMargin;
    // Views too small for the margins still get an area one pixel wide and high, so right stays
    // above left and bottom below top.
    if (a.right < a.left + 1) a.right = a.left + 1;
    if (a.bottom < a.top + 1) a.bottom = a.top + 1;
    return a;
}

double PhaseOfIndex(double k, double LCPoints) {
    return k / LCPoints + PlotFirstPhase;
}

double PhaseColumn(const PlotArea& a, double phase) {
    return a.left + (phase - PlotFirstPhase) / PhaseSpan * (a.right - a.left);
}

int PhaseCopies(double phase, double copies[2]) {
    int n = 0;
    // Phase 0.1 tries -0.9, 0.1 and 1.1 and keeps the last two; phase 0.5 keeps itself alone.
    for (double p : {phase - 1, phase, phase + 1})
        if (p >= PlotFirstPhase - Tolerance && p <= PlotLastPhase + Tolerance && n < 2) copies[n++] = p;
    return n;
}

bool ValueRow(const PlotArea& a, double v, double lo, double hi, double& row) {
    // With top 6, bottom 206 and a scale of 0 to 1, v = 1 gives floor(199.8) = 199 and so row 7.
    const double r = a.bottom - std::floor((a.bottom - a.top) * (v - lo) / (hi - lo + 0.001));
    if (!std::isfinite(r)) return false;
    row = r;
    return true;
}

bool RowOnPlot(const PlotArea& a, double row) {
    return row >= a.top - 0.5 && row <= a.bottom + 0.5;
}

std::vector<double> NiceTicks(double lo, double hi, int maxTicks) {
    std::vector<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo || maxTicks < 2) return ticks;
    // A flat range gets one tick; going on would take the logarithm of zero.
    if (hi - lo <= 1e-12 * std::max(1.0, std::fabs(hi))) return {lo};
    // For 0 to 1 with five ticks, raw is 0.25 and power 0.1, so the step becomes 0.5 and the ticks
    // 0, 0.5 and 1.
    const double raw = (hi - lo) / (maxTicks - 1);
    const double power = std::pow(10, std::floor(std::log10(raw)));
    double step = power * 10;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // The slack of 1e-9 steps keeps an end tick that rounding has pushed just outside the range.
    for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step) ticks.push_back(t);
    if (ticks.size() < 2) ticks = {lo, hi};
    return ticks;
}

std::vector<AxisLabel> PhaseAxisLabels(const PlotArea& a) {
    std::vector<AxisLabel> labels;
    for (int i = 0; i <= 6; ++i) {
        const double p = PlotFirstPhase + 0.25 * i;
        labels.push_back({PhaseColumn(a, p), formatGeneral(p)});
    }
    return labels;
}

std::vector<AxisLabel> ValueAxisLabels(const PlotArea& a, double lo, double hi, bool magnitudes) {
    std::vector<AxisLabel> labels;
    if (!(hi >= lo) || !std::isfinite(hi) || !std::isfinite(lo)) return labels;
    // Ticks in the quantity shown, then back to the stored value for the row.
    const int count = static_cast<int>((a.bottom - a.top) / 40) + 1;
    if (magnitudes) {
        const std::vector<double> ticks = NiceTicks(0, hi - lo, count);
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        for (double m : ticks) {
            double row = 0;
            if (ValueRow(a, hi - m, lo, hi, row)) labels.push_back({row, tickText(m, step)});
        }
    } else {
        // The relative scale divides by hi, so it needs a positive maximum.
        if (!(hi > 0)) return labels;
        const std::vector<double> ticks = NiceTicks(lo / hi, 1, count);
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0.1;
        for (double f : ticks) {
            double row = 0;
            if (ValueRow(a, f * hi, lo, hi, row)) labels.push_back({row, tickText(f, step)});
        }
    }
    return labels;
}

}  // namespace orv
