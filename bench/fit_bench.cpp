// The observer's path: the period search and the fit of the precise model.
//
// BM_PeriodSearch: 300 observations over 0.1 to 10 days (the shipped Catalina
// time series). BM_FitFourParameters: incl, q, r1, t2 of a semi-detached Roche
// pair (star 2 on its lobe) fitted to an 800-point synthetic curve with 1 %
// noise, from a start away from the truth, one start, the model on all cores.
// BM_RecoveryStudy: for a detached, a semi-detached and a contact system, 30
// noise draws of 1 % each (200 points), each fitted from four starts (the
// first three scale units above the truth in every parameter) with
// profile-likelihood uncertainties; the counters give the fraction of draws in
// which every fitted parameter lies within 2 stated sigma of the truth (joint),
// and the fraction per parameter, for the profile and for the curvature errors
// at the same minimum. For four independent parameters with honest Gaussian
// errors the joint fraction is about 0.954^4 = 0.83.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <random>
#include <string>

#include "photometry/light_curve_fit.h"
#include "photometry/period_search.h"

namespace orv {
namespace {

void BM_PeriodSearch(benchmark::State& state) {
    TimeSeries s;
    std::string error;
    if (!ReadTimeSeriesFile(std::string(ORVANDE_SOURCE_DIR) + "/samples/CSS_J011848.8+132108_times.csv", {}, s,
                            error))
        state.SkipWithError(error.c_str());
    double period = 0;
    for (auto _ : state) {
        const PeriodSearchResult r = FindPeriod(s);
        period = r.periodDays;
        benchmark::DoNotOptimize(r.theta.data());
    }
    state.counters["period_d"] = period;
    state.counters["points"] = static_cast<double>(s.size());
}
BENCHMARK(BM_PeriodSearch)->Unit(benchmark::kMillisecond);

ObservedLightCurve synthetic(const BinaryModel& truth, int n, unsigned long long seed) {
    ObservedLightCurve obs;
    for (int k = 0; k < n; ++k) obs.phase.push_back((k + 0.5) / n);
    const std::vector<double> f = flux(truth, obs.phase);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0, 0.01);
    for (double v : f) {
        obs.magnitude.push_back(-2.5 * std::log10(v * (1 + noise(rng))));
        obs.error.push_back(2.5 / std::log(10.0) * 0.01);
    }
    return obs;
}

struct Study {
    const char* name;
    BinaryModel truth;
    PairConfiguration configuration;
    std::vector<FitParameterId> free;
    std::vector<double> want, start;
};

BinaryModel semiDetached() {
    BinaryModel m;
    m.q = 0.3;
    m.inclinationDeg = 84;
    m.star1.polarRadius = 0.3;
    m.star1.temperatureK = 9000;
    m.star2.temperatureK = 4800;
    m.star2.polarRadius = polarRadiusOnPotential(0.3, StarId::Star2, innerCriticalPoint(0.3).Omega);
    m.passband = Passband::Kepler;
    return m;
}

void BM_FitFourParameters(benchmark::State& state) {
    const BinaryModel truth = semiDetached();
    const ObservedLightCurve obs = synthetic(truth, 800, 1);
    FitRequest r;
    r.start = truth;
    r.start.q = 0.36;
    r.start.inclinationDeg = 81;
    r.start.star1.polarRadius = 0.28;
    r.start.star2.temperatureK = 5200;
    r.configuration = PairConfiguration::SemiDetached;
    r.free = {FitParameterId::Inclination, FitParameterId::MassRatio, FitParameterId::PolarRadius1,
              FitParameterId::Temperature2};
    r.measure = FitMeasure::ChiSquared;
    FitResult result;
    for (auto _ : state) result = FitLightCurve(r, obs);
    state.counters["evaluations"] = result.evaluations;
    state.counters["reduced_chi2"] = result.fit.reducedChiSquared;
    state.counters["incl"] = result.values[0];
    state.counters["q"] = result.values[1];
}
BENCHMARK(BM_FitFourParameters)->Unit(benchmark::kSecond)->Iterations(1);

Study study(int which) {
    Study s;
    if (which == 0) {
        s.name = "detached";
        s.truth.tidal = true;
        s.truth.q = 0.8;
        s.truth.inclinationDeg = 87;
        s.truth.star1.polarRadius = 0.2;
        s.truth.star2.polarRadius = 0.15;
        s.truth.star1.temperatureK = 6500;
        s.truth.star2.temperatureK = 5200;
        s.configuration = PairConfiguration::Detached;
        s.free = {FitParameterId::Inclination, FitParameterId::PolarRadius1, FitParameterId::PolarRadius2,
                  FitParameterId::Temperature2};
        s.want = {87, 0.2, 0.15, 5200};
    } else if (which == 1) {
        s.name = "semi-detached";
        s.truth = semiDetached();
        s.configuration = PairConfiguration::SemiDetached;
        s.free = {FitParameterId::Inclination, FitParameterId::MassRatio, FitParameterId::PolarRadius1,
                  FitParameterId::Temperature2};
        s.want = {84, 0.3, 0.3, 4800};
    } else {
        s.name = "contact";
        s.truth.q = 0.4;
        s.truth.inclinationDeg = 80;
        s.truth.contact = true;
        s.truth.star1.temperatureK = 5800;
        s.truth.star2.temperatureK = 5600;
        const double Omega = potentialOfFillOut(0.4, 0.3);
        s.truth.star1.polarRadius = polarRadiusOnPotential(0.4, StarId::Star1, Omega);
        s.truth.star2.polarRadius = polarRadiusOnPotential(0.4, StarId::Star2, Omega);
        s.configuration = PairConfiguration::Contact;
        s.free = {FitParameterId::Inclination, FitParameterId::MassRatio, FitParameterId::FillOut,
                  FitParameterId::Temperature2};
        s.want = {80, 0.4, 0.3, 5600};
    }
    s.truth.resolution = 1;
    return s;
}

// A parameter within 2 stated sigma of the truth: for two-sided intervals the
// half width on the truth's side.
bool within2Sigma(double value, double truth, double below, double above) {
    return truth <= value ? value - truth <= 2 * below : truth - value <= 2 * above;
}

void BM_RecoveryStudy(benchmark::State& state) {
    const Study s = study(static_cast<int>(state.range(0)));
    const int draws = 30;
    // The draws run on five threads, each model on one (a shared machine).
    const int threads = 5;
    const std::size_t n = s.free.size();
    struct Draw {
        bool profileValid = false, curvatureValid = false;
        std::vector<bool> profileOk, curvatureOk;
        int evaluations = 0;
    };
    std::vector<Draw> out(draws);
    for (auto _ : state) {
        std::atomic<int> next{0};
        auto work = [&] {
            for (int d; (d = next.fetch_add(1)) < draws;) {
                const ObservedLightCurve obs = synthetic(s.truth, 200, 1000 + static_cast<unsigned long long>(d));
                FitRequest r;
                r.start = s.truth;
                r.configuration = s.configuration;
                r.free = s.free;
                // Started three scale units above the truth in every parameter.
                std::vector<double> x0 = s.want;
                for (std::size_t i = 0; i < x0.size(); ++i) x0[i] += 3 * FitParameterSpecOf(s.free[i]).scale;
                double offset = 0;
                r.start = ModelAt(r, x0, offset);
                r.measure = FitMeasure::ChiSquared;
                r.modelPhases = 200;
                r.starts = 4;
                r.threads = 1;
                r.uncertainty = FitUncertainty::Profile;
                const FitResult f = FitLightCurve(r, obs);
                // The curvature errors at the same minimum, for comparison.
                const CostFunction cost = [&](std::span<const double> x) { return FitCost(r, obs, x); };
                const Uncertainties c = CurvatureUncertainties(FitParameters(r), cost, f.values, 200,
                                                               static_cast<int>(n) + 1);
                Draw& w = out[static_cast<std::size_t>(d)];
                w.profileValid = f.uncertaintiesValid;
                w.curvatureValid = c.valid;
                w.evaluations = f.evaluations;
                for (std::size_t i = 0; i < n; ++i) {
                    w.profileOk.push_back(f.uncertaintiesValid && within2Sigma(f.values[i], s.want[i],
                                                                               f.sigmasBelow[i], f.sigmasAbove[i]));
                    w.curvatureOk.push_back(c.valid && within2Sigma(f.values[i], s.want[i], c.sigma[i], c.sigma[i]));
                }
                std::fprintf(stderr, "%s draw %d:", s.name, d);
                for (std::size_t i = 0; i < n; ++i)
                    std::fprintf(stderr, " %s %.5g -%.3g +%.3g (curv %.3g)", FitParameterSpecOf(s.free[i]).name,
                                 f.values[i], f.sigmasBelow[i], f.sigmasAbove[i], c.valid ? c.sigma[i] : NAN);
                std::fprintf(stderr, " chi2 %.2f\n", f.fit.chiSquared);
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
    auto fraction = [&](auto&& ok) {
        int k = 0;
        for (const Draw& w : out) k += ok(w) ? 1 : 0;
        return static_cast<double>(k) / draws;
    };
    auto all = [](const std::vector<bool>& v) { return !v.empty() && std::all_of(v.begin(), v.end(), [](bool b) { return b; }); };
    state.SetLabel(s.name);
    state.counters["all_within_2sigma"] = fraction([&](const Draw& w) { return all(w.profileOk); });
    state.counters["all_within_2sigma_curvature"] = fraction([&](const Draw& w) { return all(w.curvatureOk); });
    double evaluations = 0;
    for (const Draw& w : out) evaluations += w.evaluations;
    state.counters["models_per_fit"] = evaluations / draws;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = FitParameterSpecOf(s.free[i]).name;
        state.counters[name + "_within_2sigma"] = fraction([&](const Draw& w) { return w.profileOk[i]; });
        state.counters[name + "_within_2sigma_curvature"] = fraction([&](const Draw& w) { return w.curvatureOk[i]; });
    }
}
BENCHMARK(BM_RecoveryStudy)->DenseRange(0, 2)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orv
