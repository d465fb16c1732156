#include "photometry/optimiser.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace orv {

std::vector<double> StartPoint(std::span<const BoundedParameter> params, int k, unsigned long long seed) {
    std::vector<double> x;
    for (const BoundedParameter& p : params) x.push_back(std::clamp(p.start, p.lower, p.upper));
    if (k == 0) return x;
    std::seed_seq seq{static_cast<unsigned>(seed), static_cast<unsigned>(seed >> 32), static_cast<unsigned>(k)};
    std::mt19937_64 rng(seq);
    std::uniform_int_distribution<int> level(0, 2);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const BoundedParameter& p = params[i];
        const int l = level(rng);
        x[i] = p.spread > 0 ? std::clamp(x[i] + (l - 1) * p.spread, p.lower, p.upper)
                            : p.lower + (p.upper - p.lower) * (1 + 2 * l) / 6.0;
    }
    return x;
}

namespace {

// Passes of BOBYQA a start may run (see RunStart).
constexpr int MaxPasses = 6;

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

double objective(unsigned n, const double* u, double*, void* data) {
    auto& t = *static_cast<Tracker*>(data);
    if (t.stop && t.stop->load()) {
        t.stopped = true;
        throw nlopt::forced_stop();
    }
    for (unsigned i = 0; i < n; ++i)
        t.x[i] = std::clamp(u[i] * t.params[i].scale, t.params[i].lower, t.params[i].upper);
    double c = (*t.cost)(t.x);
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

StartOutcome RunStart(std::span<const BoundedParameter> params, const CostFunction& cost, int k,
                      const OptimiserOptions& options, const std::atomic<bool>* stop,
                      const OptimiserProgress& progress) {
    StartOutcome out;
    out.start = k;
    const std::vector<double> x0 = StartPoint(params, k, options.seed);
    const auto n = static_cast<unsigned>(params.size());
    Tracker t{params, &cost, stop, &progress, x0, x0, std::numeric_limits<double>::infinity(), 0, false};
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
        lower[i] = p.lower / p.scale;
        upper[i] = p.upper / p.scale;
        u[i] = x0[i] / p.scale;
        // The first step: one scale unit, or less where the bounds are closer.
        step[i] = std::min(1.0, 0.45 * (upper[i] - lower[i]));
    }
    // BOBYQA's trust region can shrink onto a point that is not the minimum
    // when the cost carries the small numerical noise of a model, so each
    // start runs passes from its best point until a pass improves the cost by
    // less than a millionth (or the evaluations run out).
    out.stopReason = "converged";
    for (int pass = 0; pass < MaxPasses && t.evaluations < options.maxEvaluations; ++pass) {
        const double before = t.bestCost;
        if (pass > 0)
            for (unsigned i = 0; i < n; ++i) u[i] = t.best[i] / params[i].scale;
        try {
            nlopt::opt opt(n >= 2 ? nlopt::LN_BOBYQA : nlopt::LN_NELDERMEAD, n);
            opt.set_lower_bounds(lower);
            opt.set_upper_bounds(upper);
            opt.set_initial_step(step);
            opt.set_min_objective(objective, &t);
            opt.set_xtol_abs(options.xTolerance);
            opt.set_ftol_rel(options.costTolerance);
            opt.set_maxeval(options.maxEvaluations - t.evaluations);
            double value = 0;
            const nlopt::result r = opt.optimize(u, value);
            if (r == nlopt::MAXEVAL_REACHED) out.stopReason = "evaluation limit";
        } catch (const nlopt::forced_stop&) {
            out.stopReason = "stopped";
        } catch (const std::exception& e) {
            out.stopReason = t.stopped ? "stopped" : std::string("failed: ") + e.what();
        }
        if (t.stopped || out.stopReason != "converged") break;
        if (pass > 0 && !(before - t.bestCost > 1e-6 * std::abs(before))) break;
    }
    if (t.stopped) out.stopReason = "stopped";
    out.x = t.best;
    out.cost = t.bestCost;
    out.evaluations = t.evaluations;
    return out;
}

StartOutcome MergeStarts(std::span<const StartOutcome> outcomes) {
    StartOutcome best;
    best.cost = std::numeric_limits<double>::infinity();
    best.start = -1;
    for (const StartOutcome& o : outcomes)
        if (o.cost < best.cost || (o.cost == best.cost && (best.start < 0 || o.start < best.start))) best = o;
    return best;
}

std::vector<StartOutcome> RunStarts(std::span<const BoundedParameter> params, const CostFunction& cost, int count,
                                    const OptimiserOptions& options, int threads, const std::atomic<bool>* stop,
                                    const OptimiserProgress& progress) {
    std::vector<StartOutcome> out(static_cast<std::size_t>(std::max(0, count)));
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, std::max(1, count));
    std::mutex progressLock;
    OptimiserProgress guarded;
    if (progress)
        guarded = [&](int e, double c, std::span<const double> x) {
            std::lock_guard<std::mutex> lock(progressLock);
            progress(e, c, x);
        };
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k; (k = next.fetch_add(1)) < count;)
            out[static_cast<std::size_t>(k)] = RunStart(params, cost, k, options, stop, guarded);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
    return out;
}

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
    const double target = std::max(c00 / (nPoints - nFree), 1e-300);
    for (std::size_t i = 0; i < n; ++i) {
        const double room = 0.25 * (params[i].upper - params[i].lower);
        double step = std::min(0.1 * params[i].scale, room);
        for (int tries = 0; tries < 12; ++tries) {
            std::vector<double> y(centre);
            const double up = std::min(centre[i] + step, params[i].upper), down = std::max(centre[i] - step, params[i].lower);
            y[i] = up;
            const double cu = chi2(y);
            y[i] = down;
            const double cd = chi2(y);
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
    const double c0 = chi2(centre);
    std::vector<double> H(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        H[i * n + i] = (at(i, h[i], i, 0) - 2 * c0 + at(i, -h[i], i, 0)) / (h[i] * h[i]);
        for (std::size_t j = 0; j < i; ++j) {
            const double d = (at(i, h[i], j, h[j]) - at(i, h[i], j, -h[j]) - at(i, -h[i], j, h[j]) +
                              at(i, -h[i], j, -h[j])) /
                             (4 * h[i] * h[j]);
            H[i * n + j] = H[j * n + i] = d;
        }
    }
    // Invert H / 2 by Gauss-Jordan with partial pivoting.
    std::vector<double> A(n * n), C(n * n, 0.0);
    for (std::size_t k = 0; k < n * n; ++k) A[k] = H[k] / 2;
    for (std::size_t i = 0; i < n; ++i) C[i * n + i] = 1;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(A[r * n + col]) > std::abs(A[pivot * n + col])) pivot = r;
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
        if (!(v > 0)) return Uncertainties{};
        u.sigma[i] = std::sqrt(v);
    }
    u.correlation.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            u.correlation[i][j] = C[i * n + j] * reduced / (u.sigma[i] * u.sigma[j]);
    u.valid = true;
    return u;
}

}  // namespace orv
