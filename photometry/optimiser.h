#pragma once
// Bound-constrained minimisation of a cost function of a parameter vector, with
// several independent starts, by NLopt's BOBYQA (Powell's quadratic-model
// trust-region method; derivative-free).
//
// The optimiser sees only the cost and the table of parameters: each with its
// start, bounds and scale (a typical change). It works in the scaled
// coordinates u = x / scale, so that one unit is a sensible step in every
// direction.
//
// Starts: start 0 begins at the table's starting point; start k >= 1 at a
// point of a coarse grid, each coordinate one of start - spread, start,
// start + spread (clamped to the bounds), or for a parameter without a spread
// one of the levels 1/6, 1/2, 5/6 of its range, drawn by a generator seeded
// with (seed, k). A
// start's result depends only on k and the inputs, so starts may run in any
// order, on any thread or process, and be merged by MergeStarts.
//
// Each start runs BOBYQA in passes from its best point until a pass improves
// the cost by less than options.passImprovement of it (default a millionth):
// with the small numerical noise of a model in the cost, the trust region can
// shrink onto a point short of the minimum.
//
// Uncertainties from the curvature of chi-squared at the minimum: with H the
// Hessian of chi^2 in the parameters (central differences over steps that
// raise chi^2 by about the reduced chi-squared, about one sigma),
//   C = 2 H^-1 x chi^2_min / (n - p)
// (the last factor, the reduced chi-squared, scales the errors to the scatter
// actually found, as for unknown or misjudged observational errors);
// sigma_i = sqrt C_ii, correlations C_ij / (sigma_i sigma_j).
//
// Profile-likelihood intervals, for surfaces that are not quadratic over a
// sigma (a parameter near a bound, a curved or degenerate valley, a cost with
// numerical noise): the profile of parameter i is
//   P_i(v) = min over the others of chi^2 with x_i = v,
// and its two-sigma interval the values where P_i rises by
//   delta = 4 x chi^2_min / (n - p)
// above the minimum (4 = 2^2, scaled by the reduced chi-squared as above);
// sigma below and above are half the distances to the ends. A rise of four
// sigma-squared rather than one keeps the crossing well above the noise of a
// model's chi^2 (a few tenths). Where the profile does not rise that far
// before a bound, the interval ends at the bound.
#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orv {

struct BoundedParameter {
    std::string name;
    double start = 0;
    double lower = 0, upper = 1;
    double scale = 1;  // a typical change: the optimiser's unit and first step
    double spread = 0; // half width of the coarse grid of starts about `start`; 0: the whole bounds
};

using CostFunction = std::function<double(std::span<const double>)>;

struct OptimiserOptions {
    int maxEvaluations = 2000;    // per start
    double xTolerance = 1e-6;     // in scaled units
    double costTolerance = 1e-10; // relative
    // Another BOBYQA pass runs only when the last improved the cost by more
    // than this share of it (a cost with numerical noise would otherwise gain
    // a little by chance in every pass).
    double passImprovement = 1e-6;
    unsigned long long seed = 1;
};

// Called with the evaluations so far, the best cost and its parameters; every
// `progressEvery` evaluations and at a new best.
using OptimiserProgress = std::function<void(int evaluations, double bestCost, std::span<const double> best)>;

struct StartOutcome {
    int start = 0;
    std::vector<double> x;  // the best point found
    double cost = 0;
    int evaluations = 0;
    std::string stopReason;  // "converged", "evaluation limit", "stopped", "failed: ..."
};

// The point start k begins at (see above).
std::vector<double> StartPoint(std::span<const BoundedParameter> params, int k, unsigned long long seed);

// One start. `stop` (may be null) ends it at the next evaluation, keeping the
// best point so far.
StartOutcome RunStart(std::span<const BoundedParameter> params, const CostFunction& cost, int k,
                      const OptimiserOptions& options, const std::atomic<bool>* stop = nullptr,
                      const OptimiserProgress& progress = {});

// The best of several starts: the lowest cost, the lowest k among equals.
StartOutcome MergeStarts(std::span<const StartOutcome> outcomes);

// Starts 0..count-1 run on up to `threads` threads (0: all cores); the cost
// function must then be safe to call from several threads at once.
std::vector<StartOutcome> RunStarts(std::span<const BoundedParameter> params, const CostFunction& cost, int count,
                                    const OptimiserOptions& options, int threads = 0,
                                    const std::atomic<bool>* stop = nullptr, const OptimiserProgress& progress = {});

struct Uncertainties {
    std::vector<double> sigma;
    // Half widths below and above the value: equal to sigma for the curvature;
    // from the profile's two ends for ProfileUncertainties (sigma is then
    // their mean).
    std::vector<double> below, above;
    std::vector<bool> belowAtBound, aboveAtBound;  // the interval ends at a bound
    std::vector<std::vector<double>> correlation;
    bool valid = false;  // false: the curvature matrix is not positive definite
};

// Uncertainties of the minimum x of chi^2 (the formulas above); nPoints the
// observations, nFree the fitted parameters including any fitted outside the
// vector (such as a zero point).
Uncertainties CurvatureUncertainties(std::span<const BoundedParameter> params, const CostFunction& chiSquared,
                                     std::span<const double> x, int nPoints, int nFree);

// Profile-likelihood uncertainties of the minimum x (above). `curvature`, when
// valid, guides the first trial steps and the start of each re-minimisation
// (the others moved along the covariance's column) and gives the
// correlations; `maxEvaluations` caps each re-minimisation of the others.
// `stop` (may be null) ends it early, returning invalid uncertainties.
// `otherMinima`: the ends of other starts (their cost the same chi^2). The
// re-minimisations are local, so a second valley of nearly the same chi^2 is
// not seen from the first; but the profile at any point's x_i is at most that
// point's chi^2, so every other minimum within the rise lies inside the
// interval, which is widened to hold it.
Uncertainties ProfileUncertainties(std::span<const BoundedParameter> params, const CostFunction& chiSquared,
                                   std::span<const double> x, int nPoints, int nFree,
                                   const Uncertainties& curvature, int maxEvaluations = 60,
                                   const std::atomic<bool>* stop = nullptr,
                                   std::span<const StartOutcome> otherMinima = {});

}  // namespace orv
