/*
 * Fits a binary-star model to an observed light curve. Each trial vector of free parameters, in
 * the order of FitRequest::free, is turned into a BinaryModel by ModelAt, its flux is tabulated
 * over one cycle and interpolated at the shifted observed phases by ModelFluxAt, and the
 * chi-squared against the observed magnitudes becomes the cost. FitLightCurve runs the starts one
 * after another, merges their outcomes and hands the best to FinishFit, which measures it again,
 * adds uncertainties and minimum depths and fills the FitResult that toJson and FitCurveCsv write
 * out. FitLightCurve does not call FitRequestProblem, so a caller has to check the request first.
 */
#include "photometry/light_curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/number_format.h"

namespace orv {

const FitParameterSpec& FitParameterSpecOf(FitParameterId id) {
    for (const FitParameterSpec& s : FitParameterTable)
        if (s.id == id) return s;
    // An id without a row in the table gets the first row's name, bounds and scale, not an error,
    // so a new FitParameterId needs its own row.
    return FitParameterTable[0];
}

// The match is exact, including case. toJson also uses this lookup to get from a result's name
// back to its unit.
std::optional<FitParameterId> FitParameterFromName(const std::string& name) {
    for (const FitParameterSpec& s : FitParameterTable)
        if (name == s.name) return s.id;
    return std::nullopt;
}

const char* FitUncertaintyName(FitUncertainty u) {
    return u == FitUncertainty::Profile ? "profile" : "curvature";
}

std::optional<FitUncertainty> FitUncertaintyFromName(const std::string& name) {
    if (name == "curvature") return FitUncertainty::Curvature;
    if (name == "profile") return FitUncertainty::Profile;
    return std::nullopt;
}

const char* PairConfigurationName(PairConfiguration c) {
    switch (c) {
        case PairConfiguration::Detached: return "detached";
        case PairConfiguration::SemiDetached: return "semi-detached";
        case PairConfiguration::Contact: return "contact";
    }
    // Reached only by a value outside the enumerators; the switch returns for each named case.
    return "";
}

namespace {

// The polar radius at which the star's surface lies on the potential of the inner critical point,
// so that the star just fills its lobe.
double lobePolarRadius(double q, StarId star) {
    return polarRadiusOnPotential(q, star, innerCriticalPoint(q).Omega);
}

// The value a parameter has in the start model, before any clamping; FitParameters uses it as the
// start of the search and ModelAt for a fill-out factor that is not free.
double startValue(const FitRequest& r, FitParameterId id) {
    const BinaryModel& m = r.start;
    switch (id) {
        case FitParameterId::Inclination: return m.inclinationDeg;
        case FitParameterId::MassRatio: return m.q;
        case FitParameterId::PolarRadius1: return m.star1.polarRadius;
        case FitParameterId::PolarRadius2: return m.star2.polarRadius;
        case FitParameterId::FillOut: {
            // The fill-out factor follows from the mass ratio and star 1's polar radius alone;
            // star 2's radius plays no part. Where it is not a finite number, 0.2 stands in so
            // that the search has a usable start.
            const double F = fillOutFactor(m.q, polarPotential(m.q, StarId::Star1, m.star1.polarRadius));
            return std::isfinite(F) ? F : 0.2;
        }
        case FitParameterId::Temperature2: return m.star2.temperatureK;
        case FitParameterId::ThirdLight: return m.thirdLight;
        // The offset is not a field of BinaryModel, so there is nothing to read it from; ModelAt
        // returns it separately.
        case FitParameterId::PhaseOffset: return 0;
        // An albedo or beta left unset in the start model starts from the automatic value for that
        // star's temperature.
        case FitParameterId::Albedo1: return m.star1.albedo.value_or(automaticAlbedo(m.star1.temperatureK));
        case FitParameterId::Albedo2: return m.star2.albedo.value_or(automaticAlbedo(m.star2.temperatureK));
        case FitParameterId::Beta1: return m.star1.beta.value_or(automaticBeta(m.star1.temperatureK));
        case FitParameterId::Beta2: return m.star2.beta.value_or(automaticBeta(m.star2.temperatureK));
    }
    return 0;
}

// Periodic cubic (Catmull-Rom) interpolation in a table of values at k / n.
double interpolate(const std::vector<double>& table, double phase) {
    const auto n = static_cast<long>(table.size());
    double x = phase * static_cast<double>(n);
    // Brings x into one cycle for a phase of either sign: with n = 16, phase -0.25 gives x = -4,
    // the floor of -4 / 16 is -1, and x becomes 12.
    x -= std::floor(x / static_cast<double>(n)) * static_cast<double>(n);
    const auto i = static_cast<long>(std::floor(x));
    const double t = x - static_cast<double>(i);
    // The remainder is taken twice because % keeps the sign of a negative k: for n = 16, k = -1
    // gives -1, then 15. The neighbours on either side of the cycle's seam are found this way.
    auto at = [&](long k) { return table[static_cast<std::size_t>(((k % n) + n) % n)]; };
    const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the table's own values.
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

}  // namespace

// The contact flag is tested first and wins over the radii. Only star 2 is compared with its lobe,
// from 99.5 % of the lobe's polar radius up: for a lobe radius of 0.300 the limit is 0.2985. A
// pair whose star 1 fills its lobe is still reported as detached.
PairConfiguration ConfigurationOf(const BinaryModel& m) {
    if (m.contact) return PairConfiguration::Contact;
    if (m.twoStars && m.tidal && m.star2.polarRadius >= 0.995 * lobePolarRadius(m.q, StarId::Star2))
        return PairConfiguration::SemiDetached;
    return PairConfiguration::Detached;
}

// Starts from a copy of the start model, so whatever is not free keeps its start value, then
// overwrites the free parameters and last derives the radii that the configuration dictates.
BinaryModel ModelAt(const FitRequest& r, std::span<const double> x, double& phaseOffset) {
    BinaryModel m = r.start;
    phaseOffset = 0;
    // Taken from the start model's own mass ratio, so a contact fit that does not free the
    // fill-out keeps this factor while q varies, and the radii follow q.
    double fillOut = startValue(r, FitParameterId::FillOut);
    for (std::size_t i = 0; i < r.free.size() && i < x.size(); ++i) {
        const double v = x[i];
        switch (r.free[i]) {
            case FitParameterId::Inclination: m.inclinationDeg = v; break;
            case FitParameterId::MassRatio: m.q = v; break;
            case FitParameterId::PolarRadius1: m.star1.polarRadius = v; break;
            case FitParameterId::PolarRadius2: m.star2.polarRadius = v; break;
            case FitParameterId::FillOut: fillOut = v; break;
            case FitParameterId::Temperature2: m.star2.temperatureK = v; break;
            case FitParameterId::ThirdLight: m.thirdLight = v; break;
            case FitParameterId::PhaseOffset: phaseOffset = v; break;
            // Fitting an albedo also switches the model's reflection on, even if the start model
            // had it off.
            case FitParameterId::Albedo1: m.star1.albedo = v, m.reflection = true; break;
            case FitParameterId::Albedo2: m.star2.albedo = v, m.reflection = true; break;
            case FitParameterId::Beta1: m.star1.beta = v; break;
            case FitParameterId::Beta2: m.star2.beta = v; break;
        }
    }
    // This has to come after the loop: the lobe and the potential depend on the final q, which may
    // stand anywhere in the free list. Radii set in the loop are overwritten here where the
    // configuration fixes them.
    if (r.configuration == PairConfiguration::SemiDetached) {
        m.star2.polarRadius = lobePolarRadius(m.q, StarId::Star2);
    } else if (r.configuration == PairConfiguration::Contact) {
        // Both radii come from one potential, so the two stars share a common surface whatever q
        // and fill-out the optimiser tries.
        const double Omega = potentialOfFillOut(m.q, fillOut);
        m.contact = true;
        m.star1.polarRadius = polarRadiusOnPotential(m.q, StarId::Star1, Omega);
        m.star2.polarRadius = polarRadiusOnPotential(m.q, StarId::Star2, Omega);
    }
    return m;
}

std::vector<BoundedParameter> FitParameters(const FitRequest& r) {
    std::vector<BoundedParameter> out;
    for (FitParameterId id : r.free) {
        const FitParameterSpec& s = FitParameterSpecOf(id);
        // A start value outside the table's bounds is moved onto the nearer bound, so the search
        // begins inside them.
        out.push_back({s.name, std::clamp(startValue(r, id), s.lower, s.upper), s.lower, s.upper, s.scale, s.spread});
    }
    return out;
}

// Computes the flux at n evenly spaced phases and interpolates, so the cost of a trial depends on
// modelPhases and not on the number of observations. The surface is built once and shared by the
// threads.
std::vector<double> ModelFluxAt(const BinaryModel& model, std::span<const double> phases, int modelPhases,
                                int threads) {
    const int n = std::max(16, modelPhases);
    const bool symmetric = !model.spot.active;
    // Without a spot half the cycle is enough: for n = 16 the phases 0 to 8 are computed and 9 to
    // 15 are copied from 7 down to 1.
    const int computed = symmetric ? n / 2 + 1 : n;
    const PreciseSurface surface = buildSurface(model);
    std::vector<double> table(static_cast<std::size_t>(n));
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, computed);
    // The threads take interleaved phases: with 3 threads and 9 phases, the first does 0, 3, 6,
    // the second 1, 4, 7 and the third 2, 5, 8. No two write the same element, so the table needs
    // no lock. The stride is read by reference, so threads must not change once the pool runs.
    auto work = [&](int first) {
        for (int k = first; k < computed; k += threads)
            table[static_cast<std::size_t>(k)] = fluxAt(surface, static_cast<double>(k) / n);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    // The calling thread does the first share itself, and the joins must come before the mirroring
    // and interpolation, which read what the others wrote.
    work(0);
    for (std::thread& th : pool) th.join();
    if (symmetric)  // F(-phase) = F(phase) without a spot
        for (int k = computed; k < n; ++k) table[static_cast<std::size_t>(k)] = table[static_cast<std::size_t>(n - k)];
    std::vector<double> out;
    out.reserve(phases.size());
    for (double p : phases) out.push_back(interpolate(table, p));
    return out;
}

namespace {

MeasureResult measureAt(const FitRequest& r, const ObservedLightCurve& obs, std::span<const double> x,
                        double* phaseOffsetOut = nullptr, BinaryModel* modelOut = nullptr) {
    double offset = 0;
    const BinaryModel m = ModelAt(r, x, offset);
    std::vector<double> phases(obs.phase);
    // The offset is added to a copy of the observed phases, so a positive offset reads the model
    // later in its cycle; the observations stay as they are.
    for (double& p : phases) p += offset;
    const std::vector<double> f = ModelFluxAt(m, phases, r.modelPhases, r.threads);
    if (phaseOffsetOut) *phaseOffsetOut = offset;
    if (modelOut) *modelOut = m;
    const bool weighted = r.measure == FitMeasure::ChiSquared;
    // For rms the errors are passed as an empty span, even if the curve has some.
    return MeasureFit(obs.magnitude, weighted ? std::span<const double>(obs.error) : std::span<const double>(), f,
                      static_cast<int>(r.free.size()));
}

}  // namespace

double FitCost(const FitRequest& r, const ObservedLightCurve& obs, std::span<const double> x) {
    const MeasureResult m = measureAt(r, obs, x);
    // A trial that cannot be measured costs infinity, so it compares worse than any that can.
    return m.valid ? m.chiSquared : HUGE_VAL;
}

// Returns the first problem found as a message, or an empty string when the request can be fitted.
std::string FitRequestProblem(const FitRequest& r, const ObservedLightCurve& obs) {
    if (r.measure != FitMeasure::Rms && r.measure != FitMeasure::ChiSquared)
        return "the fit minimises rms or chi2, not the relative error";
    if (r.measure == FitMeasure::ChiSquared && obs.error.size() != obs.magnitude.size())
        return "chi2 needs errors, and the observed curve has none (use --measure rms)";
    if (r.free.empty()) return "no free parameter given";
    // A parameter given twice would have its first value overwritten by the second in ModelAt,
    // leaving one dimension of the search without effect.
    for (std::size_t i = 0; i < r.free.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (r.free[i] == r.free[j]) return std::string(FitParameterSpecOf(r.free[i]).name) + " is given twice";
    for (FitParameterId id : r.free) {
        const std::string name = FitParameterSpecOf(id).name;
        const bool radius = id == FitParameterId::PolarRadius1 || id == FitParameterId::PolarRadius2;
        if (r.configuration == PairConfiguration::Contact && radius)
            return name + " is set by the fill-out factor of a contact pair (free fillout instead)";
        if (r.configuration == PairConfiguration::SemiDetached && id == FitParameterId::PolarRadius2)
            return "r2 of a semi-detached pair is kept on its lobe";
        if (r.configuration != PairConfiguration::Contact && id == FitParameterId::FillOut)
            return "fillout applies to a contact pair only";
    }
    // Leaves at least one degree of freedom after the free parameters and one more: 4 free
    // parameters need 6 points, and 6 - 4 - 1 = 1.
    if (obs.magnitude.size() < r.free.size() + 2) return "too few observations for the free parameters";
    return {};
}

StartOutcome RunFitStart(const FitRequest& r, const ObservedLightCurve& obs, int k, const std::atomic<bool>* stop,
                         const OptimiserProgress& progress) {
    const std::vector<BoundedParameter> params = FitParameters(r);
    const CostFunction cost = [&](std::span<const double> x) { return FitCost(r, obs, x); };
    // Another pass only for a gain above a tenth of the reduced chi-squared
    // (a tenth of a sigma-squared): the model's chi^2 carries noise of a few
    // tenths, which later passes would otherwise chase (three to five more
    // passes for a few hundredths each, in a 4-parameter fit of 800 points).
    OptimiserOptions options = r.optimiser;
    const int dof = static_cast<int>(obs.magnitude.size()) - static_cast<int>(r.free.size()) - 1;
    // For 800 points and 4 parameters dof is 795 and the threshold about 0.000126. A larger value
    // in the request is kept, and the inner max prevents a division by zero or a negative
    // threshold.
    options.passImprovement = std::max(options.passImprovement, 0.1 / std::max(1, dof));
    return RunStart(params, cost, k, options, stop, progress);
}

FitResult FinishFit(const FitRequest& r, const ObservedLightCurve& obs, const StartOutcome& best, int evaluations,
                    int starts, bool uncertainties, const std::atomic<bool>* stop,
                    std::span<const StartOutcome> outcomes) {
    FitResult out;
    const std::vector<BoundedParameter> params = FitParameters(r);
    for (const BoundedParameter& p : params) out.names.push_back(p.name);
    out.values = best.x;
    out.measure = r.measure;
    out.configuration = r.configuration;
    // The caller's count from the starts; the evaluations made below for the final measure and the
    // uncertainties are not added to it.
    out.evaluations = evaluations;
    out.starts = starts;
    out.bestStart = best.start;
    out.stopReason = best.stopReason;
    out.fit = measureAt(r, obs, best.x, &out.phaseOffset, &out.model);
    // A residual is observed less model, so the model is recovered on the observed magnitude
    // scale: 10.50 observed with a residual of 0.02 gives 10.48.
    for (std::size_t k = 0; k < obs.magnitude.size() && k < out.fit.residuals.size(); ++k)
        out.modelMagnitudes.push_back(obs.magnitude[k] - out.fit.residuals[k]);
    // Both curves measured the same way at the same (observed) phases; the
    // parabola's vertex may lie off phase 0 or 0.5, as with a phase offset.
    out.observedDepths = MeasureMinimumDepths(obs.phase, obs.magnitude);
    if (out.modelMagnitudes.size() == obs.phase.size()) out.modelDepths = MeasureMinimumDepths(obs.phase, out.modelMagnitudes);
    const CostFunction cost = [&](std::span<const double> x) { return FitCost(r, obs, x); };
    // One more than the free list, as in the degrees of freedom in RunFitStart; the two must stay
    // in step.
    const int nPoints = static_cast<int>(obs.magnitude.size()), nFree = static_cast<int>(r.free.size()) + 1;
    // The curvature estimate is made for either method, because the profile method takes it as an
    // input.
    Uncertainties u = uncertainties ? CurvatureUncertainties(params, cost, best.x, nPoints, nFree) : Uncertainties{};
    if (uncertainties && r.uncertainty == FitUncertainty::Profile) {
        u = ProfileUncertainties(params, cost, best.x, nPoints, nFree, u, 60, stop, outcomes);
        out.uncertaintyMethod = "profile likelihood: half the interval where chi-squared, the others "
                                "re-minimised, rises by 4 x the reduced chi-squared";
        // A stop during the profile discards its intervals, and the curvature ones it replaced, so
        // that no partly finished uncertainties are reported.
        if (stop && stop->load()) {
            uncertainties = false;
            u = Uncertainties{};
            out.stopReason = "stopped";
        }
    }
    if (!uncertainties) out.uncertaintyMethod = "not computed: the fit was stopped";
    out.uncertaintiesValid = u.valid;
    // The vectors keep one entry per parameter even without valid uncertainties; toJson writes the
    // NaN entries as null.
    const std::vector<double> none(best.x.size(), std::nan(""));
    out.sigmas = u.valid ? u.sigma : none;
    out.sigmasBelow = u.valid ? u.below : none;
    out.sigmasAbove = u.valid ? u.above : none;
    out.belowAtBound = u.valid ? u.belowAtBound : std::vector<bool>(best.x.size(), false);
    out.aboveAtBound = u.valid ? u.aboveAtBound : std::vector<bool>(best.x.size(), false);
    out.correlation = u.correlation;
    return out;
}

FitResult FitLightCurve(const FitRequest& r, const ObservedLightCurve& obs, const std::atomic<bool>* stop,
                        const OptimiserProgress& progress) {
    std::vector<StartOutcome> outcomes;
    int evaluations = 0;
    const int starts = std::max(1, r.starts);
    for (int k = 0; k < starts; ++k) {
        // The first start runs even if a stop is already requested, so MergeStarts has at least
        // one outcome to choose from.
        if (stop && stop->load() && !outcomes.empty()) break;
        outcomes.push_back(RunFitStart(r, obs, k, stop, progress));
        evaluations += outcomes.back().evaluations;
    }
    const StartOutcome best = MergeStarts(outcomes);
    const bool stopped = stop && stop->load();
    FitResult result = FinishFit(r, obs, best, evaluations, static_cast<int>(outcomes.size()), !stopped, stop, outcomes);
    // The flag is read again because a stop can arrive while FinishFit works on the uncertainties,
    // after the first reading.
    if (stopped || (stop && stop->load())) result.stopReason = "stopped";
    return result;
}

namespace {

// JSON has no NaN or infinity, so such values are written as null.
std::string jsonNumber(double v) { return std::isfinite(v) ? formatGeneral(v) : std::string("null"); }
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Builds the text by hand in a fixed order of keys. values must be as long as names; the sigma and
// bound vectors may be shorter, and then give null or no flag.
std::string FitResult::toJson() const {
    std::string j = "{\n";
    j += "  \"configuration\": " + jsonString(PairConfigurationName(configuration)) + ",\n";
    j += "  \"parameters\": [\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<FitParameterId> id = FitParameterFromName(names[i]);
        j += "    {\"name\": " + jsonString(names[i]) + ", \"unit\": " +
             jsonString(id ? FitParameterSpecOf(*id).unit : "") + ", \"value\": " + jsonNumber(values[i]) +
             ", \"sigma\": " + jsonNumber(i < sigmas.size() ? sigmas[i] : std::nan("")) +
             ", \"sigma_below\": " + jsonNumber(i < sigmasBelow.size() ? sigmasBelow[i] : std::nan("")) +
             ", \"sigma_above\": " + jsonNumber(i < sigmasAbove.size() ? sigmasAbove[i] : std::nan("")) +
             (i < belowAtBound.size() && belowAtBound[i] ? ", \"below_reaches_bound\": true" : "") +
             (i < aboveAtBound.size() && aboveAtBound[i] ? ", \"above_reaches_bound\": true" : "") + "}" +
             (i + 1 < names.size() ? "," : "") + "\n";
    }
    j += "  ],\n  \"correlation\": [";
    for (std::size_t i = 0; i < correlation.size(); ++i) {
        j += i ? ", [" : "[";
        for (std::size_t k = 0; k < correlation[i].size(); ++k) j += (k ? ", " : "") + jsonNumber(correlation[i][k]);
        j += "]";
    }
    j += "],\n";
    // The stored method text is also used for a stopped fit, whose uncertainties are missing for a
    // reason other than the curvature matrix.
    j += "  \"uncertainties\": " +
         jsonString(uncertaintiesValid || stopReason == "stopped"
                        ? uncertaintyMethod
                        : "not available: the curvature matrix is not positive definite") +
         ",\n";
    j += "  \"measure\": " + jsonString(FitMeasureName(measure)) + ",\n";
    j += "  \"rms_mag\": " + jsonNumber(fit.rms) + ",\n";
    j += "  \"chi2\": " + jsonNumber(fit.chiSquared) + ",\n";
    j += "  \"reduced_chi2\": " + jsonNumber(fit.reducedChiSquared) + ",\n";
    j += "  \"zero_point_mag\": " + jsonNumber(fit.zeroPoint) + ",\n";
    j += "  \"points\": " + std::to_string(fit.residuals.size()) + ",\n";
    auto depths = [](const MinimumDepths& d) {
        return d.valid ? "[" + jsonNumber(d.primary) + ", " + jsonNumber(d.secondary) + "]" : std::string("null");
    };
    j += "  \"depths_mag\": {\"observed\": " + depths(observedDepths) + ", \"model\": " + depths(modelDepths) +
         ", \"definition\": \"primary, secondary: vertex of the least-squares parabola over +-0.02 cycles of "
         "phase 0 and 0.5, less the mean level over +-0.02 of phases 0.25 and 0.75\"},\n";
    j += "  \"model\": {\"q\": " + jsonNumber(model.q) + ", \"incl\": " + jsonNumber(model.inclinationDeg) +
         ", \"r1\": " + jsonNumber(model.star1.polarRadius) + ", \"r2\": " + jsonNumber(model.star2.polarRadius) +
         ", \"t1\": " + jsonNumber(model.star1.temperatureK) + ", \"t2\": " + jsonNumber(model.star2.temperatureK) +
         ", \"l3\": " + jsonNumber(model.thirdLight) + ", \"phase_offset\": " + jsonNumber(phaseOffset) +
         ", \"contact\": " + (model.contact ? "true" : "false") + "},\n";
    j += "  \"evaluations\": " + std::to_string(evaluations) + ",\n";
    j += "  \"starts\": " + std::to_string(starts) + ",\n";
    j += "  \"best_start\": " + std::to_string(bestStart) + ",\n";
    j += "  \"stop_reason\": " + jsonString(stopReason) + "\n}\n";
    return j;
}

std::string FitCurveCsv(const ObservedLightCurve& obs, const FitResult& r) {
    std::string out = "phase,observed,model,residual\n";
    // Stops at the shorter of the two curves, so a fit without model magnitudes gives the header
    // alone. FinishFit makes no more model magnitudes than residuals, which keeps the residual's
    // index in range. The phases are the observed ones, without the fitted offset.
    for (std::size_t k = 0; k < obs.phase.size() && k < r.modelMagnitudes.size(); ++k)
        out += formatGeneral(obs.phase[k]) + "," + formatGeneral(obs.magnitude[k]) + "," +
               formatGeneral(r.modelMagnitudes[k]) + "," + formatGeneral(r.fit.residuals[k]) + "\n";
    return out;
}

}  // namespace orv
