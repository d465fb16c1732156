#include "photometry/period_search.h"

#include <algorithm>
#include <cmath>

#include "photometry/folding.h"

namespace orv {
namespace {

// Harmonics of the Fourier series that pins the orbital period: enough for
// eclipses a tenth of a cycle wide.
constexpr int HarmonicOrder = 12;

struct BinSums {
    double sum = 0, sum2 = 0;
    int n = 0;
};

double totalVariance(const std::vector<double>& v) {
    double mean = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double s2 = 0;
    for (double x : v) s2 += (x - mean) * (x - mean);
    return s2 / static_cast<double>(v.size() - 1);
}

double theta(const std::vector<double>& t, const std::vector<double>& v, double f, int nBins, double s2,
             std::vector<BinSums>& bins) {
    std::fill(bins.begin(), bins.end(), BinSums{});
    for (std::size_t k = 0; k < t.size(); ++k) {
        double c = t[k] * f;
        c -= std::floor(c);
        int b = static_cast<int>(c * nBins);
        if (b >= nBins) b = nBins - 1;
        BinSums& s = bins[static_cast<std::size_t>(b)];
        s.sum += v[k];
        s.sum2 += v[k] * v[k];
        ++s.n;
    }
    double within = 0;
    int n = 0, used = 0;
    for (const BinSums& s : bins) {
        if (s.n < 2) continue;
        within += s.sum2 - s.sum * s.sum / s.n;
        n += s.n;
        ++used;
    }
    if (n <= used || !(s2 > 0)) return 1;
    return within / (n - used) / s2;
}

// Times measured from the first, so that f t keeps its digits.
std::vector<double> relativeTimes(const TimeSeries& m) {
    const double t0 = *std::min_element(m.time.begin(), m.time.end());
    std::vector<double> t(m.time);
    for (double& x : t) x -= t0;
    return t;
}

// Whether the curve folded on P shows a second minimum near phase 0.5.
bool hasSecondMinimum(const TimeSeries& m, double periodDays) {
    const EpochResult e = EpochOfPrimaryMinimum(m, periodDays);
    const double epoch = e.found ? e.epoch : m.time[0];
    const std::vector<FoldedPoint> bins = BinFolded(Fold(m, periodDays, epoch), 20);
    auto level = [&](double phase) {
        double sum = 0;
        int n = 0;
        for (const FoldedPoint& b : bins) {
            double d = b.phase - phase;
            d -= std::floor(d + 0.5);
            if (std::abs(d) <= 0.051) {
                sum += b.value;
                ++n;
            }
        }
        return n ? sum / n : std::nan("");
    };
    const double primary = level(0), secondary = level(0.5), maxima = 0.5 * (level(0.25) + level(0.75));
    const double depth = primary - maxima;  // magnitudes: the minimum is the larger value
    if (!(depth > 0)) return true;
    return secondary - maxima > depth / 3;
}

// Residual sum of squares of a Fourier series of `order` harmonics fitted by
// least squares to the series folded at frequency f:
//   v(t) = a0 + sum_k [a_k cos(2 pi k f t) + b_k sin(2 pi k f t)].
// Smooth in f, so it pins the period far more finely than the binned statistic.
double harmonicResidual(const std::vector<double>& t, const std::vector<double>& v, double f, int order) {
    const int n = 2 * order + 1;
    std::vector<double> A(static_cast<std::size_t>(n * n), 0.0), b(static_cast<std::size_t>(n), 0.0),
        row(static_cast<std::size_t>(n));
    double vv = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double x = 6.283185307179586 * f * t[i];
        row[0] = 1;
        for (int k = 1; k <= order; ++k) {
            row[static_cast<std::size_t>(2 * k - 1)] = std::cos(k * x);
            row[static_cast<std::size_t>(2 * k)] = std::sin(k * x);
        }
        for (int r = 0; r < n; ++r) {
            b[static_cast<std::size_t>(r)] += row[static_cast<std::size_t>(r)] * v[i];
            for (int c = 0; c <= r; ++c)
                A[static_cast<std::size_t>(r * n + c)] += row[static_cast<std::size_t>(r)] * row[static_cast<std::size_t>(c)];
        }
        vv += v[i] * v[i];
    }
    // Cholesky of the normal matrix; the residual is v.v - b.(A^-1 b) = v.v - |L^-1 b|^2.
    for (int j = 0; j < n; ++j) {
        double d = A[static_cast<std::size_t>(j * n + j)];
        for (int k = 0; k < j; ++k) d -= A[static_cast<std::size_t>(j * n + k)] * A[static_cast<std::size_t>(j * n + k)];
        if (!(d > 1e-12)) return HUGE_VAL;
        d = std::sqrt(d);
        A[static_cast<std::size_t>(j * n + j)] = d;
        for (int r = j + 1; r < n; ++r) {
            double s = A[static_cast<std::size_t>(r * n + j)];
            for (int k = 0; k < j; ++k) s -= A[static_cast<std::size_t>(r * n + k)] * A[static_cast<std::size_t>(j * n + k)];
            A[static_cast<std::size_t>(r * n + j)] = s / d;
        }
    }
    double explained = 0;
    for (int r = 0; r < n; ++r) {
        double s = b[static_cast<std::size_t>(r)];
        for (int k = 0; k < r; ++k) s -= A[static_cast<std::size_t>(r * n + k)] * b[static_cast<std::size_t>(k)];
        b[static_cast<std::size_t>(r)] = s / A[static_cast<std::size_t>(r * n + r)];
        explained += b[static_cast<std::size_t>(r)] * b[static_cast<std::size_t>(r)];
    }
    return vv - explained;
}

// The frequency within +-halfWidth of f0 where the harmonic fit is best: a
// scan of 41 trials, then golden section about the best of them.
double refineByHarmonics(const std::vector<double>& t, const std::vector<double>& v, double f0, double halfWidth,
                         int order) {
    const int trials = 40;
    double best = f0, bestValue = harmonicResidual(t, v, f0, order);
    for (int j = 0; j <= trials; ++j) {
        const double f = f0 - halfWidth + 2 * halfWidth * j / trials;
        const double r = harmonicResidual(t, v, f, order);
        if (r < bestValue) {
            bestValue = r;
            best = f;
        }
    }
    constexpr double g = 0.6180339887498949;
    double a = best - 2 * halfWidth / trials, b = best + 2 * halfWidth / trials;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = harmonicResidual(t, v, c, order), fd = harmonicResidual(t, v, d, order);
    for (int it = 0; it < 50; ++it) {
        if (fc < fd) {
            b = d, d = c, fd = fc, c = b - g * (b - a), fc = harmonicResidual(t, v, c, order);
        } else {
            a = c, c = d, fc = fd, d = a + g * (b - a), fd = harmonicResidual(t, v, d, order);
        }
    }
    const double f = 0.5 * (a + b);
    return harmonicResidual(t, v, f, order) <= bestValue ? f : best;
}

}  // namespace

