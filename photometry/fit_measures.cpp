/*
 * Measures how well model fluxes fit observed magnitudes, either at the given phases or with a
 * phase shift searched for as well. The shift search tabulates the model once and then calls the
 * plain fit for each trial offset, reading the table instead of the model. Unusable input comes
 * back as a result with valid false, which turns into NaN when asked for as a number. The names
 * and legends of the measures, and a noise estimate taken from the data alone, stand beside the
 * fit.
 */
#include "photometry/fit_measures.h"

#include <cmath>

namespace orv {

const char* FitMeasureName(FitMeasure m) {
    switch (m) {
        case FitMeasure::RelativeError: return "relative-error";
        case FitMeasure::Rms: return "rms";
        case FitMeasure::ChiSquared: return "chi2";
    }
    return "";
}

// Compares with FitMeasureName itself, so the spellings cannot drift apart. A new measure must
// also be added to this list to be readable.
std::optional<FitMeasure> FitMeasureFromName(const std::string& name) {
    for (FitMeasure m : {FitMeasure::RelativeError, FitMeasure::Rms, FitMeasure::ChiSquared})
        if (name == FitMeasureName(m)) return m;
    return std::nullopt;
}

// ParseErrorGrid recognises the line by its "Measure: " beginning and keeps the rest as the
// measure's name, so that prefix must stay as it is.
std::string FitMeasureLegend(FitMeasure m) {
    switch (m) {
        case FitMeasure::RelativeError: return "Measure: relative error (both curves scaled 0..1)";
        case FitMeasure::Rms: return "Measure: RMS of the residuals in magnitudes, zero point free";
        case FitMeasure::ChiSquared: return "Measure: chi-squared with the observed errors, zero point free";
    }
    return "";
}

MeasureResult MeasureFit(std::span<const double> m, std::span<const double> errors, std::span<const double> flux,
                         int freeParameters) {
    MeasureResult r;
    const std::size_t n = m.size();
    // An empty errors span means unweighted; any other length than n is refused.
    if (n == 0 || flux.size() != n || (!errors.empty() && errors.size() != n)) return r;
    const bool weighted = !errors.empty();
    std::vector<double> d(n);  // m - M
    double sw = 0, swd = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!(flux[k] > 0) || !std::isfinite(flux[k])) return r;
        // The model magnitude is -2.5 log10 F, so subtracting it adds the term: m = 10 and F = 100
        // give 10 + 5 = 15. The test above keeps the logarithm finite.
        d[k] = m[k] + 2.5 * std::log10(flux[k]);
        // Errors must not be zero, since the weight would become infinite and spoil the mean.
        const double w = weighted ? 1 / (errors[k] * errors[k]) : 1.0;
        sw += w;
        swd += w * d[k];
    }
    r.zeroPoint = swd / sw;
    r.residuals.resize(n);
    double ss = 0, chi = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double res = d[k] - r.zeroPoint;
        r.residuals[k] = res;
        ss += res * res;
        chi += weighted ? res * res / (errors[k] * errors[k]) : res * res;
    }
    r.rms = std::sqrt(ss / static_cast<double>(n));
    r.chiSquared = chi;
    // The extra 1 is the zero point fitted above: 10 points and 2 model parameters leave 7 degrees
    // of freedom. With none left the reduced value is NaN.
    const double dof = static_cast<double>(n) - (freeParameters + 1);
    r.reducedChiSquared = dof > 0 ? chi / dof : std::nan("");
    r.valid = true;
    return r;
}

double MeasureValue(const MeasureResult& r, FitMeasure m) {
    if (!r.valid) return std::nan("");
    switch (m) {
        case FitMeasure::Rms: return r.rms;
        case FitMeasure::ChiSquared: return r.chiSquared;
        case FitMeasure::RelativeError: break;
    }
    return std::nan("");
}

MeasureResult MeasureFitWithPhaseOffset(std::span<const double> phases, std::span<const double> m,
                                        std::span<const double> errors,
                                        const std::function<std::vector<double>(std::span<const double>)>& modelAt,
                                        FitMeasure measure, double maxOffset, int tableSize, int freeParameters) {
    if (tableSize < 8 || phases.size() != m.size()) return {};
    std::vector<double> grid(static_cast<std::size_t>(tableSize));
    for (int k = 0; k < tableSize; ++k) grid[static_cast<std::size_t>(k)] = static_cast<double>(k) / tableSize;
    const std::vector<double> table = modelAt(grid);
    if (table.size() != grid.size()) return {};
    std::vector<double> shifted(phases.size());
    auto at = [&](double offset) {
        for (std::size_t i = 0; i < phases.size(); ++i) {
            double x = (phases[i] + offset) * tableSize;
            // Wraps the position into one cycle, also for negative phases: with 1000 entries, -100
            // becomes 900.
            x -= std::floor(x / tableSize) * tableSize;
            const double f = std::floor(x);
            // The remainder joins the last entry to the first, and also catches a tiny negative
            // position that rounding has lifted to exactly tableSize.
            const auto a = static_cast<std::size_t>(f) % grid.size(), b = (a + 1) % grid.size();
            shifted[i] = table[a] + (x - f) * (table[b] - table[a]);
        }
        // The offset is fitted too, so it costs one more degree of freedom.
        MeasureResult r = MeasureFit(m, errors, shifted, freeParameters + 1);
        r.phaseOffset = offset;
        return r;
    };
    auto value = [&](double offset) {
        const double v = MeasureValue(at(offset), measure);
        // NaN would make every comparison false; as infinity, an unusable offset simply loses.
        return std::isnan(v) ? HUGE_VAL : v;
    };
    // Scan on the table's own step, then golden section about the best step.
    const double step = 1.0 / tableSize;
    double best = 0, bestValue = value(0);
    // The small margin lets the scan reach +maxOffset although the summed steps round. Ties keep
    // the earlier offset, zero first of all.
    for (double o = -maxOffset; o <= maxOffset + 1e-12; o += step) {
        const double v = value(o);
        if (v < bestValue) {
            bestValue = v;
            best = o;
        }
    }
    constexpr double g = 0.6180339887498949;  // (sqrt 5 - 1) / 2
    double a = best - step, b = best + step;
    double c = b - g * (b - a), d = a + g * (b - a), fc = value(c), fd = value(d);
    // Each pass keeps 0.618 of the bracket and reuses one inner point, so it needs one new
    // evaluation. Forty passes shrink the width by about 4e-9.
    for (int it = 0; it < 40; ++it) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = value(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = value(d);
        }
    }
    const double refined = 0.5 * (a + b);
    // Golden section assumes a single dip; if it ends worse than the scan, the scanned offset is
    // returned.
    return value(refined) <= bestValue ? at(refined) : at(best);
}

// A difference of two independent values has twice the variance of one, hence the division by 2.
// For 1, 3, 1 the squares sum to 8 over 2 pairs, giving sqrt(2).
double PointToPointScatter(std::span<const double> v) {
    if (v.size() < 2) return 0;
    double ss = 0;
    for (std::size_t k = 1; k < v.size(); ++k) ss += (v[k] - v[k - 1]) * (v[k] - v[k - 1]);
    return std::sqrt(ss / static_cast<double>(v.size() - 1) / 2);
}

}  // namespace orv
