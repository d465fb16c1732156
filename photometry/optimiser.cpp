/*
 * Searches for the lowest value of a cost function within bounds, and estimates how well each
 * parameter is determined there. RunStarts shares numbered starts among threads; each one draws
 * its point from StartPoint, runs NLopt on scaled coordinates in RunStart and keeps its progress
 * in its own Tracker, and MergeStarts picks the winner. The uncertainty functions take a minimum
 * already found: CurvatureUncertainties inverts a finite-difference Hessian there, and its result
 * can guide the slower ProfileUncertainties. The cost is always called in the parameters' own
 * units, while NLopt sees x / scale.
 */
#include "photometry/optimiser.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace orv {

// Start 0 is the clamped table point; any other k draws one of three levels per parameter, in
// table order, so adding or reordering parameters changes the later starts.
std::vector<double> StartPoint(std::span<const BoundedParameter> params, int k, unsigned long long seed) {
    std::vector<double> x;
    for (const BoundedParameter& p : params) x.push_back(std::clamp(p.start, p.lower, p.upper));
    if (k == 0) return x;
    // seed_seq keeps 32 bits of each entry, so the 64-bit seed goes in as two halves.
    std::seed_seq seq{static_cast<unsigned>(seed), static_cast<unsigned>(seed >> 32), static_cast<unsigned>(k)};
    std::mt19937_64 rng(seq);
    std::uniform_int_distribution<int> level(0, 2);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const BoundedParameter& p = params[i];
        const int l = level(rng);
        // With a spread, l = 0, 1, 2 shifts by -1, 0, +1 spreads. Without one, bounds 0 and 12
        // give 12 x 1/6, 3/6, 5/6 = 2, 6, 10, which never touch the bounds.
        x[i] = p.spread > 0 ? std::clamp(x[i] + (l - 1) * p.spread, p.lower, p.upper)
                            : p.lower + (p.upper - p.lower) * (1 + 2 * l) / 6.0;
    }
    return x;
}

namespace {

// Passes of BOBYQA a start may run (see RunStart).
constexpr int MaxPasses = 6;

// State of one start, kept through all its passes so that the best point and the evaluation count
// carry over. The pointers and the span are borrowed and must outlive the run; stop may be null,
// cost and progress may not.
struct Tracker {
    std::span<const BoundedParameter> params;
    const CostFunction* cost;
    const std::atomic<bool>* stop;
    const OptimiserProgress* progress;
    std::vector<double> best, x;
    double bestCost = std::numeric_limits<double>::infinity();
    int evaluations = 0;
    bool stopped = false;
};

// The callback NLopt calls with scaled coordinates; the gradient argument is ignored because both
// algorithms used are derivative-free.
double objective(unsigned n, const double* u, double*, void* data) {
    auto& t = *static_cast<Tracker*>(data);
    // Tested before the cost is computed, so a stop costs no further evaluation. The exception is
    // NLopt's own way out of optimize, and the flag tells RunStart why it ended.
    if (t.stop && t.stop->load()) {
        t.stopped = true;
        throw nlopt::forced_stop();
    }
    // Multiplying back by the scale can round to just past a bound, so the clamp keeps the cost
    // from seeing a value outside the limits.
    for (unsigned i = 0; i < n; ++i)
        t.x[i] = std::clamp(u[i] * t.params[i].scale, t.params[i].lower, t.params[i].upper);
    double c = (*t.cost)(t.x);
    // NaN or infinity would spoil the comparisons and the quadratic model; a huge finite value
    // just makes the point very bad.
    if (!std::isfinite(c)) c = std::numeric_limits<double>::max() / 4;  // a model that has no light there
    ++t.evaluations;
    const bool better = c < t.bestCost;
    if (better) {
        t.bestCost = c;
        t.best = t.x;
    }
    if (*t.progress && (better || t.evaluations % 10 == 0)) (*t.progress)(t.evaluations, t.bestCost, t.best);
    return c;
}

}  // namespace