double DispersionTheta(const TimeSeries& m, double frequency, int bins) {
    if (m.size() < 2 || bins < 1) return 1;
    std::vector<BinSums> sums(static_cast<std::size_t>(bins));
    return theta(relativeTimes(m), m.value, frequency, bins, totalVariance(m.value), sums);
}

PeriodSearchResult FindPeriod(const TimeSeries& m, const PeriodSearchOptions& o) {
    PeriodSearchResult r;
    if (m.size() < 10 || !(o.minPeriodDays > 0) || !(o.maxPeriodDays > o.minPeriodDays) || o.bins < 2)
        return r;
    const std::vector<double> t = relativeTimes(m);
    const double span = *std::max_element(t.begin(), t.end());
    if (!(span > 0)) return r;
    const double s2 = totalVariance(m.value);
    const double fLow = 1 / o.maxPeriodDays, fHigh = 1 / o.minPeriodDays;
    const double df = 1 / (o.oversampling * span);
    const auto count = static_cast<std::size_t>(std::floor((fHigh - fLow) / df)) + 1;
    std::vector<BinSums> bins(static_cast<std::size_t>(o.bins));
    r.frequencies.resize(count);
    r.theta.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (o.stop && o.stop->load(std::memory_order_relaxed)) return PeriodSearchResult{};
        r.frequencies[k] = fLow + df * static_cast<double>(k);
        r.theta[k] = theta(t, m.value, r.frequencies[k], o.bins, s2, bins);
    }
    // The local minima of the coarse periodogram, best first.
    std::vector<std::size_t> minima;
    for (std::size_t k = 0; k < count; ++k) {
        const bool left = k == 0 || r.theta[k] <= r.theta[k - 1];
        const bool right = k + 1 == count || r.theta[k] < r.theta[k + 1];
        if (left && right) minima.push_back(k);
    }
    std::sort(minima.begin(), minima.end(), [&](std::size_t a, std::size_t b) { return r.theta[a] < r.theta[b]; });
    if (minima.size() > static_cast<std::size_t>(std::max(1, o.peaks))) minima.resize(static_cast<std::size_t>(std::max(1, o.peaks)));
    for (std::size_t k : minima) {
        // A grid ten times finer over the neighbouring coarse steps, then a
        // parabola through the lowest fine point and its neighbours.
        const int fine = 20;
        const double step = df / 10;
        double bestF = r.frequencies[k], bestTheta = r.theta[k];
        std::vector<double> fs, ths;
        for (int j = -fine; j <= fine; ++j) {
            const double f = r.frequencies[k] + step * j;
            if (f <= 0) continue;
            fs.push_back(f);
            ths.push_back(theta(t, m.value, f, o.bins, s2, bins));
        }
        const auto low = static_cast<std::size_t>(std::min_element(ths.begin(), ths.end()) - ths.begin());
        bestF = fs[low];
        bestTheta = ths[low];
        if (low > 0 && low + 1 < fs.size()) {
            const double a = ths[low - 1], b = ths[low], c = ths[low + 1];
            const double denom = a - 2 * b + c;
            if (denom > 0) {
                const double f = bestF + 0.5 * step * (a - c) / denom;
                const double th = theta(t, m.value, f, o.bins, s2, bins);
                if (th <= bestTheta) {
                    bestF = f;
                    bestTheta = th;
                }
            }
        }
        r.peaks.push_back({1 / bestF, bestTheta});
    }
    std::sort(r.peaks.begin(), r.peaks.end(), [](const PeriodPeak& a, const PeriodPeak& b) { return a.theta < b.theta; });
    if (r.peaks.empty()) return r;
    r.periodDays = r.peaks.front().periodDays;
    if (!hasSecondMinimum(m, r.periodDays)) {
        r.periodDays *= 2;
        r.doubled = true;
    }
    // The orbital period pinned by the harmonic fit, within a coarse step.
    r.periodDays = 1 / refineByHarmonics(t, m.value, 1 / r.periodDays, df / (r.doubled ? 2 : 1), HarmonicOrder);
    r.found = true;
    return r;
}

}  // namespace orv
