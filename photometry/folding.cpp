/*
 * Folds a time series of magnitudes on a period, averages the folded points into phase bins and
 * locates the deepest minimum. The epoch search folds on the earliest time, takes the faintest bin
 * as a first centre and fits a parabola to the unbinned points around it. Larger values are
 * fainter, so a minimum of light is a peak in value. The functions share no state.
 */
#include "photometry/folding.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"

namespace orv {

double FoldPhase(double t, double periodDays, double epoch) {
    // Floor rounds down before the epoch too: t = 9.5 with epoch 10 and period 2 gives c = -0.25,
    // floor -1, phase 0.75.
    const double c = (t - epoch) / periodDays;
    double phase = c - std::floor(c);
    if (phase >= 1) phase = 0;  // rounding of a value just below a whole cycle
    return phase;
}

std::vector<FoldedPoint> Fold(const TimeSeries& m, double periodDays, double epoch) {
    std::vector<FoldedPoint> out;
    out.reserve(m.size());
    for (std::size_t k = 0; k < m.size(); ++k)
        out.push_back({FoldPhase(m.time[k], periodDays, epoch), m.value[k], m.hasErrors() ? m.error[k] : 0.0});
    std::stable_sort(out.begin(), out.end(),
                     [](const FoldedPoint& a, const FoldedPoint& b) { return a.phase < b.phase; });
    return out;
}

std::vector<FoldedPoint> BinFolded(std::span<const FoldedPoint> points, int nBins) {
    std::vector<FoldedPoint> out;
    if (nBins <= 0) return out;
    // One point without an error turns weighting off for all, since 1 / error^2 would divide by
    // zero there.
    const bool weighted =
        !points.empty() && std::all_of(points.begin(), points.end(), [](const FoldedPoint& p) { return p.error > 0; });
    struct Sum {
        double w = 0, wp = 0, wv = 0, wv2 = 0;
        int n = 0;
    };
    std::vector<Sum> bins(static_cast<std::size_t>(nBins));
    for (const FoldedPoint& p : points) {
        // Phase 0.375 with 100 bins falls in bin 37. The clamp keeps a phase just below 1 in the
        // last bin when the product rounds up to nBins.
        auto b = static_cast<std::size_t>(std::clamp(static_cast<int>(p.phase * nBins), 0, nBins - 1));
        const double w = weighted ? 1 / (p.error * p.error) : 1.0;
        Sum& s = bins[b];
        s.w += w;
        s.wp += w * p.phase;
        s.wv += w * p.value;
        s.wv2 += w * p.value * p.value;
        ++s.n;
    }
    for (const Sum& s : bins) {
        if (s.n == 0) continue;
        const double mean = s.wv / s.w;
        double error = 0;
        if (weighted) {
            error = 1 / std::sqrt(s.w);
        } else if (s.n > 1) {
            // Values 10.0 and 10.2 give a mean square deviation of 0.01, a sample variance of 0.02
            // and an error of 0.1. Rounding can push the difference below zero, which the max
            // stops before the square root.
            const double variance = std::max(0.0, (s.wv2 / s.n - mean * mean)) * s.n / (s.n - 1);
            error = std::sqrt(variance / s.n);
        }
        out.push_back({s.wp / s.w, mean, error});
    }
    return out;
}

namespace {

// Least-squares parabola m = a x^2 + b x + c through the points with |x| < half,
// x = phase - centre wrapped to [-0.5, 0.5). False for fewer than five points,
// a singular system or a parabola that opens upwards (no peak of magnitude).
bool vertexNear(std::span<const FoldedPoint> points, double centre, double half, double& vertex) {
    double S[5] = {}, T[3] = {};  // sums of x^k and of m x^k
    int n = 0;
    for (const FoldedPoint& p : points) {
        double x = p.phase - centre;
        // Points on both sides of phase 0 are neighbours: phase 0.98 about centre 0.02 gives 0.96,
        // wrapped to -0.04.
        x -= std::floor(x + 0.5);
        if (std::abs(x) >= half) continue;
        double xk = 1;
        for (int k = 0; k < 5; ++k) {
            S[k] += xk;
            if (k < 3) T[k] += p.value * xk;
            xk *= x;
        }
        ++n;
    }
    if (n < 5) return false;
    // Normal equations [S4 S3 S2; S3 S2 S1; S2 S1 S0] (a b c) = (T2 T1 T0), by Cramer's rule.
    const double M[3][3] = {{S[4], S[3], S[2]}, {S[3], S[2], S[1]}, {S[2], S[1], S[0]}};
    auto det3 = [](const double A[3][3]) {
        return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
               A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    };
    const double D = det3(M);
    // Written this way round, the test rejects NaN as well as zero.
    if (!(std::abs(D) > 0)) return false;
    double A[3][3], B[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) A[r][c] = B[r][c] = M[r][c];
    const double rhs[3] = {T[2], T[1], T[0]};
    // The right-hand side replaces the first column for a and the second for b; c is not solved
    // for, as the vertex does not depend on it.
    for (int r = 0; r < 3; ++r) {
        A[r][0] = rhs[r];
        B[r][1] = rhs[r];
    }
    const double a = det3(A) / D, b = det3(B) / D;
    if (!(a < 0)) return false;  // a minimum of the light is a maximum of the magnitude
    vertex = centre - b / (2 * a);
    return std::isfinite(vertex);
}

}  // namespace

EpochResult EpochOfPrimaryMinimum(const TimeSeries& m, double periodDays, double widthCycles) {
    EpochResult result;
    if (m.size() == 0 || !(periodDays > 0)) return result;
    double tMin = m.time[0], tMax = m.time[0];
    for (double t : m.time) {
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    const std::vector<FoldedPoint> folded = Fold(m, periodDays, tMin);
    const std::vector<FoldedPoint> bins = BinFolded(folded, 100);
    if (bins.empty()) return result;
    const auto deepest = std::max_element(bins.begin(), bins.end(),
                                          [](const FoldedPoint& a, const FoldedPoint& b) { return a.value < b.value; });
    double vertex = 0;
    if (!vertexNear(folded, deepest->phase, widthCycles / 2, vertex)) return result;
    double again = 0;
    // The second window is centred on the first vertex instead of a bin's mean phase; if this fit
    // fails, the first vertex stands.
    if (vertexNear(folded, vertex, widthCycles / 2, again)) vertex = again;
    vertex -= std::floor(vertex);
    const double epoch = tMin + vertex * periodDays;
    const double middle = 0.5 * (tMin + tMax);
    // With tMin 100, tMax 120, period 2 and vertex 0.25, the epoch 100.5 lies 4.75 cycles before
    // the middle, 110; rounded to 5 cycles, it becomes 110.5.
    result.epoch = epoch + std::round((middle - epoch) / periodDays) * periodDays;
    result.phaseShift = vertex;
    result.found = true;
    return result;
}

std::string FoldedCurveCsv(std::span<const FoldedPoint> points) {
    std::string out;
    for (const FoldedPoint& p : points) out += formatGeneral(p.phase) + "," + formatGeneral(p.value) + "\n";
    return out;
}

}  // namespace orv