// Tracks the best point itself instead of trusting the one NLopt ends on, so a stop, a failure or
// the evaluation limit still returns the lowest cost seen.
StartOutcome RunStart(std::span<const BoundedParameter> params, const CostFunction& cost, int k,
                      const OptimiserOptions& options, const std::atomic<bool>* stop,
                      const OptimiserProgress& progress) {
    StartOutcome out;
    out.start = k;
    const std::vector<double> x0 = StartPoint(params, k, options.seed);
    const auto n = static_cast<unsigned>(params.size());
    Tracker t{params, &cost, stop, &progress, x0, x0, std::numeric_limits<double>::infinity(), 0, false};
    // NLopt has nothing to vary here, so the cost is evaluated once to make the outcome comparable
    // with others.
    if (n == 0) {
        out.x = x0;
        out.cost = cost(x0);
        out.evaluations = 1;
        out.stopReason = "converged";
        return out;
    }
    std::vector<double> u(n), lower(n), upper(n), step(n);
    for (unsigned i = 0; i < n; ++i) {
        const BoundedParameter& p = params[i];
        // Scales must be positive: zero would divide by zero and a negative one would swap the
        // bounds.
        lower[i] = p.lower / p.scale;
        upper[i] = p.upper / p.scale;
        u[i] = x0[i] / p.scale;
        // The first step: one scale unit, or less where the bounds are closer.
        step[i] = std::min(1.0, 0.45 * (upper[i] - lower[i]));
    }
    // BOBYQA's trust region can shrink onto a point that is not the minimum
    // when the cost carries the small numerical noise of a model, so each
    // start runs passes from its best point until a pass improves the cost by
    // less than options.passImprovement of it (or the evaluations run out).
    out.stopReason = "converged";
    for (int pass = 0; pass < MaxPasses && t.evaluations < options.maxEvaluations; ++pass) {
        // Infinite before the first pass, which is why the improvement test below waits for the
        // second.
        const double before = t.bestCost;
        if (pass > 0)
            for (unsigned i = 0; i < n; ++i) u[i] = t.best[i] / params[i].scale;
        try {
            // BOBYQA needs at least two dimensions, so a single parameter goes to Nelder-Mead.
            nlopt::opt opt(n >= 2 ? nlopt::LN_BOBYQA : nlopt::LN_NELDERMEAD, n);
            opt.set_lower_bounds(lower);
            opt.set_upper_bounds(upper);
            opt.set_initial_step(step);
            opt.set_min_objective(objective, &t);
            opt.set_xtol_abs(options.xTolerance);
            opt.set_ftol_rel(options.costTolerance);
            // All passes share one budget. The loop condition keeps this above zero, which matters
            // because NLopt reads zero or less as no limit.
            opt.set_maxeval(options.maxEvaluations - t.evaluations);
            double value = 0;
            const nlopt::result r = opt.optimize(u, value);
            // NLopt returns this as an ordinary result, not an exception, so it has to be picked
            // out here to end the passes.
            if (r == nlopt::MAXEVAL_REACHED) out.stopReason = "evaluation limit";
        } catch (const nlopt::forced_stop&) {
            out.stopReason = "stopped";
        } catch (const std::exception& e) {
            // NLopt also reports failures such as round-off trouble by throwing; the message is
            // kept and the best point so far remains usable.
            out.stopReason = t.stopped ? "stopped" : std::string("failed: ") + e.what();
        }
        if (t.stopped || out.stopReason != "converged") break;
        // With a cost of 100 and passImprovement 1e-6, a pass must gain more than 0.0001 to earn
        // another. The negated comparison also ends the loop if the values are not comparable.
        if (pass > 0 && !(before - t.bestCost > options.passImprovement * std::abs(before))) break;
    }
    if (t.stopped) out.stopReason = "stopped";
    out.x = t.best;
    out.cost = t.bestCost;
    out.evaluations = t.evaluations;
    return out;
}

// Because ties go to the lowest start number, the result does not depend on the order in which the
// outcomes are listed.
StartOutcome MergeStarts(std::span<const StartOutcome> outcomes) {
    StartOutcome best;
    best.cost = std::numeric_limits<double>::infinity();
    // Start -1 marks that nothing is chosen yet, which lets even an infinite cost be taken first;
    // an empty list returns it with infinite cost.
    best.start = -1;
    for (const StartOutcome& o : outcomes)
        if (o.cost < best.cost || (o.cost == best.cost && (best.start < 0 || o.start < best.start))) best = o;
    return best;
}

