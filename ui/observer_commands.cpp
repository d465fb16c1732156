/*
 * Turns a parsed fold or fit request into files and a printed report. Both commands go through
 * PrepareObservedCurve, which reads the file, converts it to magnitudes, settles period and epoch,
 * folds and bins, and gathers its report lines on the way. Folding then writes the points as CSV;
 * fitting checks its options first, runs the model fit alone or over ranks, and writes a JSON
 * result with a curve CSV beside it. Files are written before the report goes to standard output,
 * while progress and file notices go to standard error. Failure returns false with the reason in
 * error.
 */
#include "ui/observer_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/constants.h"
#include "core/number_format.h"
#include "photometry/fit_ranks.h"
#include "photometry/light_curve_fit.h"
#include "photometry/observed_curve.h"
#include "photometry/period_search.h"
#include "platform/safe_file.h"

namespace orv {

bool PrepareObservedCurve(const std::string& path, const ObserverRequest& o, PreparedCurve& curve,
                          std::string& error) {
    // Clears what an earlier call left. After a failure the curve may still hold report lines, but
    // no points, since these are moved in at the very end.
    curve = PreparedCurve{};
    ColumnChoice choice;
    choice.time = o.timeColumn;
    choice.value = o.valueColumn;
    choice.error = o.errorColumn;
    choice.noError = o.noErrors;
    if (o.unit == "flux") choice.unit = BrightnessUnit::Flux;
    if (o.unit == "mag") choice.unit = BrightnessUnit::Magnitude;
    TimeSeries series;
    if (!ReadTimeSeriesFile(path, choice, series, error)) return false;
    curve.report = TimeSeriesSummary(series) + "\n";
    const TimeSeries m = InMagnitudes(series);
    if (m.size() == 0) {
        error = path + ": no observation has a positive flux";
        return false;
    }
    // The count in m includes what the reader had already skipped, so only the difference is
    // reported: 3 before and 5 after gives 2.
    if (m.skipped > series.skipped)
        curve.report += std::to_string(m.skipped - series.skipped) + " fluxes not positive, skipped\n";

    // Zero stands for no period and leads to the branch that takes the first column as phases. A
    // search replaces a typed period.
    double period = o.periodGiven ? o.periodDays : 0;
    if (o.findPeriod) {
        PeriodSearchOptions options;
        options.minPeriodDays = o.minPeriodDays;
        options.maxPeriodDays = o.maxPeriodDays;
        const PeriodSearchResult found = FindPeriod(m, options);
        if (!found.found) {
            error = path + ": no period found between " + formatGeneral(o.minPeriodDays) + " and " +
                    formatGeneral(o.maxPeriodDays) + " days (too few observations or one time only)";
            return false;
        }
        period = found.periodDays;
        curve.report += "Period search (phase dispersion minimisation), best minima:\n";
        curve.report += "  period (d)     theta\n";
        for (const PeriodPeak& p : found.peaks)
            curve.report += "  " + formatPattern(p.periodDays, "0.000000000") + "  " + formatPattern(p.theta, "0.0000") + "\n";
        curve.report += "Period: " + formatPattern(period, "0.000000000") + " d";
        // A found period of 0.8 d that was doubled is reported with the 0.4 d at which the
        // dispersion was lowest.
        if (found.doubled)
            curve.report += " (twice the best dispersion's " + formatPattern(period / 2, "0.000000000") +
                            " d: folded on that, the curve shows one minimum a cycle, and an eclipsing "
                            "binary has two an orbit)";
        curve.report += "\n";
    } else if (o.periodGiven) {
        curve.report += "Period: " + formatGeneral(period) + " d (given)\n";
    }

    std::vector<FoldedPoint> points;
    if (period > 0) {
        double epoch = o.epoch;
        // The epoch sets phase 0. Without a typed one or a clear minimum the fold would have no
        // defined zero, so the command stops.
        if (!o.epochGiven) {
            const EpochResult e = EpochOfPrimaryMinimum(m, period);
            if (!e.found) {
                error = path + ": no minimum clear enough to fix the epoch on; give --epoch T0";
                return false;
            }
            epoch = e.epoch;
            curve.report += "Epoch of primary minimum: " + formatPattern(epoch, "0.000000") + " (parabola fit)\n";
        } else {
            curve.report += "Epoch of primary minimum: " + formatGeneral(epoch) + " (given)\n";
        }
        // Set only when the data were folded; for a file of phases both stay 0.
        curve.periodDays = period;
        curve.epoch = epoch;
        points = Fold(m, period, epoch);
    } else {
        // A file of phases: the first column already is the phase.
        for (std::size_t k = 0; k < m.size(); ++k) {
            // Phases up to 2 cycles either side of 0 pass; a first column holding 2.5, or day
            // numbers in the thousands, is refused rather than taken as phases.
            if (std::abs(m.time[k]) > 2) {
                error = path + " holds times (" + m.timeColumn + " " + formatGeneral(m.time[k]) +
                        "), not phases: give --period P [--epoch T0] or --find-period";
                return false;
            }
            // An error of 0 marks a point without one; RunFitCommand tests for error > 0.
            points.push_back({m.time[k], m.value[k], m.hasErrors() ? m.error[k] : 0.0});
        }
    }
    if (o.bins > 0) {
        points = BinFolded(points, static_cast<int>(o.bins));
        curve.report += "Binned into " + std::to_string(points.size()) + " points (" + std::to_string(o.bins) +
                        " bins, empty ones left out)\n";
    }
    curve.points = std::move(points);
    return true;
}

namespace {

// The notice goes to standard error, so standard output holds the report alone and can be
// redirected.
bool write(const std::string& path, const std::string& text, std::string& error) {
    if (!writeFileSafely(path, text, error)) return false;
    std::fprintf(stderr, "orvande: wrote %s\n", path.c_str());
    return true;
}

}  // namespace

bool RunFoldCommand(const CommandRequest& r, std::string& error, bool& usage) {
    usage = false;
    PreparedCurve curve;
    if (!PrepareObservedCurve(r.observer.input, r.observer, curve, error)) return false;
    std::string report = curve.report;
    // Only a note: the file still gets all points.
    if (curve.points.size() > static_cast<std::size_t>(MaxObservedPoints))
        report += "Note: " + std::to_string(curve.points.size()) + " points, more than the " +
                  std::to_string(MaxObservedPoints) + " \"Load Light Curve...\" holds; --bins N makes fewer\n";
    if (!write(r.output, FoldedCurveCsv(curve.points), error)) return false;
    // Printed after the write, so a failed write leaves no report that looks like success.
    std::fputs(report.c_str(), stdout);
    return true;
}

std::string FitCurvePath(const std::string& resultPath) {
    // The last dot counts only when it lies after the last slash: out/fit.json gives out/fit.csv,
    // but run.1/result gives run.1/result.csv.
    const std::size_t slash = resultPath.find_last_of('/');
    const std::size_t dot = resultPath.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return resultPath.substr(0, dot) + ".csv";
    return resultPath + ".csv";
}

bool RunFitCommand(const CommandRequest& r, const BinaryModel& start, std::string& error, bool& usage,
                   const std::atomic<bool>* stop, MpiRanks* ranks) {
    // While the options are turned into a FitRequest, a failure is the command line's fault. From
    // reading the file on it is not, and usage goes back to true only if the assembled request
    // itself is refused.
    usage = true;
    const ObserverRequest& o = r.observer;
    FitRequest request;
    request.start = start;
    if (!o.passband.empty()) {
        const std::optional<Passband> band = passbandFromName(o.passband);
        if (!band) {
            error = "--passband: '" + o.passband + "' is not a band (Kepler, TESS, Johnson V, ...)";
            return false;
        }
        request.start.passband = *band;
    }
    if (o.resolution > 0) request.start.resolution = static_cast<int>(o.resolution);
    if (o.modelPhases > 0) request.modelPhases = static_cast<int>(o.modelPhases);
    if (o.noReflection) request.start.reflection = false;
    for (const std::string& name : o.free) {
        const std::optional<FitParameterId> id = FitParameterFromName(name);
        if (!id) {
            error = "--free: '" + name + "' is not a fit parameter (incl, q, r1, r2, fillout, t2, l3, phase, "
                    "albedo1, albedo2, beta1, beta2)";
            return false;
        }
        request.free.push_back(*id);
    }
    // Empty or unknown text falls through to the configuration of the start model as handed in.
    request.configuration = o.configuration == "contact"         ? PairConfiguration::Contact
                            : o.configuration == "semi-detached" ? PairConfiguration::SemiDetached
                            : o.configuration == "detached"      ? PairConfiguration::Detached
                                                                 : ConfigurationOf(start);
    if (request.configuration == PairConfiguration::Contact) request.start.contact = true;
    // Empty means RMS and chi2 means chi-squared; any other text gives the relative error.
    request.measure = o.measure == "chi2" ? FitMeasure::ChiSquared
                      : o.measure.empty() ? FitMeasure::Rms
                                          : FitMeasure::RelativeError;
    request.starts = static_cast<int>(o.starts);
    // Profile intervals unless asked otherwise: the curvature is quicker but
    // too small in curved valleys and near bounds.
    request.uncertainty = o.uncertainties == "curvature" ? FitUncertainty::Curvature : FitUncertainty::Profile;
    request.optimiser.seed = static_cast<unsigned long long>(o.seed);

    usage = false;
    PreparedCurve curve;
    if (!PrepareObservedCurve(r.observed, o, curve, error)) return false;
    ObservedLightCurve obs;
    // Errors are used for the whole curve or not at all: one point with error 0 leaves obs.error
    // empty, so it never falls out of step with phase and magnitude.
    const bool errors = std::all_of(curve.points.begin(), curve.points.end(),
                                    [](const FoldedPoint& p) { return p.error > 0; });
    for (const FoldedPoint& p : curve.points) {
        obs.phase.push_back(p.phase);
        obs.magnitude.push_back(p.value);
        if (errors) obs.error.push_back(p.error);
    }
    const std::string problem = FitRequestProblem(request, obs);
    if (!problem.empty()) {
        usage = true;
        error = problem;
        return false;
    }
    // The carriage return rewrites one line in place, which works on a terminal; in a log file the
    // updates would pile up.
    const bool terminal = ::isatty(2) == 1;
    const OptimiserProgress progress = [terminal](int evaluations, double best, std::span<const double>) {
        if (terminal) std::fprintf(stderr, "\rFit: %d models, best cost %-14.6g", evaluations, best);
    };
    if (!ranks || ranks->rank() == 0) {
        std::fprintf(stderr, "orvande: fitting %zu parameter(s) to %zu points from %d start(s)\n", request.free.size(),
                     obs.phase.size(), request.starts);
        std::fflush(stderr);
    }
    FitResult result;
    if (ranks) {
        std::optional<FitResult> merged = FitOverRanks(*ranks, request, obs, progress, error);
        if (!merged) return error.empty();  // a rank other than 0: its starts have gone to rank 0
        result = std::move(*merged);
    } else {
        result = FitLightCurve(request, obs, stop, progress);
    }
    if (terminal) std::fprintf(stderr, "\n");
    // The short circuit fixes the order: if the JSON fails, the curve file is not tried; if the
    // curve file fails, the JSON stays and no report is printed.
    if (!write(r.output, result.toJson(), error) || !write(FitCurvePath(r.output), FitCurveCsv(obs, result), error))
        return false;

    std::string out = curve.report;
    out += std::string("Configuration: ") + PairConfigurationName(result.configuration) + "\n";
    for (std::size_t i = 0; i < result.names.size(); ++i) {
        out += "  " + result.names[i] + " = " + formatGeneral(result.values[i]);
        // A sigma that is not finite prints as a question mark. Profile intervals have two sides,
        // for instance -0.01 +0.03 (to the bound), while curvature gives one symmetric value.
        if (!std::isfinite(result.sigmas[i]))
            out += " +- ?";
        else if (request.uncertainty == FitUncertainty::Profile)
            out += " -" + formatGeneral(result.sigmasBelow[i]) + (result.belowAtBound[i] ? " (to the bound)" : "") +
                   " +" + formatGeneral(result.sigmasAbove[i]) + (result.aboveAtBound[i] ? " (to the bound)" : "");
        else
            out += " +- " + formatGeneral(result.sigmas[i]);
        out += "\n";
    }
    out += "RMS of the residuals: " + formatPattern(result.fit.rms, "0.00000") + " mag";
    if (result.measure == FitMeasure::ChiSquared)
        out += ", chi-squared " + formatPattern(result.fit.chiSquared, "0.0") + ", reduced " +
               formatPattern(result.fit.reducedChiSquared, "0.000");
    out += "\n";
    // Printed only when both curves gave valid depths, since the line exists to compare them.
    if (result.observedDepths.valid && result.modelDepths.valid)
        out += "Depths of the minima (parabola over +-0.02 cycles, against the maxima at 0.25 and 0.75): observed " +
               formatPattern(result.observedDepths.primary, "0.000") + " / " +
               formatPattern(result.observedDepths.secondary, "0.000") + " mag, model " +
               formatPattern(result.modelDepths.primary, "0.000") + " / " +
               formatPattern(result.modelDepths.secondary, "0.000") + " mag\n";
    out += "Point-to-point scatter of the observations: " +
           formatPattern(PointToPointScatter(obs.magnitude), "0.00000") + " mag\n";
    out += std::to_string(result.evaluations) + " models in " + std::to_string(result.starts) + " start(s), " +
           result.stopReason + "\n";
    std::fputs(out.c_str(), stdout);
    return true;
}

}  // namespace orv