// Results are placed by start number, not by finishing order, so the thread count does not affect
// which outcome stands where.
std::vector<StartOutcome> RunStarts(std::span<const BoundedParameter> params, const CostFunction& cost, int count,
                                    const OptimiserOptions& options, int threads, const std::atomic<bool>* stop,
                                    const OptimiserProgress& progress) {
    std::vector<StartOutcome> out(static_cast<std::size_t>(std::max(0, count)));
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, std::max(1, count));
    std::mutex progressLock;
    OptimiserProgress guarded;
    // The lock keeps callbacks from overlapping, but counts and best costs are per start, so the
    // caller sees several series interleaved. Without a callback guarded stays empty, which
    // objective tests for.
    if (progress)
        guarded = [&](int e, double c, std::span<const double> x) {
            std::lock_guard<std::mutex> lock(progressLock);
            progress(e, c, x);
        };
    std::atomic<int> next{0};
    auto work = [&] {
        // fetch_add gives each index to one thread, and the vector is already at full size, so the
        // slots are written without a lock. After a stop the remaining indices are still handed
        // out, but with parameters to fit each ends at its first evaluation with infinite cost.
        for (int k; (k = next.fetch_add(1)) < count;)
            out[static_cast<std::size_t>(k)] = RunStart(params, cost, k, options, stop, guarded);
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does a share of the work itself.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
    return out;
}

// Chooses a step for each parameter, takes second differences of chi^2 around one common centre,
// then inverts and scales the matrix. Each early return leaves valid false.
Uncertainties CurvatureUncertainties(std::span<const BoundedParameter> params, const CostFunction& chi2,
                                     std::span<const double> x, int nPoints, int nFree) {
    Uncertainties u;
    const std::size_t n = params.size();
    if (n == 0 || x.size() != n || nPoints <= nFree) return u;
    // The step of each parameter: one that raises chi^2 by about the reduced
    // chi-squared (a change of about one sigma), found from a tenth of a scale
    // unit by halving or doubling; steps that small keep the curvature above
    // the numerical noise of a model and below the range where chi^2 stops
    // being quadratic. The centre is moved inside the bounds by a step.
    std::vector<double> h(n), centre(x.begin(), x.end());
    const double c00 = chi2(centre);
    // The floor keeps the target positive for a perfect fit, where chi^2 is zero.
    const double target = std::max(c00 / (nPoints - nFree), 1e-300);
    for (std::size_t i = 0; i < n; ++i) {
        // At most a quarter of the range, so that a step fits on both sides once the centre is
        // moved inwards.
        const double room = 0.25 * (params[i].upper - params[i].lower);
        double step = std::min(0.1 * params[i].scale, room);
        for (int tries = 0; tries < 12; ++tries) {
            std::vector<double> y(centre);
            const double up = std::min(centre[i] + step, params[i].upper), down = std::max(centre[i] - step, params[i].lower);
            y[i] = up;
            const double cu = chi2(y);
            y[i] = down;
            const double cd = chi2(y);
            // Averaging the two sides cancels any slope and leaves the curvature's part. On a
            // quadratic, halving the step divides the rise by 4: with target 1.2, a rise of 12
            // exceeds 9.6 and becomes 3, inside the accepted band of 0.6 to 9.6, so the search
            // does not swing back and forth.
            const double rise = 0.5 * (cu + cd) - c00;
            if (rise > 8 * target && step > 1e-9 * params[i].scale) step /= 2;
            else if (rise < 0.5 * target && 2 * step <= room) step *= 2;
            else break;
        }
        h[i] = step;
        centre[i] = std::clamp(centre[i], params[i].lower + h[i], params[i].upper - h[i]);
    }
    auto at = [&](std::size_t i, double di, std::size_t j, double dj) {
        std::vector<double> y = centre;
        y[i] += di;
        y[j] += dj;
        return chi2(y);
    };
    // Evaluated again because the centre may have moved; the differences below need the value at
    // the point they are taken around.
    const double c0 = chi2(centre);
    std::vector<double> H(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        // Second difference: for chi^2 = 3x^2 about 0 with h = 0.5 this is (0.75 - 0 + 0.75) /
        // 0.25 = 6.
        H[i * n + i] = (at(i, h[i], i, 0) - 2 * c0 + at(i, -h[i], i, 0)) / (h[i] * h[i]);
        for (std::size_t j = 0; j < i; ++j) {
            // Mixed difference from the four corners: for chi^2 = 2xy with unit steps it is (2 + 2
            // + 2 + 2) / 4 = 2. Only the lower triangle is computed and then mirrored, which saves
            // evaluations.
            const double d = (at(i, h[i], j, h[j]) - at(i, h[i], j, -h[j]) - at(i, -h[i], j, h[j]) +
                              at(i, -h[i], j, -h[j])) /
                             (4 * h[i] * h[j]);
            H[i * n + j] = H[j * n + i] = d;
        }
    }
    // Invert H / 2 by Gauss-Jordan with partial pivoting.
    std::vector<double> A(n * n), C(n * n, 0.0);
    for (std::size_t k = 0; k < n * n; ++k) A[k] = H[k] / 2;
    // C starts as the identity and receives every row operation done on A, so it holds the inverse
    // once A is reduced to the identity.
    for (std::size_t i = 0; i < n; ++i) C[i * n + i] = 1;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(A[r * n + col]) > std::abs(A[pivot * n + col])) pivot = r;
        // Catches a singular matrix, and a NaN pivot too, since the negated comparison is true for
        // NaN.
        if (!(std::abs(A[pivot * n + col]) > 0)) return u;
        for (std::size_t c = 0; c < n; ++c) {
            std::swap(A[col * n + c], A[pivot * n + c]);
            std::swap(C[col * n + c], C[pivot * n + c]);
        }
        const double d = A[col * n + col];
        for (std::size_t c = 0; c < n; ++c) {
            A[col * n + c] /= d;
            C[col * n + c] /= d;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            // Copied first, because the loop overwrites this element of A while the factor is
            // still needed.
            const double f = A[r * n + col];
            for (std::size_t c = 0; c < n; ++c) {
                A[r * n + c] -= f * A[col * n + c];
                C[r * n + c] -= f * C[col * n + c];
            }
        }
    }
    const double reduced = c0 / (nPoints - nFree);
    u.sigma.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = C[i * n + i] * reduced;
        // A variance that is not positive means the point is no proper minimum in that direction.
        // A fresh object is returned because sigma is already partly filled.
        if (!(v > 0)) return Uncertainties{};
        u.sigma[i] = std::sqrt(v);
    }
    u.below = u.above = u.sigma;
    u.belowAtBound = u.aboveAtBound = std::vector<bool>(n, false);
    u.correlation.assign(n, std::vector<double>(n, 0.0));
    // The reduced chi-squared cancels against the one inside both sigmas, so the correlations do
    // not depend on the scatter.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            u.correlation[i][j] = C[i * n + j] * reduced / (u.sigma[i] * u.sigma[j]);
    u.valid = true;
    return u;
}

namespace {

// chi^2 with parameter `fixed` held at x[fixed], minimised over the others by
// BOBYQA (Nelder-Mead when one other remains) from x, which receives the best
// point found. `step` is each parameter's first step in its own units.
double minimiseOthers(std::span<const BoundedParameter> params, const CostFunction& chi2, std::size_t fixed,
                      std::vector<double>& x, std::span<const double> step, int maxEvaluations, double costTolerance,
                      const std::atomic<bool>* stop, bool& stopped) {
    const std::size_t n = params.size();
    // Maps NLopt's coordinate k to the parameter's index in the full vector.
    std::vector<std::size_t> others;
    for (std::size_t j = 0; j < n; ++j)
        if (j != fixed) others.push_back(j);
    // Plays the part Tracker has in RunStart. y begins as x and only the other entries are
    // rewritten, so the fixed parameter keeps its value in each evaluation.
    struct Data {
        std::span<const BoundedParameter> params;
        const CostFunction* chi2;
        const std::vector<std::size_t>* others;
        const std::atomic<bool>* stop;
        std::vector<double> y, best;
        double bestCost = std::numeric_limits<double>::infinity();
        bool stopped = false;
    } d{params, &chi2, &others, stop, x, x};
    // Captures nothing, so that it converts to the plain function pointer NLopt takes; its state
    // arrives through data.
    auto f = [](unsigned m, const double* u, double*, void* data) -> double {
        auto& t = *static_cast<Data*>(data);
        if (t.stop && t.stop->load()) {
            t.stopped = true;
            throw nlopt::forced_stop();
        }
        for (unsigned k = 0; k < m; ++k) {
            const BoundedParameter& p = t.params[(*t.others)[k]];
            t.y[(*t.others)[k]] = std::clamp(u[k] * p.scale, p.lower, p.upper);
        }
        double c = (*t.chi2)(t.y);
        if (!std::isfinite(c)) c = std::numeric_limits<double>::max() / 4;
        if (c < t.bestCost) t.bestCost = c, t.best = t.y;
        return c;
    };
    // With a single parameter there is nothing to minimise over, and the profile is chi^2 itself.
    if (others.empty()) {
        stopped = stop && stop->load();
        return chi2(x);
    }
    const auto m = static_cast<unsigned>(others.size());
    std::vector<double> u(m), lower(m), upper(m), first(m), xtol(m);
    for (unsigned k = 0; k < m; ++k) {
        const BoundedParameter& p = params[others[k]];
        lower[k] = p.lower / p.scale;
        upper[k] = p.upper / p.scale;
        u[k] = std::clamp(x[others[k]], p.lower, p.upper) / p.scale;
        // The lower limit stops a tiny width from giving a vanishing step, the upper one keeps the
        // step within the range.
        first[k] = std::clamp(step[others[k]] / p.scale, 1e-6, 0.45 * (upper[k] - lower[k]));
        xtol[k] = 0.01 * first[k];
    }
    try {
        nlopt::opt opt(m >= 2 ? nlopt::LN_BOBYQA : nlopt::LN_NELDERMEAD, m);
        opt.set_lower_bounds(lower);
        opt.set_upper_bounds(upper);
        opt.set_initial_step(first);
        opt.set_min_objective(f, &d);
        opt.set_ftol_abs(costTolerance);
        opt.set_xtol_abs(xtol);
        opt.set_maxeval(maxEvaluations);
        double value = 0;
        // The result code and u are ignored, because d.best already holds the lowest point
        // evaluated.
        opt.optimize(u, value);
    } catch (const std::exception&) {
        // forced stop, or a failure: the best point so far stands
    }
    stopped = d.stopped;
    x = d.best;
    return d.bestCost;
}

}  // namespace

// For each parameter and side, searches for the distance at which the re-minimised chi^2 has risen
// by delta, then halves it. The search brackets the crossing and interpolates, with at most eight
// re-minimisations a side.
Uncertainties ProfileUncertainties(std::span<const BoundedParameter> params, const CostFunction& chi2,
                                   std::span<const double> x, int nPoints, int nFree, const Uncertainties& curvature,
                                   int maxEvaluations, const std::atomic<bool>* stop,
                                   std::span<const StartOutcome> otherMinima) {
    Uncertainties u;
    const std::size_t n = params.size();
    if (n == 0 || x.size() != n || nPoints <= nFree) return u;
    const std::vector<double> x0(x.begin(), x.end());
    const double c0 = chi2(x0);
    // For chi^2 = 100 with 54 points and 4 fitted parameters, the reduced value is 2 and delta is
    // 8.
    const double delta = 4 * std::max(c0 / (nPoints - nFree), 1e-300);
    const bool guided = curvature.valid && curvature.sigma.size() == n;
    // Each parameter's typical width: the curvature's sigma, else a scale unit.
    std::vector<double> width(n);
    for (std::size_t j = 0; j < n; ++j) width[j] = guided ? curvature.sigma[j] : params[j].scale;
    u.below.assign(n, 0);
    u.above.assign(n, 0);
    u.belowAtBound.assign(n, false);
    u.aboveAtBound.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        for (int side : {-1, +1}) {
            const double room = side > 0 ? params[i].upper - x0[i] : x0[i] - params[i].lower;
            // Under the quadratic approximation the others follow x_i along
            // the covariance's column: dx_j = C_ji / C_ii dx_i.
            auto follow = [&](std::size_t j) {
                // Equals C_ji / C_ii: with correlation 0.5, sigma_j = 4 and sigma_i = 2, parameter
                // j moves 1 for each unit of x_i. Without a usable curvature the others start
                // unshifted.
                return guided ? curvature.correlation[j][i] * curvature.sigma[j] / curvature.sigma[i] : 0.0;
            };
            std::vector<double> others = x0;  // the last re-minimised point
            double tOthers = 0;               // its distance from x0 in x_i
            double tLow = 0, rLow = 0, tHigh = -1, rHigh = 0;  // the bracket of the crossing
            double tLast = 0, rLast = 0;                         // the point before the current
            // On a quadratic profile two sigma is just where the rise equals delta, so a good
            // curvature estimate can finish at the first trial.
            double t = std::min(2 * width[i], room);
            bool atBound = room <= 0;
            for (int iteration = 0; iteration < 8 && !atBound; ++iteration) {
                // Continuing from the last re-minimised point keeps the search in the same valley,
                // and only the change in distance since then is extrapolated.
                std::vector<double> y = others;
                for (std::size_t j = 0; j < n; ++j)
                    if (j != i) y[j] = std::clamp(y[j] + side * (t - tOthers) * follow(j), params[j].lower, params[j].upper);
                y[i] = std::clamp(x0[i] + side * t, params[i].lower, params[i].upper);
                bool stopped = false;
                // The tolerance of a thousandth of delta is far finer than the tenth accepted for
                // the crossing below.
                const double P = minimiseOthers(params, chi2, i, y, width, maxEvaluations, 1e-3 * delta, stop, stopped);
                if (stopped) return Uncertainties{};
                others = y;
                tOthers = t;
                // Re-minimising can land slightly below c0; that counts as no rise.
                const double rise = std::max(P - c0, 0.0);
                if (rise < delta) tLow = t, rLow = rise;
                else tHigh = t, rHigh = rise;
                // A rise within 10% of delta puts a quadratic profile's crossing within about 5%
                // in distance.
                if (std::abs(rise - delta) < 0.1 * delta) break;
                if (rise < delta && t >= room) {
                    atBound = true;
                    break;
                }
                // The next trial from a local power law rise = c t^k through two
                // points (k = 2 for a quadratic profile, 1 along a curved
                // valley's straight flank): the bracket's ends when there is
                // one, else the last two points; kept inside the bracket.
                auto power = [](double t1, double r1, double t2, double r2) {
                    // The exponent is the slope in logarithms: rises 2 and 8 at distances 1 and 2
                    // give ln 4 / ln 2 = 2. Zero means the points cannot define one.
                    return t1 > 0 && r1 > 0 && r2 > 0 && t2 != t1 ? std::clamp(std::log(r2 / r1) / std::log(t2 / t1), 0.5, 4.0)
                                                                   : 0.0;
                };
                double next;
                if (tHigh > 0) {
                    const double k = power(tLow, rLow, tHigh, rHigh);
                    // With tLow = 1, rLow = 2, delta = 4 and k = 2 the next trial is 1.41. Without
                    // a usable lower point a quadratic is assumed: a rise of 16 at distance 2
                    // gives 2 x sqrt(4 / 16) = 1.
                    next = k > 0 ? tLow * std::pow(delta / rLow, 1 / k) : tHigh * std::sqrt(delta / rHigh);
                    // Staying 5% away from both ends makes the bracket shrink at every trial.
                    const double margin = 0.05 * (tHigh - tLow);
                    next = std::clamp(next, tLow + margin, tHigh - margin);
                } else {
                    const double k = power(tLast, rLast, t, rise);
                    // No crossing is bracketed yet, so the trial moves outwards by 1.1 to 4 times.
                    // The first trial has no earlier point and uses exponent 1: a rise of a
                    // quarter of delta multiplies the distance by 4.
                    const double factor = rise > 0 ? std::pow(delta / rise, 1 / (k > 0 ? k : 1.0)) : 4.0;
                    next = t * std::clamp(factor, 1.1, 4.0);
                }
                tLast = t, rLast = rise;
                // Capping at the room makes the bound itself a trial, which the test above needs
                // before it declares the interval to end there.
                t = std::min(next, room);
            }
            // A point on or beyond its bound gets width zero on that side. The halving that
            // follows turns the two-sigma distance into one sigma.
            if (atBound) t = std::max(room, 0.0);
            (side > 0 ? u.above : u.below)[i] = 0.5 * t;
            (side > 0 ? u.aboveAtBound : u.belowAtBound)[i] = atBound;
        }
    }
    for (const StartOutcome& o : otherMinima) {
        // Outcomes of another size are skipped, and so are those above the rise, including a NaN
        // cost.
        if (o.x.size() != n || !(o.cost <= c0 + delta)) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = o.x[i] - x0[i];
            double& half = d > 0 ? u.above[i] : u.below[i];
            // Only ever widens: a second minimum at 16 when x0 is 10 makes the upper half width at
            // least 3.
            half = std::max(half, 0.5 * std::abs(d));
        }
    }
    u.sigma.resize(n);
    for (std::size_t i = 0; i < n; ++i) u.sigma[i] = 0.5 * (u.below[i] + u.above[i]);
    // The profiles yield no correlations of their own, so without a curvature the matrix becomes
    // the identity.
    u.correlation = guided ? curvature.correlation : std::vector<std::vector<double>>(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) u.correlation[i][i] = 1;
    u.valid = true;
    return u;
}

}  // namespace orv
