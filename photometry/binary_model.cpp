#include "photometry/binary_model.h"

#include "core/fast_atan.h"
#include "photometry/cut_rim.h"
#include "photometry/self_occultation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orv {
namespace {

constexpr double PiD = 3.141592653589793;
constexpr double TwoPiD = 2 * PiD;
constexpr double DegD = PiD / 180;
constexpr double ReferenceK = 5772;  // the flux unit is B_S of a blackbody at this temperature

// The single spinning star: a solar mass with a polar radius of one solar
// radius (the constants of the window's solver).
constexpr double SolarRadiusM = 6.95e8;   // m
constexpr double SolarMassKg = 1.989e30;  // kg
constexpr double GravityG = 6.672e-11;    // m^3 kg^-1 s^-2

// K = 2 pi^2 R_sun^3 / (G M_sun P^2) of the single spinning star (0 when it is
// drawn as a sphere).
double spinConstant(const BinaryModel& m) {
    const double P = m.spinPeriodDays * 86400;
    return m.tidal ? 2 * 3.141592653589793 * 3.141592653589793 * std::pow(SolarRadiusM, 3) /
                         (GravityG * SolarMassKg * P * P)
                   : 0;
}

// Gauss-Legendre points and weights on [0, 1], two points.
constexpr double Gauss2[2] = {0.5 - 0.28867513459481287, 0.5 + 0.28867513459481287};

// Subdivision of an element cut by the horizon or an eclipsing limb (stored:
// RefineSteps^2 points an element; a point the limb crosses is divided once
// more), or by the spot's edge (at build time).
constexpr int RefineSteps = 3;
constexpr int SpotRefineSteps = 4;
// A piece cut by an eclipsing limb whose one edge reaches across the limb
// less than this fraction of the other edge is cut into strips along the limb
// (eclipsedCell).
constexpr double AlongLimb = 0.2;
// Samples of an eclipsing star's limb around its projected centre; twice as
// many for a contact half, whose outline has corners where its cut's edge-on
// rim meets the neck's silhouette (near the quadratures the cubic through 64
// samples strays over the other half's elements next to the cut: -160 ppm at
// fill-out 0.9).
constexpr int LimbSamples = 64;
constexpr int ContactLimbSamples = 128;

// L(mu) of the law (limbDarkening), inline for the sums that take it at every point.
inline double lawAt(const LimbDarkening& ld, double mu) {
    switch (ld.law) {
        case LimbLaw::Linear: return 1 - ld.a * (1 - mu);
        case LimbLaw::Quadratic: return 1 - ld.a * (1 - mu) - ld.b * (1 - mu) * (1 - mu);
        case LimbLaw::SquareRoot: return 1 - ld.a * (1 - mu) - ld.b * (1 - std::sqrt(mu));
        case LimbLaw::Power2: return 1 - ld.a * (1 - std::pow(mu, ld.b));
    }
    return 1;
}

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3 add(const Vec3& a, const Vec3& b, double t) {
    return {a[0] + t * b[0], a[1] + t * b[1], a[2] + t * b[2]};
}
inline Vec3 sub3(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// The potential whose equipotential is a star's surface: Roche, or the rigidly
// spinning single star in units of its polar radius R,
//   Omega_s = R/|p| + K (x^2 + y^2)/R^2,  K = 2 pi^2 R_sun^3/(G M_sun P^2),
// whose surface is Omega_s = 1 (the pole at |p| = R).
struct Field {
    bool spin = false;
    double q = 0;
    double K = 0, R = 1;

    double value(const Vec3& p) const {
        if (!spin) return rochePotential(q, p);
        return R / norm(p) + K * (p[0] * p[0] + p[1] * p[1]) / (R * R);
    }
    Vec3 gradient(const Vec3& p) const {
        if (!spin) return rochePotentialGradient(q, p);
        const double r = norm(p);
        const double a = R / (r * r * r), b = 2 * K / (R * R);
        return {-a * p[0] + b * p[0], -a * p[1] + b * p[1], -a * p[2]};
    }
};

// Distance from c along the unit direction d to the equipotential Omega: the
// first crossing outwards, to 1e-13 relative; -1 if there is none before rMax.
double surfaceRadius(const Field& f, double Omega, const Vec3& c, const Vec3& d, double rGuess,
                     double rMax) {
    auto excess = [&](double r) { return f.value(add(c, d, r)) - Omega; };
    // The guess sets the first bracket and the outward step; a direction
    // that found no crossing before (an open surface beyond the outer
    // critical potential) hands on no usable guess, and a step that is not
    // outwards would never reach rMax.
    if (!(rGuess > 1e-6)) rGuess = std::min(0.3, 0.5 * rMax);
    double lo = 0.7 * rGuess;
    while (excess(lo) <= 0 && lo > 1e-9) lo *= 0.5;
    const double step = 0.05 * rGuess;
    double hi = lo;
    for (;;) {
        if (hi >= rMax) return -1;
        hi = std::fmin(hi + step, rMax);
        if (excess(hi) <= 0) break;
        lo = hi;
    }
    double r = 0.5 * (lo + hi);
    for (int n = 0; n < 100; ++n) {
        const Vec3 p = add(c, d, r);
        const double e = f.value(p) - Omega;
        if (e > 0)
            lo = r;
        else
            hi = r;
        const double slope = dot(f.gradient(p), d);
        double next = slope < 0 ? r - e / slope : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - r) <= 1e-14 * r || hi - lo <= 1e-14 * r) return next;
        r = next;
    }
    return r;
}

using Lobe = PreciseSurface::Lobe;
using Point = PreciseSurface::Point;
using Cell = PreciseSurface::Cell;

// Every surface here is its own mirror image in two planes through its
// centre: y = 0 (the line of centres and the orbital axis; for the single
// star, a plane through its spin axis), the normal of which is a lobe's axisW,
// and the plane normal to its axisU (the orbital plane; for the single star,
// x = 0). The first mirror takes the grid's azimuth beta to -beta, the second
// to pi - beta: vertex column k to nB - k and nB/2 - k, element column k to
// nB - 1 - k and nB/2 - 1 - k. The elements and their stored subdivisions
// past the first quarter of the columns are their twins' mirror images, made
// at no cost (the vertex radii are solved in every column: the limb searches
// read them, and where the two halves of a contact pair tie at the
// quadratures their outcome follows the radii's last bits). The planes'
// normals are coordinate axes, so a mirror image is exact.
inline Vec3 mirrorAcross(const Vec3& a, const Vec3& normal) { return add(a, normal, -2 * dot(a, normal)); }
inline bool mirrorsColumns(const Lobe& L) { return L.nB % 4 == 0; }

// The column whose mirror image the vertex column (vertex) or element column
// k is, with the mirror's plane normal; -1 for a column made directly.
int columnTwin(const Lobe& L, int k, bool vertex, Vec3& plane) {
    const int shift = vertex ? 0 : 1;
    if (k + shift > L.nB / 2) {
        plane = L.axisW;
        return L.nB - shift - k;
    }
    if (k + shift > L.nB / 4) {
        plane = L.axisU;
        return L.nB / 2 - shift - k;
    }
    return -1;
}

// The unit direction at polar angle alpha (from axisA) and azimuth beta, from
// their sines and cosines.
Vec3 direction(const Lobe& L, double sa, double ca, double sb, double cb) {
    return {ca * L.axisA[0] + sa * (cb * L.axisU[0] + sb * L.axisW[0]),
            ca * L.axisA[1] + sa * (cb * L.axisU[1] + sb * L.axisW[1]),
            ca * L.axisA[2] + sa * (cb * L.axisU[2] + sb * L.axisW[2])};
}

Vec3 direction(const Lobe& L, double alpha, double beta) {
    return direction(L, std::sin(alpha), std::cos(alpha), std::sin(beta), std::cos(beta));
}

// Catmull-Rom weights at fraction f between the second and third of four nodes.
inline void cubicWeights(double f, double w[4]) {
    const double f2 = f * f, f3 = f2 * f;
    w[0] = 0.5 * (-f3 + 2 * f2 - f);
    w[1] = 0.5 * (3 * f3 - 5 * f2 + 2);
    w[2] = 0.5 * (-3 * f3 + 4 * f2 + f);
    w[3] = 0.5 * (f3 - f2);
}

// Lagrange cubic weights at fraction f between the second and third of four
// equally spaced nodes (error of order step^4).
inline void lagrangeWeights(double f, double w[4]) {
    w[0] = -f * (f - 1) * (f - 2) / 6;
    w[1] = (f + 1) * (f - 1) * (f - 2) / 2;
    w[2] = -(f + 1) * f * (f - 2) / 2;
    w[3] = (f + 1) * f * (f - 1) / 6;
}

// k modulo n in 0..n-1 (n > 0); no division for k within a period of that.
inline int wrapIndex(int k, int n) {
    if (k >= n) {
        k -= n;
        if (k >= n) k %= n;
    } else if (k < 0) {
        k += n;
        if (k < 0) {
            k %= n;
            if (k < 0) k += n;
        }
    }
    return k;
}

// floor(x) for |x| < 2^31 (grid coordinates): the truncation, one lower for a
// negative non-integer; the same value as std::floor but for the sign of a
// zero, in a few instructions instead of the general sequence.
inline double floorOfCoordinate(double x) {
    const double t = static_cast<int>(x);
    return t > x ? t - 1 : t;
}

// The periodic Catmull-Rom cubic through v at fraction f past node k (0..n-1).
[[gnu::always_inline]] inline double periodicAt(const std::vector<double>& v, int k, double f) {
    const int n = static_cast<int>(v.size());
    double w[4];
    cubicWeights(f, w);
    double sum = 0;
    if (k >= 1 && k + 2 < n) {
        for (int m = 0; m < 4; ++m) sum += w[m] * v[k - 1 + m];
    } else {
        for (int m = 0; m < 4; ++m) sum += w[m] * v[wrapIndex(k - 1 + m, n)];
    }
    return sum;
}

double periodic(const std::vector<double>& v, double u) {
    const double fl = floorOfCoordinate(u);
    return periodicAt(v, wrapIndex(static_cast<int>(fl), static_cast<int>(v.size())), u - fl);
}

double alphaStartAt(const Lobe& L, double beta) {
    if (L.cutDistance <= 0) return 0;
    return periodic(L.alphaStart, beta / TwoPiD * L.nB);
}

// The grid's row coordinate s in 0..1 and the fraction of the way from the
// start angle to pi, with its derivative.
inline double rowMap(const Lobe& L, double s) { return L.clustered ? s * s * (3 - 2 * s) : s; }
inline double rowMapSlope(const Lobe& L, double s) { return L.clustered ? 6 * s * (1 - s) : 1; }
// The clustered map's inverse: the root s in 0..1 of 3 s^2 - 2 s^3 = t. It is
// odd about t = 1/2 (s(1 - t) = 1 - s(t)), and near t = 0 grows as sqrt(t/3),
// so on 0 <= u <= 1/2 it is a smooth function of z = sqrt(u): a Lagrange cubic
// through a table of it in z (to about 1e-7) and two Newton steps on
// F(s) = s^2 (3 - 2 s) - u, each squaring the relative error, give it to
// rounding. (0.5 - sin(asin(1 - 2t)/3), the closed form, costs two library
// calls and loses t's digits near 0 in 1 - 2t.)
inline double clusteredRowUnmap(double t) {
    constexpr int Nodes = 64;        // intervals of z over 0..ZEnd
    constexpr double ZEnd = 0.7072;  // just beyond sqrt(1/2)
    constexpr double Step = ZEnd / Nodes;
    static const auto table = [] {
        std::array<double, Nodes + 3> v{};  // s at z = i Step
        for (int i = 0; i < Nodes + 3; ++i) {
            const double z = i * Step;
            v[i] = 0.5 - std::sin(std::asin(1 - 2 * z * z) / 3);
        }
        return v;
    }();
    const bool upper = t > 0.5;
    const double u = std::clamp(upper ? 1 - t : t, 0.0, 0.5);
    const double x = std::sqrt(u) / Step;
    // The cubic through the nodes about the interval (the first four in the first).
    const int first = std::clamp(static_cast<int>(x) - 1, 0, Nodes - 1);
    double w[4];
    lagrangeWeights(x - first - 1, w);
    double s = w[0] * table[first] + w[1] * table[first + 1] + w[2] * table[first + 2] + w[3] * table[first + 3];
    for (int it = 0; it < 2; ++it) {
        const double slope = 6 * s * (1 - s);
        if (!(slope > 0)) break;
        s -= (s * s * (3 - 2 * s) - u) / slope;
    }
    return upper ? 1 - s : s;
}
inline double rowUnmap(const Lobe& L, double t) { return L.clustered ? clusteredRowUnmap(t) : t; }

// Vertex radius at row j (any integer) and column k (periodic). Beyond a closed
// pole the grid continues on the opposite meridian; beyond the neck cut the
// rows are mirrored.
double vertex(const Lobe& L, int j, int k) {
    const int nB = L.nB;
    auto at = [&](int jj, int kk) { return L.radius[jj * nB + ((kk % nB) + nB) % nB]; };
    if (j < 0) {
        // At the neck's cut the rows crowd (alpha - a0 grows as s^2), so the
        // radius is even in s to second order: mirror it.
        if (L.cutDistance > 0) return at(-j, k);
        return at(-j, k + nB / 2);
    }
    if (j > L.nA) return at(2 * L.nA - j, k + nB / 2);
    return at(j, k);
}

void padRadii(Lobe& L) {
    const int cols = L.nB + 3;
    L.padded.assign((L.nA + 3) * cols, 0);
    for (int j = -1; j <= L.nA + 1; ++j)
        for (int k = -1; k <= L.nB + 1; ++k) L.padded[(j + 1) * cols + (k + 1)] = vertex(L, j, k);
}

// The interpolation of the vertex radii is a product of Lagrange cubics in
// the row and the column coordinate: points that share a row coordinate s
// share the first's weights, points that share beta the second's.
struct GridWeights {
    int index = 0;  // the row j (or column k) before which the four nodes start
    double w[4] = {};
};
GridWeights rowWeights(const Lobe& L, double s) {
    const double t = s * L.nA;
    GridWeights g;
    g.index = static_cast<int>(floorOfCoordinate(t));
    if (g.index >= L.nA) g.index = L.nA - 1;
    if (g.index < 0) g.index = 0;
    lagrangeWeights(t - g.index, g.w);
    return g;
}
GridWeights columnWeights(const Lobe& L, double beta) {
    double u = beta / TwoPiD * L.nB;
    GridWeights g;
    const double fl = floorOfCoordinate(u);
    g.index = wrapIndex(static_cast<int>(fl), L.nB);
    u -= fl;
    lagrangeWeights(u, g.w);
    return g;
}
double radiusFrom(const Lobe& L, const GridWeights& row, const GridWeights& column) {
    if (L.sphere) return L.extent;
    const double* wj = row.w;
    const double* wk = column.w;
    const int cols = L.nB + 3;
    const double* row0 = L.padded.data() + row.index * cols + column.index;  // ghost-padded: row j-1, column k-1
    double sum = 0;
    for (int a = 0; a < 4; ++a) {
        const double* r = row0 + a * cols;
        sum += wj[a] * (wk[0] * r[0] + wk[1] * r[1] + wk[2] * r[2] + wk[3] * r[3]);
    }
    return sum;
}

double radiusAt(const Lobe& L, double s, double beta) {
    if (L.sphere) return L.extent;
    return radiusFrom(L, rowWeights(L, s), columnWeights(L, beta));
}

// Radius of the lobe's solid in any direction from its centre: the surface, or
// for a contact half the plane of the cut inside the neck's opening.
// The angles come from the direction cosines by atan2 alone: alpha =
// atan2(sqrt(cu^2 + cw^2), ca) keeps its precision at the poles, where acos(ca)
// loses half its digits.
// The direction is given by its cosines with axisA, axisU and axisW (a unit
// vector's); onCut, when given, is set where it meets the cut's plane.
double solidRadius(const Lobe& L, double ca, double cu, double cw, bool* onCut = nullptr) {
    if (L.sphere) return L.extent;
    const double alpha = fastAtan2(std::sqrt(cu * cu + cw * cw), ca);
    double beta = fastAtan2(cw, cu);
    if (beta < 0) beta += TwoPiD;
    // The column coordinate, shared by the opening's cubic (alphaStartAt) and
    // the radius's column weights (columnWeights): the same values.
    const double u = beta / TwoPiD * L.nB, fl = floorOfCoordinate(u), f = u - fl;
    GridWeights column;
    column.index = wrapIndex(static_cast<int>(fl), L.nB);
    const double a0 = L.cutDistance > 0 ? periodicAt(L.alphaStart, column.index, f) : 0;
    if (alpha < a0) {
        if (onCut != nullptr) *onCut = true;
        return L.cutDistance / ca;
    }
    lagrangeWeights(f, column.w);
    return radiusFrom(L, rowWeights(L, rowUnmap(L, (alpha - a0) / (PiD - a0))), column);
}

struct StarLaw {
    double tPole = 0, gPole = 1, beta = 0, albedo = 0;
    LimbDarkening limb;
    double fluxFactor = 1;
    bool spotted = false;
    Vec3 spotDir{};
    double spotCos = 1;  // cos of the spot radius
    double spotT = 0;
};

// The context of a build: model, fields, per-star laws.
struct Builder {
    const BinaryModel& m;
    Field field;
    StarLaw law[3];
    double bRef = 1;
};

// The angles of grid coordinates (s, beta): the neck's start angle a0 of the
// column, the polar angle alpha and the sines and cosines. Points that share a
// column share a0 and beta's; on a closed lobe (a0 = 0) points that share a row
// share alpha's.
struct GridAngles {
    double s = 0, beta = 0, a0 = 0, alpha = 0;
    double sa = 0, ca = 1, sb = 0, cb = 1;
};

GridAngles gridColumn(const Lobe& L, double beta) {
    GridAngles ga;
    ga.beta = beta;
    ga.a0 = alphaStartAt(L, beta);
    ga.sb = std::sin(beta);
    ga.cb = std::cos(beta);
    return ga;
}

// The column's angles completed at row s.
GridAngles gridAngles(const Lobe& L, GridAngles column, double s) {
    column.s = s;
    column.alpha = column.a0 + rowMap(L, s) * (PiD - column.a0);
    column.sa = std::sin(column.alpha);
    column.ca = std::cos(column.alpha);
    return column;
}

GridAngles gridAngles(const Lobe& L, double s, double beta) { return gridAngles(L, gridColumn(L, beta), s); }

// The surface's tangents ds dp/ds and db dp/dbeta at the grid point ga of a
// contact half, radius r, from the derivatives of the interpolations:
//   p = c + r d(alpha, beta),  alpha = a0(beta) + m(s) (pi - a0(beta)),
//   dp/ds    = r_s d + r alpha_s d_alpha,
//   dp/dbeta = r_beta d + r (alpha_beta d_alpha + d_beta).
void surfaceTangents(const Lobe& L, const GridAngles& ga, double r, double ds, double db, Vec3& tA, Vec3& tB) {
    // Slopes of the Lagrange weights (radii) and of the Catmull-Rom ones (a0).
    auto lagrangeSlopes = [](double f, double w[4]) {
        w[0] = -(3 * f * f - 6 * f + 2) / 6;
        w[1] = (3 * f * f - 4 * f - 1) / 2;
        w[2] = -(3 * f * f - 2 * f - 2) / 2;
        w[3] = (3 * f * f - 1) / 6;
    };
    const double t = ga.s * L.nA;
    double u = ga.beta / TwoPiD * L.nB;
    const int j = std::clamp(static_cast<int>(std::floor(t)), 0, L.nA - 1);
    int k = static_cast<int>(std::floor(u)) % L.nB;
    if (k < 0) k += L.nB;
    u -= std::floor(u);
    double wj[4], wk[4], dj[4], dk[4];
    lagrangeWeights(t - j, wj);
    lagrangeWeights(u, wk);
    lagrangeSlopes(t - j, dj);
    lagrangeSlopes(u, dk);
    const int cols = L.nB + 3;
    const double* row0 = L.padded.data() + j * cols + k;
    double rT = 0, rU = 0;
    for (int a = 0; a < 4; ++a) {
        const double* v = row0 + a * cols;
        rT += dj[a] * (wk[0] * v[0] + wk[1] * v[1] + wk[2] * v[2] + wk[3] * v[3]);
        rU += wj[a] * (dk[0] * v[0] + dk[1] * v[1] + dk[2] * v[2] + dk[3] * v[3]);
    }
    const double rS = rT * L.nA, rB = rU * L.nB / TwoPiD;
    double a0B = 0;
    {
        const int n = L.nB;
        const double x = ga.beta / TwoPiD * n;
        const double f = x - std::floor(x);
        int m = static_cast<int>(std::floor(x)) % n;
        if (m < 0) m += n;
        const double d[4] = {0.5 * (-3 * f * f + 4 * f - 1), 0.5 * (9 * f * f - 10 * f),
                             0.5 * (-9 * f * f + 8 * f + 1), 0.5 * (3 * f * f - 2 * f)};
        for (int c = 0; c < 4; ++c) a0B += d[c] * L.alphaStart[(m - 1 + c + n) % n];
        a0B *= n / TwoPiD;
    }
    const double alphaS = rowMapSlope(L, ga.s) * (PiD - ga.a0), alphaB = a0B * (1 - rowMap(L, ga.s));
    const double sa = ga.sa, ca = ga.ca, sb = ga.sb, cb = ga.cb;
    for (int x = 0; x < 3; ++x) {
        const double ring = cb * L.axisU[x] + sb * L.axisW[x];
        const double d = ca * L.axisA[x] + sa * ring;
        const double dAlpha = -sa * L.axisA[x] + ca * ring;
        const double dBeta = sa * (-sb * L.axisU[x] + cb * L.axisW[x]);
        tA[x] = ds * (rS * d + r * alphaS * dAlpha);
        tB[x] = db * (rB * d + r * (alphaB * dAlpha + dBeta));
    }
}

// A point of the surface at grid coordinates (s, beta) with the quadrature area
// ds dbeta; returns its gravity |grad Omega| in g.
// From the point's direction dir and radius r, when they are known.
Point surfacePointAt(const Lobe& L, const Field& f, const GridAngles& ga, const Vec3& dir, double r, double area,
                     double& g) {
    const double s = ga.s, a0 = ga.a0;
    Point P;
    P.p = add(L.centre, dir, r);
    if (L.sphere) {
        P.n = dir;
        g = 1;
    } else {
        const Vec3 grad = f.gradient(P.p);
        g = norm(grad);
        P.n = g > 0 ? Vec3{-grad[0] / g, -grad[1] / g, -grad[2] / g} : dir;
    }
    const double cosNormal = std::max(dot(dir, P.n), 1e-6);
    P.w = r * r * ga.sa * (PiD - a0) * rowMapSlope(L, s) / cosNormal * area;
    return P;
}

Point surfacePoint(const Lobe& L, const Field& f, const GridAngles& ga, double area, double& g, Vec3& dir) {
    dir = direction(L, ga.sa, ga.ca, ga.sb, ga.cb);
    return surfacePointAt(L, f, ga, dir, radiusAt(L, ga.s, ga.beta), area, g);
}

Point surfacePoint(const Lobe& L, const Field& f, double s, double beta, double area, double& g,
                   Vec3& dir) {
    return surfacePoint(L, f, gridAngles(L, s, beta), area, g, dir);
}

bool inSpot(const StarLaw& law, const Vec3& dir) {
    return law.spotted && dot(dir, law.spotDir) > law.spotCos;
}

// P(off + U(-a, a) + U(-b, b) > 0), U uniform: the share of a parallelogram
// footprint on the positive side of a line across it, off the signed distance
// of its centre and a, b half its two edges' extents across the line.
double shareAbove(double off, double a, double b) {
    if (a < b) std::swap(a, b);
    if (off >= a + b) return 1;
    if (off <= -(a + b)) return 0;
    if (b < 1e-4 * a) return std::clamp(0.5 + off / (2 * a), 0.0, 1.0);
    auto r2 = [](double t) { return t > 0 ? t * t / 2 : 0.0; };
    return (r2(off + a + b) - r2(off + a - b) - r2(off - a + b) + r2(off - a - b)) / (4 * a * b);
}

// The share of a footprint, the grid steps ds x db about ga, that lies inside
// the spot. The spot's edge is the small circle dir . spotDir = cos(radius)
// about the star's centre; across a footprint g = dir . spotDir - cos(radius)
// is taken as linear in the grid coordinates, its changes along the two steps
// from the footprint's edges. A point's light is then shared between the two
// temperatures, and the integral converges as the square of the element size
// where a point's being in or out made it converge as the first power.
double spotShare(const Lobe& L, const StarLaw& law, const GridAngles& ga, double ds, double db) {
    if (!law.spotted) return 0;
    auto g = [&](const GridAngles& x) { return dot(direction(L, x.sa, x.ca, x.sb, x.cb), law.spotDir) - law.spotCos; };
    const GridAngles low = gridColumn(L, ga.beta - db / 2), high = gridColumn(L, ga.beta + db / 2);
    const double alongA = g(gridAngles(L, ga, ga.s + ds / 2)) - g(gridAngles(L, ga, ga.s - ds / 2));
    const double alongB = g(gridAngles(L, high, ga.s)) - g(gridAngles(L, low, ga.s));
    return shareAbove(g(ga), 0.5 * std::fabs(alongA), 0.5 * std::fabs(alongB));
}

// A point's T^4 or intensity shared by its part f inside the spot: of(true)
// in the spot, of(false) outside it, the mean weighted by f across its edge.
template <class Of>
double spotShared(double f, Of of) {
    if (f == 0 || f == 1) return of(f == 1);
    return (1 - f) * of(false) + f * of(true);
}

// The gravity darkening (g / g_pole)^beta of T^4.
double gravityDarkening(const StarLaw& law, double g) {
    return law.beta == 0 ? 1 : std::pow(std::max(g, 0.0) / law.gPole, law.beta);
}

// T^4 of a surface point before reflection; tp4 the polar T^4, `darkening`
// the point's gravityDarkening.
double localT4(const StarLaw& law, double darkening, bool spot, double tp4) {
    if (spot) return std::pow(law.spotT, 4);
    return tp4 * darkening;
}

double normalIntensity(const Builder& b, const StarLaw& law, double t4) {
    return bandRadiance(b.m.passband, std::pow(t4, 0.25)) / b.bRef / law.fluxFactor;
}

// The lobes of the model, with their grids of vertex radii.
std::vector<Lobe> makeLobes(const BinaryModel& m, Field& field, PreciseSurface& out) {
    std::vector<Lobe> lobes;
    const int res = std::max(1, m.resolution);
    const int nA = 12 * res, nB = 24 * res;
    auto base = [&](int star) {
        Lobe L;
        L.star = star;
        L.nA = nA;
        L.nB = nB;
        return L;
    };

    if (!m.twoStars) {
        // One star spinning about z; the grid's axis is the rotation axis.
        Lobe L = base(1);
        L.centre = {0, 0, 0};
        L.axisA = {0, 0, 1};
        L.axisU = {1, 0, 0};
        L.axisW = {0, 1, 0};
        field.spin = true;
        field.R = m.star1.polarRadius;
        field.K = spinConstant(m);
        if (field.K > 4.0 / 27) throw std::domain_error("the single star spins faster than break-up");
        L.sphere = !m.tidal;
        lobes.push_back(L);
    } else {
        for (int star = 1; star <= 2; ++star) {
            Lobe L = base(star);
            L.centre = star == 1 ? Vec3{0, 0, 0} : Vec3{1, 0, 0};
            L.axisA = star == 1 ? Vec3{1, 0, 0} : Vec3{-1, 0, 0};
            L.axisU = {0, 0, 1};
            L.axisW = cross(L.axisA, L.axisU);
            L.sphere = !m.tidal;
            lobes.push_back(L);
        }
        field.q = m.q;
    }

    const CriticalPoint l1 = m.twoStars ? innerCriticalPoint(m.q) : CriticalPoint{};
    for (Lobe& L : lobes) {
        const StarModel& sm = L.star == 1 ? m.star1 : m.star2;
        if (L.sphere) {
            L.extent = sm.polarRadius;
            continue;
        }
        // The potential of the surface.
        double Omega = 1;
        const StarId id = L.star == 1 ? StarId::Star1 : StarId::Star2;
        const double l1Distance = L.star == 1 ? l1.x : 1 - l1.x;
        bool atLobe = false;
        if (m.twoStars) {
            Omega = m.contact ? polarPotential(m.q, StarId::Star1, m.star1.polarRadius)
                              : polarPotential(m.q, id, sm.polarRadius);
            if (m.contact && !(Omega < l1.Omega)) {
                // A "contact" pair inside its lobes is two detached stars on
                // star 1's potential: nothing to join.
                atLobe = false;
            } else if (!m.contact && Omega <= l1.Omega) {
                Omega = l1.Omega;  // overflowing a lobe without contact: held on the lobe
                atLobe = true;
            }
            if (m.contact && Omega < l1.Omega) L.cutDistance = l1Distance;
            L.clustered = atLobe || L.cutDistance > 0;
        }
        L.Omega = Omega;
        if (L.star == 1) out.star1AtLobe = atLobe;
        if (L.star == 2) out.star2AtLobe = atLobe;

        const double rPole = m.twoStars ? std::max(polarRadiusOnPotential(m.q, id, Omega), 1e-6)
                                        : sm.polarRadius;
        // The opening of the neck in the cut plane, per column.
        L.alphaStart.assign(L.nB, 0);
        if (L.cutDistance > 0) {
            const Vec3 planeCentre = add(L.centre, L.axisA, L.cutDistance);
            for (int k = 0; k < L.nB; ++k) {
                const double beta = TwoPiD * k / L.nB;
                const Vec3 e = direction(L, PiD / 2, beta);
                const double rho = surfaceRadius(field, Omega, planeCentre, e, rPole, 2);
                L.alphaStart[k] = std::atan2(std::max(rho, 0.0), L.cutDistance);
            }
        }
        L.radius.assign((L.nA + 1) * L.nB, rPole);
        for (int k = 0; k < L.nB; ++k) {
            const double beta = TwoPiD * k / L.nB;
            const double a0 = L.alphaStart[k];
            double guess = rPole;
            for (int j = 0; j <= L.nA; ++j) {
                const double s = static_cast<double>(j) / L.nA;
                const double alpha = a0 + rowMap(L, s) * (PiD - a0);
                const Vec3 d = direction(L, alpha, beta);
                const double towards = dot(d, L.axisA);
                double r;
                if (j == 0 && L.cutDistance > 0) {
                    r = L.cutDistance / std::cos(a0);
                } else if (j == 0 && atLobe) {
                    r = l1Distance;  // the tip of the lobe at L1
                } else {
                    double rMax = m.twoStars ? 2.0 : 3 * sm.polarRadius;
                    if (m.twoStars && towards > 1e-9)
                        rMax = std::min(rMax, l1Distance / towards * (1 + 1e-12));
                    r = surfaceRadius(field, Omega, L.centre, d, guess, rMax);
                    // No crossing: the row ends at the neck's cut plane when the
                    // direction meets it, else at the search's limit.
                    if (r < 0) r = L.cutDistance > 0 && towards > 1e-9 ? L.cutDistance / towards : rMax;
                }
                L.radius[j * L.nB + k] = r;
                guess = r;
                L.extent = std::max(L.extent, r);
            }
        }
        padRadii(L);
        L.neckClip = ownNeckClip(L);
    }
    return lobes;
}

// Base points of every element: 2 x 2 Gauss points, more where the spot's edge
// crosses the element. Fills the cells' geometry and the points' position,
// normal and area; gravities and the points' shares in the spot (spotShare, over
// each Gauss point's quarter of its element) are returned for the temperatures,
// and for each point the point whose mirror image it is (-1 for one made
// directly).
void makeElements(Lobe& L, const Field& f, const StarLaw& law, std::vector<double>& gravity,
                  std::vector<double>& spotted, std::vector<int>& twinOf) {
    const double ds = 1.0 / L.nA, db = TwoPiD / L.nB;
    // The grid's vertices, each shared by four elements as a corner.
    struct Corner {
        Vec3 p, n;
        bool spot = false;
    };
    const int cols = L.nB + 1;
    // Without a spot on the star its elements mirror too (spot flags and
    // subdivision at the spot's edge do not).
    const bool mirrored = mirrorsColumns(L) && !law.spotted;
    std::vector<Corner> corners((L.nA + 1) * cols);
    for (int j = 0; j <= L.nA; ++j)
        for (int k = 0; k <= L.nB; ++k) {
            Vec3 plane;
            if (const int t = mirrored ? columnTwin(L, k, true, plane) : -1; t >= 0) {
                const Corner& twin = corners[j * cols + t];
                corners[j * cols + k] = {mirrorAcross(twin.p, plane), mirrorAcross(twin.n, plane), false};
                continue;
            }
            double g;
            Vec3 cdir;
            const Point P = surfacePoint(L, f, j * ds, k * db, 0, g, cdir);
            corners[j * cols + k] = {P.p, P.n, inSpot(law, cdir)};
        }
    for (int j = 0; j < L.nA; ++j) {
        for (int k = 0; k < L.nB; ++k) {
            Cell c;
            c.j = j;
            c.k = k;
            c.first = static_cast<int>(L.points.size());
            Vec3 plane;
            if (const int t = mirrored ? columnTwin(L, k, false, plane) : -1; t >= 0) {
                // The twin's 2 x 2 Gauss points, each column's order reversed.
                static_assert(sizeof(Cell) == 5 * sizeof(int) + 2 * sizeof(Vec3) + 4 * sizeof(double) + 4,
                              "a new member of Cell needs its mirror image here");
                const Cell twin = L.cells[j * L.nB + t];
                c.centre = mirrorAcross(twin.centre, plane);
                c.normal = mirrorAcross(twin.normal, plane);
                c.size = twin.size;
                c.spread = twin.spread;
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b) {
                        const int from = twin.first + 2 * a + (1 - b);
                        Point P = L.points[from];
                        P.p = mirrorAcross(P.p, plane);
                        P.n = mirrorAcross(P.n, plane);
                        const double g = gravity[from];
                        L.points.push_back(P);
                        gravity.push_back(g);
                        spotted.push_back(0);
                        twinOf.push_back(from);
                    }
                c.count = 4;
                L.cells.push_back(c);
                continue;
            }
            double g;
            Vec3 dir;
            const Point mid = surfacePoint(L, f, (j + 0.5) * ds, (k + 0.5) * db, 0, g, dir);
            c.centre = mid.p;
            c.normal = mid.n;
            // Corners: the bounding radius and the spread of the normals.
            double size = 0, spread = 0;
            bool anySpot = inSpot(law, dir), allSpot = anySpot;
            for (int cj = 0; cj <= 1; ++cj)
                for (int ck = 0; ck <= 1; ++ck) {
                    const Corner& corner = corners[(j + cj) * cols + k + ck];
                    size = std::max(size, norm(sub3(corner.p, c.centre)));
                    spread = std::max(spread, norm(cross(corner.n, c.normal)));
                    anySpot = anySpot || corner.spot;
                    allSpot = allSpot && corner.spot;
                }
            c.size = size;
            c.spread = std::min(1.0, 1.5 * spread + 1e-9);
            const int steps = anySpot != allSpot ? SpotRefineSteps : 1;
            const double sub = 1.0 / steps;
            for (int a = 0; a < steps; ++a)
                for (int b = 0; b < steps; ++b)
                    for (int ga = 0; ga < 2; ++ga)
                        for (int gb = 0; gb < 2; ++gb) {
                            const double s = (j + (a + Gauss2[ga]) * sub) * ds;
                            const double beta = (k + (b + Gauss2[gb]) * sub) * db;
                            Vec3 pdir;
                            Point P = surfacePoint(L, f, s, beta, 0.25 * ds * db * sub * sub, g, pdir);
                            L.points.push_back(P);
                            gravity.push_back(g);
                            const GridAngles quarter =
                                gridAngles(L, (j + (a + 0.25 + 0.5 * ga) * sub) * ds, (k + (b + 0.25 + 0.5 * gb) * sub) * db);
                            spotted.push_back(spotShare(L, law, quarter, 0.5 * sub * ds, 0.5 * sub * db));
                            twinOf.push_back(-1);
                        }
            c.count = static_cast<int>(L.points.size()) - c.first;
            L.cells.push_back(c);
        }
    }
}

// Reflection: the bolometric T^4 each point gains from the other star's light,
//   E(r) = sum over the other star's quadrature points of
//          (sigma T^4 / pi) L(mu_s)/fluxFactor mu_s mu_r dA / d^2,
// counted where source and receiver face each other (in T^4 units:
// sigma T'^4 = sigma T^4 + albedo E). Every quadrature point is a source of its
// own: the 2 x 2 Gauss rule per element keeps the sum's error far below that of
// lumping elements together, which at the smallest distances of a close pair is
// of order (size/distance)^2 of the light. E is smooth over the receiving star,
// so it is summed on the vertices of the receiver's grid (at most the default
// one) and interpolated (cubic) to its quadrature points; the points of an element subdivided at the spot's
// edge share the element's mean.
void reflect(std::vector<Lobe>& lobes, const std::vector<std::vector<double>>& t4,
             const StarLaw laws[3], const Field& field, std::vector<std::vector<double>>& heat) {
    struct Source {
        Vec3 p, areaVector;
        double perArea = 0, t4 = 0;  // 1 / area
    };
    for (std::size_t l = 0; l < lobes.size(); ++l) {
        Lobe& R = lobes[l];
        const StarLaw& recv = laws[R.star];
        for (std::size_t o = 0; o < lobes.size(); ++o) {
            if (lobes[o].star == R.star) continue;
            const StarLaw& emit = laws[lobes[o].star];
            const Lobe& other = lobes[o];
            // The points of the other star that face some part of this one, by
            // element (centre, normal, size and spread bound its points).
            struct Group {
                Vec3 centre, normal;
                double size = 0, spread = 0;
                std::size_t first = 0, last = 0;
            };
            // The groups gathered by blocks of BlockCells x BlockCells
            // elements, each bounded by a sphere about the mean of its points
            // and the largest deviation of their normals from their mean
            // direction: a receiver below the horizon of every point of a
            // block, or a block wholly below the receiver's horizon, takes
            // nothing from it, and the block is passed over as a whole (each
            // of its points would be skipped: the sum is the same).
            struct Block {
                Vec3 centre{}, axis{};
                double radius = 0, deviation = 0;
                std::size_t first = 0, last = 0;  // its groups
            };
            constexpr int BlockCells = 4;
            std::vector<Source> facing;
            std::vector<Group> groups;
            std::vector<Block> blocks;
            for (int bj = 0; bj < other.nA; bj += BlockCells)
                for (int bk = 0; bk < other.nB; bk += BlockCells) {
                    Block block;
                    block.first = groups.size();
                    const std::size_t firstPoint = facing.size();
                    Vec3 normals{0, 0, 0};
                    for (int j = bj; j < std::min(bj + BlockCells, other.nA); ++j)
                        for (int k = bk; k < std::min(bk + BlockCells, other.nB); ++k) {
                            const Cell& c = other.cells[j * other.nB + k];
                            Group g{c.centre, c.normal, c.size, c.spread, facing.size(), 0};
                            for (int i = c.first; i < c.first + c.count; ++i) {
                                const Point& P = other.points[i];
                                if (dot(P.n, sub3(R.centre, P.p)) < -R.extent) continue;
                                facing.push_back(
                                    {P.p, {P.n[0] * P.w, P.n[1] * P.w, P.n[2] * P.w}, 1 / P.w, t4[o][i]});
                                block.centre = add(block.centre, P.p, 1);
                                normals = add(normals, P.n, 1);
                            }
                            g.last = facing.size();
                            if (g.last > g.first) groups.push_back(g);
                        }
                    block.last = groups.size();
                    const std::size_t count = facing.size() - firstPoint;
                    if (count == 0) continue;
                    block.centre = {block.centre[0] / count, block.centre[1] / count, block.centre[2] / count};
                    const double len = norm(normals);
                    block.axis = len > 0 ? Vec3{normals[0] / len, normals[1] / len, normals[2] / len} : Vec3{};
                    for (std::size_t i = firstPoint; i < facing.size(); ++i) {
                        const Source& src = facing[i];
                        const Vec3 n = {src.areaVector[0] * src.perArea, src.areaVector[1] * src.perArea,
                                        src.areaVector[2] * src.perArea};
                        block.radius = std::max(block.radius, norm(sub3(src.p, block.centre)));
                        block.deviation = std::max(block.deviation, norm(sub3(n, block.axis)));
                    }
                    // A margin far above the rounding of the points' own tests.
                    block.radius = block.radius * (1 + 1e-9) + 1e-12;
                    block.deviation = block.deviation * (1 + 1e-9) + 1e-12;
                    blocks.push_back(block);
                }
            // Emission per unit projected area: sigma T^4 / pi / fluxFactor.
            const double toEmission = 1 / PiD / emit.fluxFactor;
            // The sum with the source's law inlined (it runs over every pair):
            //   mu_s dA = away / d,  E += t4 L(mu_s) away towards / d^4.
            auto sumWith = [&](const Vec3& at, const Vec3& normal, auto law) {
                double E = 0;
                for (const Block& b : blocks) {
                    // Every point p of the block below this point's horizon, or
                    // this point below the horizon of every p:
                    //   (p - at) . normal <= (centre - at) . normal + radius,
                    //   (p - at) . n_p >= (centre - at) . axis - radius - deviation |p - at|.
                    const Vec3 db = sub3(b.centre, at);
                    if (dot(normal, db) + b.radius < 0) continue;
                    if (dot(b.axis, db) - b.radius - b.deviation * (norm(db) + b.radius) > 0) continue;
                    for (std::size_t gi = b.first; gi < b.last; ++gi) {
                        const Group& g = groups[gi];
                        // Skip an element wholly below this point's horizon, or this
                        // point below the horizon of all of the element (its normals
                        // within 2 spread of the centre's, its points within size).
                        const Vec3 dc = sub3(g.centre, at);
                        if (dot(normal, dc) < -g.size) continue;
                        if (-dot(g.normal, dc) + 2 * g.spread * (norm(dc) + g.size) + g.size < 0) continue;
                        for (std::size_t i = g.first; i < g.last; ++i) {
                            const Source& src = facing[i];
                            const Vec3 d = sub3(src.p, at);
                            const double towards = dot(normal, d);
                            if (towards <= 0) continue;
                            const double away = -dot(src.areaVector, d);
                            if (away <= 0) continue;
                            const double inv2 = 1 / dot(d, d);
                            const double muS = away * std::sqrt(inv2) * src.perArea;
                            E += src.t4 * law(muS) * away * towards * inv2 * inv2;
                        }
                    }
                }
                return E;
            };
            const LimbDarkening ld = emit.limb;
            auto irradiation = [&](const Vec3& at, const Vec3& normal) {
                switch (ld.law) {
                    case LimbLaw::Linear:
                        return sumWith(at, normal, [&](double mu) { return 1 - ld.a * (1 - mu); });
                    case LimbLaw::Quadratic:
                        return sumWith(at, normal, [&](double mu) {
                            return 1 - ld.a * (1 - mu) - ld.b * (1 - mu) * (1 - mu);
                        });
                    default:
                        return sumWith(at, normal, [&](double mu) { return limbDarkening(ld, mu); });
                }
            };
            // The irradiation on the vertices of a grid over this star, cubic
            // between them (it is smooth: a sum over the other star's surface).
            // At most the default grid's 24 x 48: finer adds nothing measurable
            // (against a grid of 96 x 192 the heating of a contact pair differs by
            // 2e-6 of its light) and would cost the square of the refinement.
            const int nAE = std::min(R.nA, 24), nBE = std::min(R.nB, 48);
            std::vector<double> grid((nAE + 1) * nBE, 0.0);
            // Without a spot both stars, their temperatures and so the heating
            // are symmetric about the orbital plane (z -> -z: beta -> pi - beta)
            // and about the plane of the line of centres and the orbital axis
            // (y -> -y: beta -> -beta): a quarter of the columns is summed and
            // mirrored.
            const bool symmetric = !laws[1].spotted && !laws[2].spotted && nBE % 4 == 0;
            const int kLast = symmetric ? nBE / 4 : nBE - 1;
            for (int j = 0; j <= nAE; ++j)
                for (int k = 0; k <= kLast; ++k) {
                    double g;
                    Vec3 dir;
                    const Point P = surfacePoint(R, field, double(j) / nAE, TwoPiD * k / nBE, 0, g, dir);
                    // Nothing of the other star (inside a sphere of its extent) is
                    // above this point's horizon.
                    const Vec3 toOther = sub3(other.centre, P.p);
                    const double D = norm(toOther);
                    if (D > other.extent && dot(P.n, toOther) / D < -other.extent / D) continue;
                    const double E = irradiation(P.p, P.n);
                    grid[j * nBE + k] = E;
                    if (symmetric)
                        for (int mirror : {nBE - k, nBE / 2 - k, nBE / 2 + k})
                            grid[j * nBE + (mirror + nBE) % nBE] = E;
                }
            // The grid with its rows clamped at both ends and its columns
            // wrapped, one row and column before it and two after.
            const int wide = nBE + 3;
            std::vector<double> padded((nAE + 4) * wide);
            for (int j = -1; j <= nAE + 2; ++j)
                for (int k = -1; k <= nBE + 1; ++k)
                    padded[(j + 1) * wide + k + 1] = grid[std::clamp(j, 0, nAE) * nBE + (k % nBE + nBE) % nBE];
            auto heatAt = [&](double s, double beta) {
                const double u = s * nAE, v = beta / TwoPiD * nBE;
                const int j = std::clamp(static_cast<int>(std::floor(u)), 0, nAE - 1);
                const int k = std::clamp(static_cast<int>(std::floor(v)), 0, nBE - 1);
                double wj[4], wk[4];
                cubicWeights(u - j, wj);
                cubicWeights(v - k, wk);
                double sum = 0;
                const double* row = padded.data() + j * wide + k;  // row j - 1, column k - 1
                for (int a = 0; a < 4; ++a, row += wide)
                    for (int c = 0; c < 4; ++c) sum += wj[a] * wk[c] * row[c];
                return std::max(sum, 0.0);
            };
            const double ds = 1.0 / R.nA, db = TwoPiD / R.nB;
            for (Cell& c : R.cells) {
                // Each quadrature point its own irradiation (in the order the
                // elements made them); the element's mean for the points made
                // when it is subdivided.
                const int steps = c.count == 4 ? 1 : SpotRefineSteps;
                const double sub = 1.0 / steps;
                double sum = 0, area = 0;
                int i = c.first;
                for (int a = 0; a < steps; ++a)
                    for (int b = 0; b < steps; ++b)
                        for (double ga : Gauss2)
                            for (double gb : Gauss2) {
                                const double E = recv.albedo * toEmission *
                                                 heatAt((c.j + (a + ga) * sub) * ds, (c.k + (b + gb) * sub) * db);
                                heat[l][i] += E;
                                sum += R.points[i].w * E;
                                area += R.points[i].w;
                                ++i;
                            }
                c.heatT4 += sum / area;
            }
        }
    }
}

StarLaw starLaw(const BinaryModel& m, int star) {
    const StarModel& sm = star == 1 ? m.star1 : m.star2;
    StarLaw law;
    law.limb = sm.limb;
    law.fluxFactor = limbDarkeningFluxFactor(sm.limb);
    law.beta = m.tidal ? sm.beta.value_or(automaticBeta(sm.temperatureK)) : 0;
    law.albedo = sm.albedo.value_or(automaticAlbedo(sm.temperatureK));
    law.tPole = sm.temperatureK;
    if (m.spot.active && m.spot.star == star && (star == 1 || m.twoStars)) {
        law.spotted = true;
        const double lat = m.spot.latitudeDeg * DegD, lon = m.spot.longitudeDeg * DegD;
        // Longitude from the companion's direction (+x seen from star 1, -x
        // from star 2), growing with the orbital motion (about +z).
        const double side = star == 1 ? 1 : -1;
        law.spotDir = {side * std::cos(lat) * std::cos(lon), side * std::cos(lat) * std::sin(lon),
                       std::sin(lat)};
        law.spotCos = std::cos(m.spot.radiusDeg * DegD);
        law.spotT = m.spot.temperatureK;
    }
    return law;
}

// Everything the per-phase sum needs of the view.
struct View {
    Vec3 v, e1, e2;
};

View viewAt(double inclination, double phase) {
    // Observer direction in the rotating frame; at phase 0 star 2 (at +x) is
    // in front, and the hemisphere below the orbital plane faces the observer
    // as in the window's drawing.
    // The phase is taken into 0..1/2 first and the sine's sign restored, so
    // that mirrored phases p and 1 - p see exactly mirrored views (y -> -y):
    // at the quadratures, where the halves' depths along v tie, the same half
    // is then taken to be in front.
    const double si = std::sin(inclination), ci = std::cos(inclination);
    const double u = phase - std::floor(phase);
    const bool secondHalf = u > 0.5;
    const double angle = TwoPiD * (secondHalf ? 1 - u : u);
    const double c = std::cos(angle), s = secondHalf ? -std::sin(angle) : std::sin(angle);
    View w;
    w.v = {si * c, -si * s, -ci};
    // Sky axes: any orthonormal pair perpendicular to v.
    const Vec3 up = std::fabs(w.v[2]) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 e1 = cross(up, w.v);
    const double n1 = norm(e1);
    w.e1 = {e1[0] / n1, e1[1] / n1, e1[2] / n1};
    w.e2 = cross(w.v, w.e1);
    return w;
}

// The limb of an occulting lobe as a function of the position angle psi about
// its projected centre: on the plane through the centre spanned by the sky
// direction e(psi) and the line of sight, the largest extent along e(psi).
// Between samples it is a cubic through four of them. Where the outline has a
// corner (a contact half's, where the rim of its cut takes over from the
// surface's tangency; near the quadratures the corner is as sharp as the cut is
// nearly edge-on) a cubic across it strays over the elements beside the cut:
// the interval holding the corner has samples FineSteps times as dense, taken
// linearly, and its neighbours a cubic through samples on their own side.
struct Limb {
    static constexpr int FineSteps = 2;
    bool circle = false;
    double radius = 0;
    double least = 0, largest = 0;  // bounds of the limb's distance from the centre
    std::vector<double> samples;  // at psi = 2 pi n / samples.size()
    // Per interval [n, n + 1] (none without corners): the first of its
    // FineSteps + 1 values in `fine` (from sample n to n + 1) or -1, and the
    // shift of its cubic's four samples (n - 1 + shift ... n + 2 + shift).
    std::vector<int> fineFirst;
    std::vector<signed char> shift;
    std::vector<double> fine;
    void bound() {
        auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        double l = *lo, h = *hi;
        for (double x : fine) {
            l = std::min(l, x);
            h = std::max(h, x);
        }
        // The interpolation between samples may stray a little beyond them.
        least = l * (1 - 1e-3);
        largest = h * (1 + 1e-3);
    }
    double at(double psi) const {
        if (circle) return radius;
        // Lagrange cubic through four samples, periodic (error of order step^4).
        const int n = static_cast<int>(samples.size());
        const double u = psi * (1 / TwoPiD) * n;
        const double fl = floorOfCoordinate(u);
        double f = u - fl;
        const int k = wrapIndex(static_cast<int>(fl), n);
        int first = k - 1;
        if (!fineFirst.empty()) {
            if (const int i = fineFirst[k]; i >= 0) {
                const double x = f * FineSteps;
                const int m = std::min(static_cast<int>(x), FineSteps - 1);
                const double t = x - m;
                return (1 - t) * fine[i + m] + t * fine[i + m + 1];
            }
            first += shift[k];
            f -= shift[k];
        }
        double p0, p1, p2, p3;
        if (first >= 0 && first + 3 < n) {  // away from the seam: no wrapping
            const double* p = samples.data() + first;
            p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
        } else {
            p0 = samples[wrapIndex(first, n)], p1 = samples[wrapIndex(first + 1, n)];
            p2 = samples[wrapIndex(first + 2, n)], p3 = samples[wrapIndex(first + 3, n)];
        }
        // (the weights' divisions by 6 and 2 as products, off the path to the result)
        const double fm1 = f - 1, fm2 = f - 2, fp1 = f + 1;
        return (p3 * (fp1 * f * fm1) - p0 * (f * fm1 * fm2)) * (1.0 / 6) +
               (p1 * (fp1 * fm1 * fm2) - p2 * (fp1 * f * fm2)) * 0.5;
    }
};

// The sky direction e(psi).
Vec3 skyDirection(const View& w, double psi) {
    return add(Vec3{std::cos(psi) * w.e1[0], std::cos(psi) * w.e1[1], std::cos(psi) * w.e1[2]}, w.e2,
               std::sin(psi));
}

// cos h and sin h for a small turn (|h| <= 0.2) by their series to h^17 and
// h^16 (the terms left out are below 1e-24).
struct Turn {
    double c = 1, s = 0;
};
inline Turn smallTurn(double h) {
    // 1/n!, n = 0..17 (the factorials are exact doubles).
    static constexpr auto Inverse = [] {
        std::array<double, 18> v{};
        double f = 1;
        for (int n = 0; n < 18; ++n) {
            if (n > 0) f *= n;
            v[n] = 1 / f;
        }
        return v;
    }();
    const double h2 = h * h;
    double c = Inverse[16], s = Inverse[17];
    for (int n = 14; n >= 0; n -= 2) {
        c = Inverse[n] - h2 * c;
        s = Inverse[n + 1] - h2 * s;
    }
    return {c, h * s};
}

// Follows the largest value of a plane's extent function, a in (-1.5, 1.5),
// from plane to plane: a golden-section search on the first plane, then
// parabolas through three points (the limb moves smoothly with psi). The
// function is given cos a and sin a (a parabola's outer points take theirs from
// the middle one's by the angle sums) and notes where it is not smooth (a
// clip, the cut's plane).
//
// Where the planes before give a guess of the optimum (the parabola through
// the last three planes' optima, or the line through two), one parabola 0.002
// radians wide about the guess: where the function is smooth over it, opens
// downwards like the plane before's and has its vertex within a quarter of its
// width of the guess, the vertex's value is the extent (to about offset x
// width^2 x the third derivative / 6, as close as the two parabolas below come).
// Otherwise, as without a guess, two parabolas 0.02 and 0.002 radians wide
// about the previous plane's optimum, the second's vertex giving the extent:
// where the function has a kink the search goes as it always has. Where the
// first of those had to stop at the end of its reach (the optimum moving
// faster than 0.022 a plane, the search lagging behind it), the next plane
// takes no guess: it would fail in all but one in a hundred such planes.
// Its result depends only on its state and the function's values.
struct ExtremeTracker {
    double aStar = 0;
    bool started = false;
    // The optima of the last planes met (newest first, `known` of them) and
    // their indices in planes; the last parabola's second difference over its
    // width squared.
    int known = 0;
    std::array<double, 3> xs{}, as{};
    double curvature = 0;
    // The last plane's first parabola found the optimum beyond its reach: the
    // optimum runs ahead of the search, and the next guess would fail as well.
    bool lagging = false;
    bool operator==(const ExtremeTracker&) const = default;

    // x: the plane's index, taken modulo period for the steps between planes;
    // firstStep: the first parabola's spacing without a guess; wider (and no
    // guess taken) for a search started away from the plane's extreme, which
    // takes three parabolas.
    template <class F>
    double next(F&& extent, double x, int period, double firstStep = 0.02) {
        const double value = find(extent, x, period, firstStep);
        xs = {x, xs[0], xs[1]};
        as = {aStar, as[0], as[1]};
        known = std::min(known + 1, 3);
        return value;
    }

private:
    // The parabola through the three points h apart about aStar: moves aStar
    // to its vertex (by `moved`, at most h) and returns the vertex's value
    // where it lies within h and the parabola opens downwards, else -1.
    template <class F>
    double parabola(F&& extent, double h, double& moved, bool& kink) {
        const double c0 = std::cos(aStar), s0 = std::sin(aStar);
        const Turn t = smallTurn(h);
        const double fm = extent(c0 * t.c + s0 * t.s, s0 * t.c - c0 * t.s, kink), f0 = extent(c0, s0, kink),
                     fp = extent(c0 * t.c - s0 * t.s, s0 * t.c + c0 * t.s, kink);
        const double curv = fm - 2 * f0 + fp;
        curvature = curv / (h * h);
        double stepTo = curv < 0 ? 0.5 * h * (fm - fp) / curv : (fp > fm ? h : -h);
        const bool inside = std::fabs(stepTo) <= h;
        stepTo = std::clamp(stepTo, -h, h);
        moved = stepTo;
        aStar = std::clamp(aStar + stepTo, -1.5, 1.5);
        return curv < 0 && inside ? f0 - (fp - fm) * (fp - fm) / (8 * curv) : -1;
    }

    // The optimum at plane x by the Lagrange polynomial through the planes
    // before (all within a plane of each other; steps of whole or half planes,
    // exact); false without two such planes.
    bool guess(double x, int period, double& a) const {
        auto steps = [&](double dx) { return dx > 0.5 * period ? dx - period : dx < -0.5 * period ? dx + period : dx; };
        // The planes' positions relative to the last one.
        double t[3] = {0, 0, 0};
        int n = 1;
        for (; n < known; ++n) {
            const double step = steps(xs[n - 1] - xs[n]);
            if (step == 0 || std::fabs(step) > 1) break;
            t[n] = t[n - 1] - step;
        }
        const double at = steps(x - xs[0]);
        if (n < 2 || std::fabs(at) > 1) return false;
        a = 0;
        for (int i = 0; i < n; ++i) {
            double w = 1;
            for (int j = 0; j < n; ++j)
                if (j != i) w *= (at - t[j]) / (t[i] - t[j]);
            a += w * as[i];
        }
        a = std::clamp(a, -1.5, 1.5);
        return true;
    }

    template <class F>
    double find(F&& extent, double x, int period, double firstStep) {
        bool kink = false;
        auto at = [&](double a) { return extent(std::cos(a), std::sin(a), kink); };
        if (!started) {
            started = true;
            double lo = -1.5, hi = 1.5;
            constexpr double gr = 0.6180339887498949;
            double x1 = hi - gr * (hi - lo), x2 = lo + gr * (hi - lo);
            double f1 = at(x1), f2 = at(x2);
            for (int it = 0; it < 40; ++it) {
                if (f1 < f2) {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + gr * (hi - lo);
                    f2 = at(x2);
                } else {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - gr * (hi - lo);
                    f1 = at(x1);
                }
            }
            aStar = 0.5 * (lo + hi);
            return at(aStar);
        }
        const double from = aStar;
        if (double a; firstStep == 0.02 && curvature < 0 && !lagging && guess(x, period, a)) {
            const double before = curvature;
            aStar = a;
            constexpr double h = 0.002;
            double moved;
            const double best = parabola(extent, h, moved, kink);
            if (!kink && best > 0 && std::fabs(moved) <= 0.25 * h && std::fabs(curvature - before) < 0.1 * -before)
                return best;
            aStar = from;
        }
        double h = firstStep;
        double best = -1;
        for (int it = 0; it < 2 || h > 0.0015; ++it) {
            double moved;
            best = parabola(extent, h, moved, kink);
            if (it == 0) lagging = std::fabs(moved) >= h;
            h *= 0.1;
        }
        return best > 0 ? best : at(aStar);
    }
};

// With clip >= 0, the limb of the part of the lobe on the far side of the plane
// at that distance along its axis; and with `whole` too, the limb of the whole
// lobe, found alongside. The two searches see the same values wherever the
// plane clips nothing, so where they start a plane from the same optimum and
// the clipped search met no clipped point, the whole lobe's search would
// repeat it exactly: it takes its result instead. The whole lobe's limb is
// never less than the clipped part's, and on a contact half's planes that meet
// the rim of its cut, never less than the rim's extent (photometry/cut_rim.h).
Limb limbOf(const Lobe& K, double q, const View& w, double clip = -1, Limb* whole = nullptr) {
    Limb limb;
    if (K.sphere) {
        limb.circle = true;
        limb.radius = limb.least = limb.largest = K.extent;
        if (whole != nullptr) *whole = limb;
        return limb;
    }
    const int count = K.cutDistance > 0 ? ContactLimbSamples : LimbSamples;
    limb.samples.resize(count);
    if (whole != nullptr) whole->samples.resize(count);
    // The limb of the whole lobe, whose corners at the rim are refined.
    Limb* outline = whole != nullptr ? whole : clip < 0 ? &limb : nullptr;
    const CutRim rim = cutRim(K, q);
    struct Searches {
        ExtremeTracker part, all;
    };
    // One plane, x samples of the way round (psi = 2 pi x / count): the
    // clipped part's extent (or the whole lobe's without a clip) into
    // `first`; returns the whole lobe's, noting whether it is the rim's.
    // The line of sight's cosines with the lobe's axes.
    const double vA = dot(w.v, K.axisA), vU = dot(w.v, K.axisU), vW = dot(w.v, K.axisW);
    auto plane = [&](double x, Searches& sr, double& first, bool& atRim) {
        const Vec3 e = skyDirection(w, TwoPiD * x / count);
        const double eA = dot(e, K.axisA), eU = dot(e, K.axisU), eW = dot(e, K.axisW);
        // The extent at angle a towards the observer (the direction
        // cos a e + sin a v), of the part beyond `at` (or of the whole lobe
        // for at < 0); noting whether it clipped, and whether it clipped or
        // met the cut's plane (kink).
        auto extent = [&](double ca, double sa, double at, bool& clipped, bool& kink) {
            const double dA = ca * eA + sa * vA;
            bool onCut = false;
            const double r = solidRadius(K, dA, ca * eU + sa * vU, ca * eW + sa * vW, &onCut);
            const double rc = at >= 0 ? clippedRadius(dA, r, at) : r;
            clipped = clipped || rc != r;
            kink = kink || onCut || rc != r;
            return rc * ca;
        };
        const ExtremeTracker before = sr.part;
        bool clipped = false;
        first = sr.part.next(
            [&](double ca, double sa, bool& kink) { return extent(ca, sa, clip, clipped, kink); }, x, count);
        atRim = false;
        if (outline == nullptr) return first;
        double value = first;
        if (whole != nullptr) {
            if (!clipped && sr.all == before) {
                sr.all = sr.part;
            } else {
                bool unused = false;
                auto wholeExtent = [&](double ca, double sa, bool& kink) { return extent(ca, sa, -1, unused, kink); };
                value = sr.all.next(wholeExtent, x, count);
                if (value < first * (1 - 1e-7)) {
                    // Below the clipped part: the search is on a lesser
                    // extreme (past the corner at the rim, say, which is
                    // taken below). The clipped part's extreme, reaching on
                    // beyond the clip's plane, is the one to follow: from
                    // there, with a wider first step.
                    sr.all = sr.part;
                    value = sr.all.next(wholeExtent, x, count, 0.2);
                }
                value = std::max(value, first);
            }
        }
        // The rim where it stands out; and whether the limb is at the rim,
        // either side (a search that stopped at its corner, too).
        const double atCorner = 1e-6 * K.extent;
        double anySide;
        value = std::max(value, rimExtent(rim, e, w.v, value - atCorner, &anySide));
        atRim = anySide >= value - atCorner;
        return value;
    };
    // The order the planes are met in. The searches follow one of two
    // extremes on the planes of a contact half (the bulge, the corner at the
    // cut) or of a star held on its lobe (the bulge, the cusp at L1) from the
    // plane before, so the outline depends on that order. The mirror image of
    // a view in the plane of the line of centres and the orbital axis takes
    // plane psi to pi - psi, which holds the planes at pi/2 and 3 pi/2 (across
    // the line of centres) where they are. So such a lobe's sweep starts at
    // pi/2 and runs both ways round to 3 pi/2, each arm the other's mirror
    // image, and the two values there are the larger's: the mirrored view
    // then finds the mirrored outline. Intervals on the rising arm
    // (pi/2 .. 3 pi/2) are walked upwards in psi, the others downwards.
    const bool twoArms = K.cutDistance > 0 || K.clustered;
    const int top = count / 4, bottom = 3 * count / 4;
    auto rising = [&](int n) { return !twoArms || (n >= top && n < bottom); };
    Searches sr;
    // The searches' state after each plane: every plane's is written by the
    // sweep before anything reads it, so the slots are left unset (22 kB that
    // each call zero-filled otherwise: the trackers' members have initialisers).
    union AfterPlane {
        AfterPlane() {}
        Searches s;
    };
    static_assert(std::is_trivially_copy_assignable_v<Searches> && std::is_trivially_destructible_v<Searches>,
                  "assigning a slot's member must begin its life, and nothing need end it");
    std::array<AfterPlane, ContactLimbSamples> after;
    std::array<bool, ContactLimbSamples> rimAt{};
    bool anyRim = false;
    auto sweep = [&](int n, bool again) {
        double first;
        bool atRim;
        double value = plane(n, sr, first, atRim);
        if (again) {
            if (whole != nullptr) {
                first = std::max(first, limb.samples[n]);
                value = std::max(value, whole->samples[n]);
            } else {
                value = std::max(value, limb.samples[n]);
            }
            atRim = atRim || rimAt[n];
        }
        limb.samples[n] = whole != nullptr ? first : value;
        if (whole != nullptr) whole->samples[n] = value;
        after[n].s = sr;
        rimAt[n] = atRim;
        anyRim = anyRim || atRim;
    };
    if (!twoArms) {
        for (int n = 0; n < count; ++n) sweep(n, false);
    } else {
        for (int n = top; n <= bottom; ++n) sweep(n, false);
        sr = after[top].s;
        for (int n = top - 1; n >= bottom - count; --n) sweep(wrapIndex(n, count), n == bottom - count);
    }
    if (outline != nullptr && anyRim) {
        // Corners: where the rim takes over from the surface or gives way to
        // it between two samples.
        std::vector<char> corner(count, 0);
        bool anyCorner = false;
        for (int n = 0; n < count; ++n) {
            corner[n] = rimAt[n] != rimAt[(n + 1) % count];
            anyCorner = anyCorner || corner[n];
        }
        if (anyCorner) {
            Limb& L = *outline;
            L.fineFirst.assign(count, -1);
            L.shift.assign(count, 0);
            // The interval [n, n + 1] walked from its lower end in psi (from
            // the upper one, swept the other way), from the searches' state
            // at that end.
            auto refine = [&](int n) {
                const int from = static_cast<int>(L.fine.size());
                L.fineFirst[n] = from;
                L.fine.resize(from + Limb::FineSteps + 1);
                L.fine[from] = L.samples[n];
                L.fine[from + Limb::FineSteps] = L.samples[(n + 1) % count];
                const bool up = rising(n);
                Searches s = after[up ? n : (n + 1) % count].s;
                for (int i = 1; i < Limb::FineSteps; ++i) {
                    const int m = up ? i : Limb::FineSteps - i;
                    double first;
                    bool atRim;
                    L.fine[from + m] = plane(n + double(m) / Limb::FineSteps, s, first, atRim);
                }
            };
            for (int n = 0; n < count; ++n)
                if (corner[n]) refine(n);
            // The other intervals' cubics through samples on their own side
            // of a corner: of the stencils spanning intervals n-1..n+1
            // (shift 0), n..n+2 (+1) and n-2..n (-1), the first that spans
            // none; else the interval is refined too.
            auto clear = [&](int from, int to) {
                for (int j = from; j <= to; ++j)
                    if (corner[wrapIndex(j, count)]) return false;
                return true;
            };
            // (Walked downwards, -1 before +1: the mirror's choice.)
            for (int n = 0; n < count; ++n) {
                if (corner[n]) continue;
                const int ahead = rising(n) ? 1 : -1;
                if (clear(n - 1, n + 1)) continue;
                if (clear(ahead > 0 ? n : n - 2, ahead > 0 ? n + 2 : n)) {
                    L.shift[n] = static_cast<signed char>(ahead);
                } else if (clear(ahead > 0 ? n - 2 : n, ahead > 0 ? n : n + 2)) {
                    L.shift[n] = static_cast<signed char>(-ahead);
                } else {
                    refine(n);
                }
            }
        }
    }
    limb.bound();
    if (whole != nullptr) whole->bound();
    return limb;
}

struct Occulter {
    const Lobe* lobe = nullptr;
    Limb limb;
    double cx = 0, cy = 0;  // sky position of its centre
};

double intensityFactor(const LimbDarkening& ld, double mu) { return lawAt(ld, mu) * mu; }

// A position angle about the occulter's centre and its unit vector on the sky.
struct SkyDirection {
    double psi = 0, ux = 1, uy = 0;
};

// The position angle of the sky offset (dx, dy), in 0..2 pi give or take the
// width of a neighbourhood: from a nearby direction's as psi + atan(t), t the
// tangent of the angle between them, by the series of atan while |t| < 0.1
// (to 1e-18), else atan2.
[[gnu::always_inline]] inline double positionAngle(double dx, double dy, const SkyDirection* near) {
    if (near != nullptr) {
        const double along = near->ux * dx + near->uy * dy, across = near->ux * dy - near->uy * dx;
        if (along > 0 && std::fabs(across) < 0.1 * along) {
            // 1/(2k + 1), k = 0..7
            static constexpr double Odd[8] = {1.0, 1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15};
            // As many terms as can reach 1e-18 (the angle's last bit is 4e-16
            // near 2 pi): the first one left out, t^(2n+1)/(2n+1), is below that
            // with 4 terms while |t| < 0.01, 5 while |t| < 0.03, 8 while |t| < 0.1.
            const double t = across / along, t2 = t * t;
            // Horner's rule from the last term kept, written out (a loop of
            // 3, 4 or 7 steps mispredicts its exit).
            double series;
            if (t2 < 1e-4) {
                series = Odd[3];
            } else {
                if (t2 < 9e-4) {
                    series = Odd[4];
                } else {
                    series = Odd[7];
                    series = Odd[6] - t2 * series;
                    series = Odd[5] - t2 * series;
                    series = Odd[4] - t2 * series;
                }
                series = Odd[3] - t2 * series;
            }
            series = Odd[2] - t2 * series;
            series = Odd[1] - t2 * series;
            series = Odd[0] - t2 * series;
            return near->psi + t * series;
        }
    }
    const double psi = std::atan2(dy, dx);
    return psi < 0 ? psi + TwoPiD : psi;
}

// Uncovered fraction of a point at sky position (x, y) whose footprint on the
// sky has the edges ta and tb (the sky images of its two grid steps): 1 well
// outside the occulter's limb, 0 well inside, and across the limb the fraction
// of the footprint (a parallelogram) that lies outside, taking the limb as
// straight over the footprint. near: a nearby direction for the position angle.
// Where the sky position (x, y) lies against the occulter's limb: its
// distance rho from the occulter's centre, the limb's distance R in its
// direction and the unit vector (ux, uy) outward (zero at the centre).
struct LimbSide {
    double rho = 0, R = 0, ux = 0, uy = 0;
};
[[gnu::always_inline]] inline LimbSide limbSide(const Occulter& occ, double x, double y, const SkyDirection* near) {
    const double dx = x - occ.cx, dy = y - occ.cy;
    LimbSide side;
    side.rho = std::sqrt(dx * dx + dy * dy);
    side.R = occ.limb.at(positionAngle(dx, dy, near));
    if (side.rho > 0) {
        const double toUnit = 1 / side.rho;
        side.ux = dx * toUnit;
        side.uy = dy * toUnit;
    }
    return side;
}

double uncovered(const Occulter* occ, double x, double y, const double ta[2], const double tb[2],
                 const SkyDirection* near = nullptr) {
    if (occ == nullptr) return 1;
    const LimbSide side = limbSide(*occ, x, y, near);
    const double rho = side.rho, R = side.R;
    if (rho <= 0) return R > 0 ? 0 : 1;
    const double ux = side.ux, uy = side.uy;
    // Half the extents of the footprint's two edges across the limb; the
    // uncovered fraction of the parallelogram is P(rho - R + U(-a, a) + U(-b, b) > 0).
    double a = 0.5 * std::fabs(ta[0] * ux + ta[1] * uy), b = 0.5 * std::fabs(tb[0] * ux + tb[1] * uy);
    if (a < b) std::swap(a, b);
    // Clear of the limb's tangent: clear of the limb, which falls behind it.
    const double gap = rho - R;
    if (gap >= a + b) return 1;
    // Along the limb the footprint reaches +-a' and +-b' sideways, where the
    // limb falls behind its tangent by y^2/(2R): on average (a'^2 + b'^2)/(6R).
    const double sa = 0.5 * (ta[1] * ux - ta[0] * uy), sb = 0.5 * (tb[1] * ux - tb[0] * uy);
    const double bend = sa * sa + sb * sb;
    // Wholly covered even so: gap + bend/(6R) <= -(a + b), tested without the division.
    if (R > 0 && 6 * R * (gap + (a + b)) + bend <= 0) return 0;
    const double off = rho - (R - bend / (6 * R));
    return shareAbove(off, a, b);
}

// Whether the sky image of a footprint at p across its own horizon (edges tA,
// tB, sky images ta, tb; the normal's changes dnA, dnB along them) may reach
// the limb where its parallelogram stops short of it. Along the horizon the
// surface bends away from its tangent plane by (t . dn)/8 at the ends of an
// edge t, and seen edge-on that bend lies on the sky, toward the star's
// centre. A limb concentric with the star's outline (a detached pair edge-on
// at a conjunction) meets every footprint along the outline at the same
// depth, so the ones it would miss let light through a whole ring: star 2 on
// its lobe behind star 1 (q 0.5) at phase 0.5, +25 ppm on the default grid.
bool foldReachesLimb(const Occulter& occ, const SkyDirection& near, const Vec3& p, const Vec3& tA, const Vec3& tB,
                     const Vec3& dnA, const Vec3& dnB, const double ta[2], const double tb[2], const View& w) {
    const LimbSide side = limbSide(occ, dot(p, w.e1), dot(p, w.e2), &near);
    const double across = 0.5 * (std::fabs(ta[0] * side.ux + ta[1] * side.uy) + std::fabs(tb[0] * side.ux + tb[1] * side.uy));
    const double fold = (std::fabs(dot(tA, dnA)) + std::fabs(dot(tB, dnB))) / 8;
    return side.rho - side.R < across + fold;
}

// First and second moments of max(mu, 0) over a footprint across which mu is
// linear, mu0 + U(-a, a) + U(-b, b) with U uniform:
//   E[max^n] = n! [R(mu0+a+b) - R(mu0+a-b) - R(mu0-a+b) + R(mu0-a-b)] / (4 a b),
//   R(x) = max(x, 0)^(n+2) / (n+2)!.
struct FootprintMoments {
    double first = 0, second = 0;
    double weighted = 0;  // second / first (where first > 0), from the corners' sums: one division
};
inline FootprintMoments horizonMoments(double mu0, double a, double b) {
    if (a < b) std::swap(a, b);
    FootprintMoments m;
    if (a <= 1e-12) {
        const double x = std::max(mu0, 0.0);
        return {x, x * x, x};
    }
    // The factorials and the 1/(4 a b) (or 1/(2 a)) taken once, after the sums.
    if (b < 1e-4 * a) {
        // One edge only: mu0 + U(-a, a).
        const double hi = std::max(mu0 + a, 0.0), lo = std::max(mu0 - a, 0.0);
        const double squares = hi * hi - lo * lo, cubes = hi * hi * hi - lo * lo * lo;
        m.first = squares / (4 * a);
        m.second = cubes / (6 * a);
        m.weighted = 2 * cubes / (3 * squares);
        return m;
    }
    const double x[4] = {std::max(mu0 + a + b, 0.0), std::max(mu0 + a - b, 0.0), std::max(mu0 - a + b, 0.0),
                         std::max(mu0 - a - b, 0.0)};
    double cubes[4], fourths[4];
    for (int i = 0; i < 4; ++i) {
        cubes[i] = x[i] * x[i] * x[i];
        fourths[i] = cubes[i] * x[i];
    }
    const double cubeSum = cubes[0] - cubes[1] - cubes[2] + cubes[3];
    const double fourthSum = fourths[0] - fourths[1] - fourths[2] + fourths[3];
    m.first = cubeSum / (24 * a * b);
    m.second = fourthSum / (48 * a * b);
    m.weighted = fourthSum / (2 * cubeSum);
    return m;
}

// What the subdivision of an element needs of its star.
struct RefineContext {
    Field field;
    StarLaw law;
    double bRef = 1;
    double tPole4 = 1;  // the polar T^4
    Passband band = Passband::Bolometric;
    // sin and cos of the beta step between the pieces of a subdivision point.
    double sinPieceStep = 0, cosPieceStep = 1;
};

RefineContext refineContext(const PreciseSurface& S, const Lobe& L) {
    const BinaryModel& m = S.model;
    RefineContext rc;
    rc.field.spin = !m.twoStars;
    rc.field.q = m.q;
    if (rc.field.spin) {
        rc.field.R = m.star1.polarRadius;
        rc.field.K = spinConstant(m);
    }
    rc.law = starLaw(m, L.star);
    rc.law.tPole = L.tPole;
    rc.law.gPole = L.gPole;
    rc.law.beta = L.beta;
    rc.tPole4 = std::pow(rc.law.tPole, 4);
    rc.bRef = bandRadiance(m.passband, ReferenceK);
    rc.band = m.passband;
    const double pieceStep = TwoPiD / L.nB / RefineSteps / RefineSteps;
    rc.sinPieceStep = std::sin(pieceStep);
    rc.cosPieceStep = std::cos(pieceStep);
    return rc;
}

using SubPoint = PreciseSurface::SubPoint;

// The grid coordinates of point i (row-major in s, then beta) of element c's
// stored subdivision: the centres of the element's thirds in s and in beta.
struct SubGrid {
    double s = 0, beta = 0;
};
inline SubGrid subPointGrid(const Lobe& L, const Cell& c, int i) {
    const double ds = 1.0 / L.nA / RefineSteps, db = TwoPiD / L.nB / RefineSteps;
    return {c.j / double(L.nA) + (i / RefineSteps + 0.5) * ds, c.k * TwoPiD / L.nB + (i % RefineSteps + 0.5) * db};
}

// The edges tA, tB of the footprint of a subdivision point at p, the grid
// steps ds x dbeta at ga.
void footprintEdges(const Lobe& L, const GridAngles& ga, const Vec3& p, double ds, double db, SubPoint& sp) {
    const double s = ga.s, a0 = ga.a0;
    const double r = norm(sub3(p, L.centre));  // distance from the centre
    const double sa = ga.sa, ca = ga.ca, cb = ga.cb, sb = ga.sb;
    // A contact half: the surface's own tangents. Near the neck the radius
    // changes fast along the grid, so the sphere-like edges below are far from
    // the footprint's true image on the sky; at the conjunctions the other
    // half's limb runs along the grid's rows, where that error does not
    // average out (at phase 0 it was ~500 ppm of the light).
    if (L.cutDistance > 0) {
        surfaceTangents(L, ga, r, ds, db, sp.tA, sp.tB);
    } else {
        const double dAlpha = (PiD - a0) * rowMapSlope(L, s) * ds * r, dBeta = db * r;
        for (int x = 0; x < 3; ++x) {
            sp.tA[x] = dAlpha * (-sa * L.axisA[x] + ca * (cb * L.axisU[x] + sb * L.axisW[x]));
            sp.tB[x] = dBeta * sa * (-sb * L.axisU[x] + cb * L.axisW[x]);
        }
    }
}

// The normal intensity at grid coordinates (s, beta) of an element made of
// 2 x 2 Gauss points: bilinear through theirs (it is smooth there).
double gaussIntensity(const Lobe& L, const Cell& c, double s, double beta) {
    const Point* q = L.points.data() + c.first;
    const double cellDs = 1.0 / L.nA, cellDb = TwoPiD / L.nB;
    const double x = ((s / cellDs - c.j) - Gauss2[0]) / (Gauss2[1] - Gauss2[0]);
    const double y = ((beta / cellDb - c.k) - Gauss2[0]) / (Gauss2[1] - Gauss2[0]);
    return (1 - x) * ((1 - y) * q[0].i0 + y * q[1].i0) + x * ((1 - y) * q[2].i0 + y * q[3].i0);
}

// A point of a subdivided element at grid coordinates (s, beta), its footprint
// the grid steps ds x dbeta; the intensity bilinear through the element's four
// Gauss points where the element has them (it is smooth there). From its
// direction dir and radius r; `edges`, when given, holds its footprint's edges
// (as footprintEdges makes them) and, for a piece of a parent, the normal's
// change across them (the parent's share).
SubPoint makeSubPointAt(const RefineContext& rc, const Lobe& L, const Cell& c, const GridAngles& ga, const Vec3& dir,
                        double r, double ds, double db, const SubPoint* edges = nullptr) {
    double g;
    const Point P = surfacePointAt(L, rc.field, ga, dir, r, ds * db, g);
    const double s = ga.s, beta = ga.beta;
    SubPoint sp;
    if (edges != nullptr) {
        sp.tA = edges->tA;
        sp.tB = edges->tB;
    } else {
        footprintEdges(L, ga, P.p, ds, db, sp);
    }
    sp.p = P.p;
    sp.n = P.n;
    sp.w = P.w;
    // The normal's change across the footprint, from the normals on its edges'
    // midpoints (in the tangent plane; first order is all the horizon needs).
    auto normalAt = [&](const Vec3& x) {
        if (L.sphere) {
            const Vec3 d = sub3(x, L.centre);
            const double n = norm(d);
            return Vec3{d[0] / n, d[1] / n, d[2] / n};
        }
        const Vec3 g = rc.field.gradient(x);
        const double n = norm(g);
        return Vec3{-g[0] / n, -g[1] / n, -g[2] / n};
    };
    if (edges != nullptr) {
        sp.dnA = edges->dnA;
        sp.dnB = edges->dnB;
    } else {
        sp.dnA = sub3(normalAt(add(sp.p, sp.tA, 0.5)), normalAt(add(sp.p, sp.tA, -0.5)));
        sp.dnB = sub3(normalAt(add(sp.p, sp.tB, 0.5)), normalAt(add(sp.p, sp.tB, -0.5)));
    }
    const StarLaw& law = rc.law;
    if (c.count == 4) {
        sp.i0 = gaussIntensity(L, c, s, beta);
    } else {
        auto intensity = [&](bool spot) {
            return bandRadiance(rc.band, std::pow(localT4(law, gravityDarkening(law, g), spot, rc.tPole4) + c.heatT4, 0.25)) / rc.bRef /
                   law.fluxFactor;
        };
        sp.i0 = spotShared(spotShare(L, law, ga, ds, db), intensity);
    }
    return sp;
}

SubPoint makeSubPoint(const RefineContext& rc, const Lobe& L, const Cell& c, const GridAngles& ga, double ds,
                      double db) {
    const Vec3 dir = direction(L, ga.sa, ga.ca, ga.sb, ga.cb);
    return makeSubPointAt(rc, L, c, ga, dir, radiusAt(L, ga.s, ga.beta), ds, db);
}

// The horizon's share of a footprint whose mu is mu at its centre and changes
// linearly across it, by +-ha along one edge and +-hb along the other: its
// visible part's mean mu (over the footprint) and mu-weighted mean mu, exactly
// E[max(mu, 0)] and E[max(mu, 0)^2] / E[max(mu, 0)] over mu + U(-ha, ha) +
// U(-hb, hb); false where none of it is visible.
inline bool visiblePart(double mu, double ha, double hb, double& visibleMu, double& limbMu) {
    if (mu <= -(ha + hb)) return false;
    visibleMu = mu;
    limbMu = mu;
    if (mu < ha + hb) {
        const FootprintMoments fm = horizonMoments(mu, ha, hb);
        visibleMu = fm.first;
        if (!(visibleMu > 0)) return false;
        limbMu = fm.weighted;  // the mu-weighted mean of the visible part
    }
    return true;
}

// The horizon's share of a subdivision point (visiblePart), its change of mu
// from the normal's change across its footprint.
bool visibleFootprint(const SubPoint& sp, const View& w, double& visibleMu, double& limbMu) {
    const double ha = 0.5 * std::fabs(dot(sp.dnA, w.v)), hb = 0.5 * std::fabs(dot(sp.dnB, w.v));
    return visiblePart(dot(sp.n, w.v), ha, hb, visibleMu, limbMu);
}

// The light of a subdivision point whose uncovered fraction is known.
double subPointLightSeen(const SubPoint& sp, const LimbDarkening& ld, const View& w, double seen) {
    double visibleMu, limbMu;
    if (!visibleFootprint(sp, w, visibleMu, limbMu)) return 0;
    return seen * sp.i0 * limbDarkening(ld, limbMu) * visibleMu * sp.w;
}

// An element's nine stored points seen along the line of sight: each one's mu
// and the changes of mu along its footprint's edges (dnA . v, dnB . v), taken
// once for the horizon's and the eclipse's tests and interpolants alike.
struct PointsSeen {
    double mu[9], muA[9], muB[9];
};
PointsSeen pointsSeen(const SubPoint* sp, const View& w) {
    PointsSeen seen;
    for (int i = 0; i < 9; ++i) {
        seen.mu[i] = dot(sp[i].n, w.v);
        seen.muA[i] = dot(sp[i].dnA, w.v);
        seen.muB[i] = dot(sp[i].dnB, w.v);
    }
    return seen;
}

// An element's stored subdivision is 3 x 3 points at the centres of its
// thirds in s and beta, each standing for its third: the midpoint rule, which
// leaves (h^2/24) f'' of each third's light (h its width, f the light per unit
// of the grid coordinate) out. Near the horizon, where I(mu) mu dA bends down
// to nothing across an element, that was -30 ppm of a sphere's light on the
// default grid; on the clustered rows of a contact half 5e-4 of an element's
// light, which the elements along an eclipsing limb (summed from their
// points) gained over their neighbours (2 x 2 Gauss points): +117 ppm of the
// light for q 0.5 seen edge-on at the conjunction. Where the light is smooth
// across the element (every point's footprint wholly visible) the second
// differences of the nine points' light along each direction,
// f0 - 2 f1 + f2 = h^2 f'', give each point its share, (f_ss + f_bb) h^2 / 24:
// summed whole they make the open Newton-Cotes rule on three points (9/8, 3/4,
// 9/8 per direction), exact for quadratics.
// Returns false (and no shares) where some point's footprint reaches the horizon.
bool midpointShares(const SubPoint* sp, const PointsSeen& seen, const LimbDarkening& ld, double light[9],
                    double share[9]) {
    static_assert(RefineSteps == 3, "the second differences are of three points a direction");
    const double* mu = seen.mu;
    for (int i = 0; i < 9; ++i)
        if (!(mu[i] > 0.5 * (std::fabs(seen.muA[i]) + std::fabs(seen.muB[i])))) return false;
    for (int i = 0; i < 9; ++i) light[i] = sp[i].i0 * limbDarkening(ld, mu[i]) * mu[i] * sp[i].w;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            share[a * 3 + b] = (light[b] - 2 * light[3 + b] + light[6 + b] + light[a * 3] - 2 * light[a * 3 + 1] +
                                light[a * 3 + 2]) /
                               24;
    return true;
}

std::optional<MuPolynomial> limbPolynomial(const LimbDarkening& ld);

// The biquadratic through nine values of an element's stored points (row-major
// in s, then beta) at (x, y), in units of their spacing from the middle one.
double biquadraticAt(const double v[9], double x, double y) {
    const double wx[3] = {0.5 * x * (x - 1), 1 - x * x, 0.5 * x * (x + 1)};
    const double wy[3] = {0.5 * y * (y - 1), 1 - y * y, 0.5 * y * (y + 1)};
    double sum = 0;
    for (int a = 0; a < 3; ++a) sum += wx[a] * (wy[0] * v[3 * a] + wy[1] * v[3 * a + 1] + wy[2] * v[3 * a + 2]);
    return sum;
}

// Where the pieces of an eclipsed element's points take their light from,
// when its intensity is smooth (no spot's edge across it): with every point
// clear of the horizon (midpointShares) the biquadratic through the nine
// points' light; near the horizon, where the light has a kink but mu and
// I0 dA do not, the biquadratics through those (as horizonCell), with the
// visible part of the piece's own footprint (visiblePart). A piece's light is
// then the interpolant's at its centre times its part of a point's area; across
// the pieces of a point the interpolant's curvature gives them their midpoint
// rule's part of the point's share, as their own light would.
struct PieceLight {
    const double* light = nullptr;  // the points' light, where every point is clear of the horizon
    double mu[9] = {}, weight[9] = {};
    bool across = false;  // near the horizon: from mu and I0 dA

    // Light per a point's footprint area of a footprint at (x, y) (units as
    // biquadraticAt) whose mu changes by +-ha and +-hb along its edges.
    double at(const LimbDarkening& ld, double x, double y, double ha, double hb) const {
        if (!across) return biquadraticAt(light, x, y);
        double visibleMu, limbMu;
        if (!visiblePart(biquadraticAt(mu, x, y), ha, hb, visibleMu, limbMu)) return 0;
        return biquadraticAt(weight, x, y) * limbDarkening(ld, limbMu) * visibleMu;
    }
};

// Finer footprints per point of an element cut by the horizon, per direction.
constexpr int HorizonSamples = 2;

// An element cut by the horizon, from its stored subdivision. Clear of the
// horizon at every point: the points and their shares (midpointShares).
// Otherwise the light is not smooth across the element (it has a kink where mu
// passes 0), but mu and I0 dA are, and both are interpolated (biquadratic
// through the nine points): a point clear of the horizon takes its share from
// the interpolants' slopes and curvatures (f = W g(mu), g = mu L(mu),
// f'' = g'' mu'^2 W + g' mu'' W + 2 g' mu' W' + g W''), a point across it the
// light of HorizonSamples^2 finer footprints, each with the visible part of
// its own linear change of mu (visiblePart). A sphere alone then
// gives its disc's light to 2.5 ppm on the default grid for the uniform,
// linear and quadratic laws, and to 8 ppm for the square-root and power-2
// laws. An element that a spot's edge crosses (subdivided for the spot: its
// intensity jumps between its points) is neither smooth nor interpolable, and
// keeps the plain sum of its points.
double horizonCell(const Lobe& L, const Cell& c, const View& w) {
    // Every point's footprint wholly beyond the horizon: each would give nothing.
    if (dot(c.normal, w.v) < -c.horizonReach) return 0;
    const SubPoint* sp = L.subs.data() + c.subFirst;
    if (c.count != 4) {
        double sum = 0;
        for (int i = 0; i < RefineSteps * RefineSteps; ++i) sum += subPointLightSeen(sp[i], L.limb, w, 1.0);
        return sum;
    }
    const PointsSeen viewed = pointsSeen(sp, w);
    double light[9], share[9];
    if (midpointShares(sp, viewed, L.limb, light, share)) {
        double sum = 0;
        for (int i = 0; i < 9; ++i) sum += light[i] + share[i];
        return sum;
    }
    const double* mu = viewed.mu;
    double weight[9];
    for (int i = 0; i < 9; ++i) weight[i] = sp[i].i0 * sp[i].w;
    // g(mu) = mu L(mu) and its first two derivatives.
    const std::optional<MuPolynomial> poly = limbPolynomial(L.limb);
    auto g = [&](double x, double& d1, double& d2) {
        if (poly) {
            d1 = poly->c1 + x * (2 * poly->c2 + 3 * poly->c3 * x);
            d2 = 2 * poly->c2 + 6 * poly->c3 * x;
            return x * (poly->c1 + x * (poly->c2 + x * poly->c3));
        }
        const double h = std::min(1e-3, 0.5 * x);
        const double lo = (x - h) * limbDarkening(L.limb, x - h),
                     mid = x * limbDarkening(L.limb, x), hi = (x + h) * limbDarkening(L.limb, x + h);
        d1 = (hi - lo) / (2 * h);
        d2 = (hi - 2 * mid + lo) / (h * h);
        return mid;
    };
    // Lagrange weights of the nodes -1, 0, 1 (the points, in units of their
    // spacing) at the centres of each point's finer footprints.
    constexpr int m = HorizonSamples;
    static const auto weights = [] {
        std::array<std::array<std::array<double, 3>, m>, 3> lw{};
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < m; ++i) {
                const double x = a - 1 - 0.5 + (i + 0.5) / m;
                lw[a][i] = {0.5 * x * (x - 1), 1 - x * x, 0.5 * x * (x + 1)};
            }
        return lw;
    }();
    double sum = 0;
    for (int i = 0; i < 9; ++i) {
        const int a = i / 3, b = i % 3;
        const double ha = 0.5 * std::fabs(viewed.muA[i]), hb = 0.5 * std::fabs(viewed.muB[i]);
        if (mu[i] > ha + hb) {
            // Clear of the horizon: the point's light and its share of the
            // midpoint rule's error, (f_ss + f_bb)/24 in units of the spacing,
            // from the interpolants' slopes and curvatures at the point.
            double g1, g2;
            const double g0 = g(mu[i], g1, g2);
            // Slope and curvature at node `at` of the parabola through three
            // values `stride` apart.
            auto stencil = [](const double* v, int stride, int at) {
                const double x = at - 1;
                return std::array<double, 2>{(x - 0.5) * v[0] - 2 * x * v[stride] + (x + 0.5) * v[2 * stride],
                                             v[0] - 2 * v[stride] + v[2 * stride]};
            };
            const auto muS = stencil(mu + b, 3, a), wS = stencil(weight + b, 3, a);
            const auto muB = stencil(mu + 3 * a, 1, b), wB = stencil(weight + 3 * a, 1, b);
            const double W = weight[i];
            const double fss = g2 * muS[0] * muS[0] * W + g1 * muS[1] * W + 2 * g1 * muS[0] * wS[0] + g0 * wS[1];
            const double fbb = g2 * muB[0] * muB[0] * W + g1 * muB[1] * W + 2 * g1 * muB[0] * wB[0] + g0 * wB[1];
            sum += W * g0 + (fss + fbb) / 24;
            continue;
        }
        const double fa = ha / m, fb = hb / m;
        if (mu[i] <= -(ha + hb)) continue;
        // Across the horizon: mu and I0 dA interpolated to the finer
        // footprints, each with its share of the change of mu.
        double part = 0;
        for (int x = 0; x < m; ++x) {
            const std::array<double, 3>& wa = weights[a][x];
            double muAt[3], weightAt[3];
            for (int k = 0; k < 3; ++k) {
                muAt[k] = wa[0] * mu[k] + wa[1] * mu[3 + k] + wa[2] * mu[6 + k];
                weightAt[k] = wa[0] * weight[k] + wa[1] * weight[3 + k] + wa[2] * weight[6 + k];
            }
            for (int y = 0; y < m; ++y) {
                const std::array<double, 3>& wb = weights[b][y];
                const double muF = wb[0] * muAt[0] + wb[1] * muAt[1] + wb[2] * muAt[2];
                double visibleMu, limbMu;
                if (!visiblePart(muF, fa, fb, visibleMu, limbMu)) continue;
                part += (wb[0] * weightAt[0] + wb[1] * weightAt[1] + wb[2] * weightAt[2]) *
                        lawAt(L.limb, limbMu) * visibleMu;
            }
        }
        sum += part / (m * m);
    }
    return sum;
}

// sin and cos of x + d from sin x and cos x; for |d| <= 0.05 by the series of
// sin d and cos d to d^7 and d^8 (the first terms left out are below 6e-18).
inline void turnAngle(double sx, double cx, double x, double d, double& sxd, double& cxd) {
    if (!(std::fabs(d) <= 0.05)) {
        sxd = std::sin(x + d);
        cxd = std::cos(x + d);
        return;
    }
    const double d2 = d * d;
    const double sd = d * (1 - d2 / 6 * (1 - d2 / 20 * (1 - d2 / 42)));
    const double cd = 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30 * (1 - d2 / 56)));
    sxd = sx * cd + cx * sd;
    cxd = cx * cd - sx * sd;
}

// What each of stepsA x stepsB pieces of a footprint takes of its parent: the
// edges and the normal's change across them, divided by the steps along each
// (the change is linear across the footprint). The rest (position, normal,
// intensity) is the piece's own, for the caller to fill in.
SubPoint pieceShare(const SubPoint& parent, int stepsA, int stepsB) {
    SubPoint share;
    for (int x = 0; x < 3; ++x) {
        share.tA[x] = parent.tA[x] / stepsA;
        share.tB[x] = parent.tB[x] / stepsB;
        share.dnA[x] = parent.dnA[x] / stepsA;
        share.dnB[x] = parent.dnB[x] / stepsB;
    }
    return share;
}

// The light of a piece of a point that the eclipsing limb crosses, from
// stepsA x stepsB finer pieces made afresh from the surface: RefineSteps^2 of
// them where the piece lies across its own horizon, strips along a limb that
// runs along a row or column (eclipsedCell). Across the horizon the sky image
// of a footprint is far from the parallelogram of its edges: it folds over at
// the horizon, so its outer part (the part nearest the limb, and the one left
// uncovered) is the part of least mu, and the image lies inside the star's
// outline where the parallelogram reaches beyond it. Taken whole, the piece's seen fraction times its visible light
// let light through a limb that runs along the star's own outline (equal
// halves edge-on at the conjunctions: +140 ppm on the default grid).
// With pieceLight (the piece's centre (x, y) as biquadraticAt takes it) the
// finer pieces' light is the element's interpolants': only where they lie is
// made afresh.
double foldedPieceLight(const RefineContext& rc, const Lobe& L, const Cell& c, const View& w, const Occulter& occ,
                        const SkyDirection& near, const GridAngles& ga, const SubPoint& edges, double muCentre,
                        double ds, double db, int stepsA, int stepsB, const PieceLight* pieceLight, double x,
                        double y) {
    const double ds3 = ds / stepsA, db3 = db / stepsB;
    SubPoint share = pieceShare(edges, stepsA, stepsB);
    const double qa[2] = {dot(share.tA, w.e1), dot(share.tA, w.e2)};
    const double qb[2] = {dot(share.tB, w.e1), dot(share.tB, w.e2)};
    // mu at the piece's centre and its changes across it (first order; finer
    // pieces wholly beyond the horizon are skipped with a margin of twice
    // their own change).
    const double muA = dot(edges.dnA, w.v), muB = dot(edges.dnB, w.v);
    const double muChange = std::fabs(muA) / stepsA + std::fabs(muB) / stepsB;
    // The finer pieces' rows, the same in every column: s, the row map and the
    // radius's row weights.
    constexpr int MostSteps = RefineSteps;  // what eclipsedCell divides a piece into
    if (stepsA > MostSteps) throw std::logic_error("foldedPieceLight: more rows than a point has pieces");
    double rowS[MostSteps], rowM[MostSteps];
    GridWeights rowW[MostSteps];
    for (int a = 0; a < stepsA; ++a) {
        rowS[a] = ga.s + (a + 0.5 - 0.5 * stepsA) * ds3;
        rowM[a] = rowMap(L, rowS[a]);
        rowW[a] = rowWeights(L, rowS[a]);
    }
    double sum = 0;
    for (int b = 0; b < stepsB; ++b) {
        // The finer pieces' angles turned from the piece's own by their small
        // steps (a single column is the piece's).
        GridAngles column = ga;
        if (stepsB > 1) {
            const double step = (b + 0.5 - 0.5 * stepsB) * db3;
            column.beta = ga.beta + step;
            column.a0 = alphaStartAt(L, column.beta);
            turnAngle(ga.sb, ga.cb, ga.beta, step, column.sb, column.cb);
        }
        const GridWeights columnW = columnWeights(L, column.beta);
        for (int a = 0; a < stepsA; ++a) {
            const double offA = (a + 0.5) / stepsA - 0.5, offB = (b + 0.5) / stepsB - 0.5;
            if (muCentre + offA * muA + offB * muB <= -muChange) continue;
            GridAngles g = column;
            g.s = rowS[a];
            g.alpha = g.a0 + rowM[a] * (PiD - g.a0);
            turnAngle(ga.sa, ga.ca, ga.alpha, g.alpha - ga.alpha, g.sa, g.ca);
            const Vec3 dir = direction(L, g.sa, g.ca, g.sb, g.cb);
            const double r = radiusFrom(L, rowW[a], columnW);
            const Vec3 at = add(L.centre, dir, r);
            const double seen = uncovered(&occ, dot(at, w.e1), dot(at, w.e2), qa, qb, &near);
            if (seen <= 0) continue;
            if (pieceLight != nullptr) {
                sum += seen *
                       pieceLight->at(L.limb, x + offA / RefineSteps, y + offB / RefineSteps,
                                      0.5 * std::fabs(muA) / stepsA, 0.5 * std::fabs(muB) / stepsB) /
                       (RefineSteps * RefineSteps * stepsA * stepsB);
                continue;
            }
            sum += subPointLightSeen(makeSubPointAt(rc, L, c, g, dir, r, ds3, db3, &share), L.limb, w, seen);
        }
    }
    return sum;
}

// An element cut by an eclipsing limb: its stored subdivision, and each point
// that the limb crosses subdivided again, the pieces placed afresh on the
// surface; the pieces of a point across its own horizon, or along which the
// limb runs, that the limb crosses once more (foldedPieceLight). Where the
// element is clear of the horizon, the points take their shares of the
// midpoint rule's error (midpointShares) in proportion to their uncovered
// fractions: whole for a point taken whole, and 8/9 of it for a point divided
// into pieces. That 8/9 is kept for what it measures, not derived: the
// pieces' own midpoint rule (a third of the width) leaves only a ninth of the
// error, so a ninth would be the consistent share, and with it the contact
// pair's convergence (resolution 2 against 4) goes from 32.2 to 29.7 ppm, but
// against the exact overlapping spheres the eclipses seen at 90 and 85 degrees
// go from 12-19 to 20-28 ppm at worst (at 80 and 70 they improve a little):
// the other 7/9 cancels a bias elsewhere in the eclipsed elements, not found
// yet. The pieces' light is
// the element's interpolants' (PieceLight), only where they lie and the limb's
// cut through them made afresh; across a spot's edge each piece is made in full.
double eclipsedCell(const RefineContext& rc, const Lobe& L, const Cell& c, const View& w,
                    const Occulter& occ, const SkyDirection& near) {
    const double ds = 1.0 / L.nA / RefineSteps, db = TwoPiD / L.nB / RefineSteps;
    const double ds2 = ds / RefineSteps, db2 = db / RefineSteps;
    double sum = 0;
    const SubPoint* sp = L.subs.data() + c.subFirst;
    const PointsSeen viewed = pointsSeen(sp, w);
    double light[9], share[9];
    // A spot's edge across the element makes its light jump, not bend: no shares.
    const bool smooth = c.count == 4 && midpointShares(sp, viewed, L.limb, light, share);
    PieceLight interpolated;
    if (smooth) {
        interpolated.light = light;
    } else if (c.count == 4) {
        interpolated.across = true;
        for (int i = 0; i < RefineSteps * RefineSteps; ++i) {
            interpolated.mu[i] = viewed.mu[i];
            interpolated.weight[i] = sp[i].i0 * sp[i].w;
        }
    }
    const PieceLight* pieceLight = c.count == 4 ? &interpolated : nullptr;
    for (int i = 0; i < RefineSteps * RefineSteps; ++i) {
        const SubPoint& p = sp[i];
        const SubGrid pg = subPointGrid(L, c, i);
        // Wholly beyond the horizon: nothing to see, covered or not.
        const double muPoint = viewed.mu[i];
        const double muA = viewed.muA[i], muB = viewed.muB[i];
        const double muChange = 0.5 * (std::fabs(muA) + std::fabs(muB));
        if (muPoint <= -muChange) continue;
        const double ta[2] = {dot(p.tA, w.e1), dot(p.tA, w.e2)};
        const double tb[2] = {dot(p.tB, w.e1), dot(p.tB, w.e2)};
        const double seen = uncovered(&occ, dot(p.p, w.e1), dot(p.p, w.e2), ta, tb, &near);
        if (seen <= 0) continue;
        // A point across its own horizon whose folded image may reach the limb
        // is taken piece by piece.
        const bool nearHorizon = muPoint < 2 * muChange;
        if (seen >= 1 && !(nearHorizon && foldReachesLimb(occ, near, p.p, p.tA, p.tB, p.dnA, p.dnB, ta, tb, w))) {
            sum += smooth ? light[i] + share[i] : subPointLightSeen(p, L.limb, w, 1.0);
            continue;
        }
        if (smooth) sum += seen * share[i] * (RefineSteps * RefineSteps - 1) / (RefineSteps * RefineSteps);
        // A point whose footprint reaches within twice its own change of mu of
        // the horizon: its pieces the limb crosses, or whose folded images may
        // reach it, are folded (foldedPieceLight).
        // The pieces' angles: the middle row and column are the point's own;
        // the others turned from them by their small steps.
        static_assert(RefineSteps == 3, "the pieces turn from the middle one");
        GridAngles columns[RefineSteps], piece[RefineSteps][RefineSteps];
        GridWeights columnW[RefineSteps];
        for (int b = 0; b < RefineSteps; ++b) {
            columns[b].beta = pg.beta + (b + 0.5 - 0.5 * RefineSteps) * db2;
            columns[b].a0 = alphaStartAt(L, columns[b].beta);
            columnW[b] = columnWeights(L, columns[b].beta);
        }
        columns[1].sb = std::sin(pg.beta);
        columns[1].cb = std::cos(pg.beta);
        for (int b : {0, 2}) {
            const double sign = b == 0 ? -1 : 1;
            columns[b].sb = columns[1].sb * rc.cosPieceStep + sign * columns[1].cb * rc.sinPieceStep;
            columns[b].cb = columns[1].cb * rc.cosPieceStep - sign * columns[1].sb * rc.sinPieceStep;
        }
        for (int b = 0; b < RefineSteps; ++b) {
            if (b > 0 && L.cutDistance <= 0) {
                // a0 = 0: a row's alpha is every column's
                for (int a = 0; a < RefineSteps; ++a) {
                    piece[a][b] = piece[a][0];
                    piece[a][b].beta = columns[b].beta;
                    piece[a][b].sb = columns[b].sb;
                    piece[a][b].cb = columns[b].cb;
                }
                continue;
            }
            // The middle row's alpha changes between the columns only with
            // the neck's start angle: turned from the first column's.
            GridAngles middle = columns[b];
            middle.s = pg.s;
            middle.alpha = middle.a0 + rowMap(L, pg.s) * (PiD - middle.a0);
            if (b == 0) {
                middle.sa = std::sin(middle.alpha);
                middle.ca = std::cos(middle.alpha);
            } else {
                const GridAngles& first = piece[1][0];
                turnAngle(first.sa, first.ca, first.alpha, middle.alpha - first.alpha, middle.sa, middle.ca);
            }
            for (int a = 0; a < RefineSteps; ++a) {
                if (a == 1) {
                    piece[a][b] = middle;
                    continue;
                }
                GridAngles g = columns[b];
                g.s = pg.s + (a + 0.5 - 0.5 * RefineSteps) * ds2;
                g.alpha = g.a0 + rowMap(L, g.s) * (PiD - g.a0);
                turnAngle(middle.sa, middle.ca, middle.alpha, g.alpha - middle.alpha, g.sa, g.ca);
                piece[a][b] = g;
            }
        }
        // The pieces' offsets from the point's centre, in parts of its
        // footprint, and their centres in the element (as biquadraticAt takes
        // them) from the point's row or column; worked out by the compiler.
        static constexpr auto PieceOffset = [] {
            std::array<double, RefineSteps> o{};
            for (int a = 0; a < RefineSteps; ++a) o[a] = (a + 0.5) / RefineSteps - 0.5;
            return o;
        }();
        static constexpr auto PieceCentre = [] {
            std::array<std::array<double, RefineSteps>, RefineSteps> x{};
            for (int point = 0; point < RefineSteps; ++point)
                for (int a = 0; a < RefineSteps; ++a) x[point][a] = point - 1 + (a - 1.0) / RefineSteps;
            return x;
        }();
        // What every piece takes of the point: its share of the normal's
        // change across the footprint and, on a contact half, of the edges.
        const SubPoint share = pieceShare(p, RefineSteps, RefineSteps);
        // The sky images of those edges, every piece's on a contact half.
        const double shareA[2] = {dot(share.tA, w.e1), dot(share.tA, w.e2)};
        const double shareB[2] = {dot(share.tB, w.e1), dot(share.tB, w.e2)};
        // The pieces: first where each lies and how much of it the limb
        // leaves uncovered, and only the pieces not wholly covered made in full.
        for (int a = 0; a < RefineSteps; ++a) {
            const double s = pg.s + (a + 0.5 - 0.5 * RefineSteps) * ds2;
            const GridWeights rowW = rowWeights(L, s);
            for (int b = 0; b < RefineSteps; ++b) {
                // mu across the point is linear to first order: a piece
                // wholly beyond the horizon is skipped.
                const double offA = PieceOffset[a], offB = PieceOffset[b];
                if (muPoint + offA * muA + offB * muB <= -2 * muChange / RefineSteps) continue;
                const GridAngles& ga = piece[a][b];
                // The piece's centre for the smooth element's interpolant.
                const double x = PieceCentre[i / RefineSteps][a], y = PieceCentre[i % RefineSteps][b];
                const Vec3 dir = direction(L, ga.sa, ga.ca, ga.sb, ga.cb);
                const double r = radiusFrom(L, rowW, columnW[b]);
                const Vec3 at = add(L.centre, dir, r);
                // A contact half's piece takes its point's share of the edges,
                // a closed lobe's its own.
                SubPoint own;
                const SubPoint* pieceEdges = &share;
                if (L.cutDistance <= 0) {
                    own = share;
                    footprintEdges(L, ga, at, ds2, db2, own);
                    pieceEdges = &own;
                }
                const SubPoint& edges = *pieceEdges;
                double qa[2] = {shareA[0], shareA[1]}, qb[2] = {shareB[0], shareB[1]};
                if (pieceEdges != &share) {
                    qa[0] = dot(edges.tA, w.e1), qa[1] = dot(edges.tA, w.e2);
                    qb[0] = dot(edges.tB, w.e1), qb[1] = dot(edges.tB, w.e2);
                }
                const double pieceSeen = uncovered(&occ, dot(at, w.e1), dot(at, w.e2), qa, qb, &near);
                if (pieceSeen <= 0) continue;
                if (pieceSeen < 1 || (nearHorizon && foldReachesLimb(occ, near, at, edges.tA, edges.tB, edges.dnA,
                                                                     edges.dnB, qa, qb, w))) {
                    const double muPiece = muPoint + offA * muA + offB * muB;
                    if (nearHorizon) {
                        sum += foldedPieceLight(rc, L, c, w, occ, near, ga, edges, muPiece, ds2, db2, RefineSteps,
                                                RefineSteps, pieceLight, x, y);
                        continue;
                    }
                    // A limb that runs along the piece's row or column (a
                    // detached pair edge-on near a conjunction, where the lines
                    // of sight lie along the grid's axis and every row is a
                    // circle about the front star's centre) cuts every piece
                    // along it at the same place, so the errors of taking the
                    // piece's light as even and its image as a parallelogram
                    // across the limb add up instead of averaging out (q 0.5,
                    // r 0.3 behind 0.25: +118 ppm on the default grid against
                    // the next finer at phase 0). Such a piece is summed in
                    // strips along the limb (foldedPieceLight), each made afresh.
                    const double acrossA = std::fabs(qa[0] * near.ux + qa[1] * near.uy);
                    const double acrossB = std::fabs(qb[0] * near.ux + qb[1] * near.uy);
                    if (acrossB < AlongLimb * acrossA) {
                        sum += foldedPieceLight(rc, L, c, w, occ, near, ga, edges, muPiece, ds2, db2, RefineSteps, 1,
                                                pieceLight, x, y);
                        continue;
                    }
                    if (acrossA < AlongLimb * acrossB) {
                        sum += foldedPieceLight(rc, L, c, w, occ, near, ga, edges, muPiece, ds2, db2, 1, RefineSteps,
                                                pieceLight, x, y);
                        continue;
                    }
                }
                if (pieceLight != nullptr) {
                    sum += pieceSeen *
                           pieceLight->at(L.limb, x, y, 0.5 * std::fabs(muA) / RefineSteps,
                                          0.5 * std::fabs(muB) / RefineSteps) /
                           (RefineSteps * RefineSteps);
                    continue;
                }
                const SubPoint q = makeSubPointAt(rc, L, c, ga, dir, r, ds2, db2, &edges);
                sum += subPointLightSeen(q, L.limb, w, pieceSeen);
            }
        }
    }
    return sum;
}

// The stored subdivision of every element, made once the intensities are known.
void makeSubdivisions(const PreciseSurface& S, Lobe& L) {
    const RefineContext rc = refineContext(S, L);
    const double ds = 1.0 / L.nA / RefineSteps, db = TwoPiD / L.nB / RefineSteps;
    L.subs.clear();
    L.subs.reserve(L.cells.size() * RefineSteps * RefineSteps);
    const bool mirrored = mirrorsColumns(L) && !rc.law.spotted;
    for (Cell& c : L.cells) {
        c.subFirst = static_cast<int>(L.subs.size());
        Vec3 plane;
        if (const int t = mirrored ? columnTwin(L, c.k, false, plane) : -1; t >= 0) {
            // The twin's points, each row's order reversed; the edge along
            // beta and the normal's change along it turn round with it.
            static_assert(sizeof(SubPoint) == 6 * sizeof(Vec3) + 2 * sizeof(double),
                          "a new member of SubPoint needs its mirror image here");
            const Cell& twin = L.cells[c.j * L.nB + t];
            c.horizonReach = twin.horizonReach;  // mirror images keep their lengths
            for (int a = 0; a < RefineSteps; ++a)
                for (int b = 0; b < RefineSteps; ++b) {
                    SubPoint sp = L.subs[twin.subFirst + a * RefineSteps + RefineSteps - 1 - b];
                    sp.p = mirrorAcross(sp.p, plane);
                    sp.n = mirrorAcross(sp.n, plane);
                    sp.tA = mirrorAcross(sp.tA, plane);
                    sp.dnA = mirrorAcross(sp.dnA, plane);
                    sp.tB = mirrorAcross(add({0, 0, 0}, sp.tB, -1), plane);
                    sp.dnB = mirrorAcross(add({0, 0, 0}, sp.dnB, -1), plane);
                    const SubGrid g = subPointGrid(L, c, a * RefineSteps + b);
                    sp.i0 = gaussIntensity(L, c, g.s, g.beta);
                    L.subs.push_back(sp);
                }
            continue;
        }
        GridAngles columns[RefineSteps];
        for (int b = 0; b < RefineSteps; ++b) columns[b] = gridColumn(L, subPointGrid(L, c, b).beta);
        for (int a = 0; a < RefineSteps; ++a)
            for (int b = 0; b < RefineSteps; ++b)
                L.subs.push_back(makeSubPoint(
                    rc, L, c, gridAngles(L, columns[b], subPointGrid(L, c, a * RefineSteps).s), ds, db));
        // A point's mu is within |n - n_c| of the centre's (|v| = 1), and its
        // footprint reaches (|dnA . v| + |dnB . v|) / 2 <= (|dnA| + |dnB|) / 2
        // beyond it; a margin far above the rounding of those tests.
        double reach = 0;
        for (int i = c.subFirst; i < c.subFirst + RefineSteps * RefineSteps; ++i) {
            const SubPoint& sp = L.subs[i];
            reach = std::max(reach, norm(sub3(sp.n, c.normal)) + 0.5 * (norm(sp.dnA) + norm(sp.dnB)));
        }
        c.horizonReach = reach * (1 + 1e-9) + 1e-12;
    }
}

// mu L(mu) as a polynomial, for the laws that are one.
std::optional<MuPolynomial> limbPolynomial(const LimbDarkening& ld) {
    switch (ld.law) {
        case LimbLaw::Linear: return MuPolynomial{1 - ld.a, ld.a, 0};
        case LimbLaw::Quadratic: return MuPolynomial{1 - ld.a - ld.b, ld.a + 2 * ld.b, -ld.b};
        default: return std::nullopt;
    }
}

using Patch = PreciseSurface::Patch;

// A block of n x n elements from row j0 and column k0: the moments of its
// points, the cone of its normals and a sphere holding its elements. While the
// angle phi between its axis and the line of sight stays below
//   phi_max = min( min over elements of acos(spread) - theta_element,
//                  min over points of pi/2 - theta_point ),
// (theta the angle of a normal from the axis) every element has mu > spread at
// its centre, so none is sent to the horizon's subdivision, and every point has
// mu > 0: the block's light is exactly its moments' polynomial. While the
// angle between its axis and -v stays below
//   min over elements of acos(min(spread, horizonReach)) - theta_element,
// every element has mu < -spread or mu < -horizonReach at its centre: the
// whole block faces away, and gives nothing.
Patch makePatch(const Lobe& L, int j0, int k0, int n) {
    Patch P;
    Vec3 sum{0, 0, 0};
    for (int j = j0; j < j0 + n; ++j)
        for (int k = k0; k < k0 + n; ++k) {
            const Cell& c = L.cells[j * L.nB + k];
            sum = add(sum, c.normal, 1);
            P.centre = add(P.centre, c.centre, 1.0 / (n * n));
        }
    const double len = norm(sum);
    if (!(len > 0)) return P;
    P.axis = {sum[0] / len, sum[1] / len, sum[2] / len};
    auto angleFromAxis = [&](const Vec3& x) { return std::acos(std::clamp(dot(x, P.axis), -1.0, 1.0)); };
    double phiMax = PiD / 2, phiElements = PiD / 2;
    for (int j = j0; j < j0 + n; ++j)
        for (int k = k0; k < k0 + n; ++k) {
            const Cell& c = L.cells[j * L.nB + k];
            phiElements = std::min(phiElements, std::acos(std::min({c.spread, c.horizonReach, 1.0})) -
                                                    angleFromAxis(c.normal));
            phiMax = std::min(phiMax, std::acos(std::min(c.spread, 1.0)) - angleFromAxis(c.normal));
            P.radius = std::max(P.radius, norm(sub3(c.centre, P.centre)) + c.size);
            for (int i = c.first; i < c.first + c.count; ++i) {
                const Point& q = L.points[i];
                phiMax = std::min(phiMax, PiD / 2 - angleFromAxis(q.n));
                P.moments.add(q.n, q.i0 * q.w);
            }
        }
    // A margin for the rounding of the elements' own tests.
    phiMax -= 1e-6;
    phiElements -= 1e-6;
    if (phiMax > 0) P.cosClear = std::cos(phiMax);
    if (phiElements > 0) P.cosHidden = std::cos(phiElements);
    return P;
}

// The blocks of n x n elements, row-major. With mirrored elements
// (makeElements) and intensities (no spot on either star, whose light would
// heat this one unevenly) a block whose columns are all the mirror images of
// another block's is that block's mirror image.
std::vector<Patch> makePatches(const Lobe& L, int n, bool mirrored) {
    std::vector<Patch> out;
    const int cols = L.nB / n;
    for (int j = 0; j < L.nA; j += n)
        for (int k = 0; k < L.nB; k += n) {
            Vec3 plane{}, lastPlane{};
            const int first = mirrored ? columnTwin(L, k, false, plane) : -1;
            const int last = mirrored ? columnTwin(L, k + n - 1, false, lastPlane) : -1;
            if (first < 0 || last != first - (n - 1) || last % n != 0 || plane != lastPlane) {
                out.push_back(makePatch(L, j, k, n));
                continue;
            }
            // The planes' normals are coordinate axes.
            int axis = 0;
            while (plane[axis] == 0) ++axis;
            Patch P = out[(j / n) * cols + last / n];
            P.axis = mirrorAcross(P.axis, plane);
            P.centre = mirrorAcross(P.centre, plane);
            P.moments = P.moments.mirrored(axis);
            out.push_back(P);
        }
    return out;
}

void makePatches(Lobe& L, bool anySpot) {
    L.patches.clear();
    L.halfPatches.clear();
    constexpr int n = Lobe::PatchCells;
    if (!limbPolynomial(L.limb) || L.nA % n != 0 || L.nB % n != 0) return;
    const bool mirrored = mirrorsColumns(L) && !anySpot;
    L.patches = makePatches(L, n, mirrored);
    L.halfPatches = makePatches(L, n / 2, mirrored);
}

double starsFlux(const PreciseSurface& S, double phase) {
    const View w = viewAt(S.model.inclinationDeg * DegD, phase);
    const std::size_t n = S.lobes.size();
    // Who eclipses whom: a lobe whose centre is nearer the observer covers the
    // other where their projections overlap.
    std::vector<Occulter> occ(n);
    std::vector<int> occulterOf(n, -1);
    for (std::size_t b = 0; b < n; ++b) {
        for (std::size_t k = 0; k < n; ++k) {
            if (k == b) continue;
            const Lobe& B = S.lobes[b];
            const Lobe& K = S.lobes[k];
            if (dot(K.centre, w.v) <= dot(B.centre, w.v)) continue;
            const Vec3 d = sub3(B.centre, K.centre);
            const double x = dot(d, w.e1), y = dot(d, w.e2);
            if (std::sqrt(x * x + y * y) >= B.extent + K.extent) continue;
            occulterOf[b] = static_cast<int>(k);
        }
    }
    std::vector<char> used(n, 0);
    for (std::size_t b = 0; b < n; ++b)
        if (occulterOf[b] >= 0) used[occulterOf[b]] = 1;
    // A contact half in front: the part of it beyond its neck's inflection (B)
    // hides the half's own neck elements past that plane. If the half
    // eclipses the other too, its whole limb is found alongside B's.
    std::vector<Occulter> own(n);
    for (std::size_t b = 0; b < n; ++b) {
        const Lobe& L = S.lobes[b];
        if (occulterOf[b] >= 0 || L.neckClip < 0 || !hidesOwnNeck(L, w.v)) continue;
        own[b] = {&L, limbOf(L, S.model.q, w, L.neckClip, used[b] ? &occ[b].limb : nullptr), dot(L.centre, w.e1),
                  dot(L.centre, w.e2)};
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!used[k]) continue;
        occ[k].lobe = &S.lobes[k];
        if (own[k].lobe == nullptr) occ[k].limb = limbOf(S.lobes[k], S.model.q, w);
        occ[k].cx = dot(S.lobes[k].centre, w.e1);
        occ[k].cy = dot(S.lobes[k].centre, w.e2);
    }

    double total = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const Lobe& L = S.lobes[b];
        const Occulter* eclipser = occulterOf[b] >= 0 ? &occ[occulterOf[b]] : nullptr;
        const Occulter* self = own[b].lobe != nullptr ? &own[b] : nullptr;
        const LimbDarkening& ld = L.limb;
        const RefineContext rc = refineContext(S, L);
        auto cellLight = [&](const Cell& c) -> double {
            const double muC = dot(c.normal, w.v);
            // Turned away, or every point's footprint wholly beyond the horizon
            // (each would give nothing, eclipsed or not).
            if (muC < -c.spread || muC < -c.horizonReach) return 0;
            const Occulter* o = self != nullptr && mayHideBehindOwnBulge(L, c, w.v) ? self : eclipser;
            bool refine = muC <= c.spread, eclipsed = false;
            SkyDirection centreDirection;  // of the element's centre, for its points' angles
            if (o != nullptr) {
                const double dx = dot(c.centre, w.e1) - o->cx, dy = dot(c.centre, w.e2) - o->cy;
                const double rho = std::sqrt(dx * dx + dy * dy);
                if (rho < o->limb.least - c.size) return 0;  // wholly eclipsed
                if (rho <= o->limb.largest + c.size) {
                    double psi = std::atan2(dy, dx);
                    if (psi < 0) psi += TwoPiD;
                    const double R = o->limb.at(psi);
                    if (rho < R - c.size) return 0;  // wholly eclipsed
                    if (rho <= R + c.size) eclipsed = true;
                    if (rho > 0) centreDirection = {psi, dx / rho, dy / rho};
                }
            }
            if (eclipsed) return eclipsedCell(rc, L, c, w, *o, centreDirection);
            if (refine) return horizonCell(L, c, w);
            double sum = 0;
            for (int i = c.first; i < c.first + c.count; ++i) {
                const Point& P = L.points[i];
                const double mu = dot(P.n, w.v);
                if (mu > 0) sum += P.i0 * intensityFactor(ld, mu) * P.w;
            }
            return sum;
        };
        if (L.patches.empty()) {
            for (const Cell& c : L.cells) total += cellLight(c);
            continue;
        }
        // Blocks wholly visible and clear of the eclipsing limb from their
        // moments, blocks wholly behind the occulter skipped, the rest halved
        // and then taken element by element.
        const MuPolynomial poly = *limbPolynomial(ld);
        enum class Seen { Clear, Hidden, Mixed };
        auto seen = [&](const Patch& P) {
            // Every element turned away: each would give nothing.
            if (dot(P.axis, w.v) < -P.cosHidden) return Seen::Hidden;
            if (const Occulter* o = eclipser) {
                const double dx = dot(P.centre, w.e1) - o->cx, dy = dot(P.centre, w.e2) - o->cy;
                const double rho = std::sqrt(dx * dx + dy * dy);
                if (rho < o->limb.least - P.radius - 1e-9) return Seen::Hidden;
                if (rho <= o->limb.largest + P.radius + 1e-9) return Seen::Mixed;
            }
            // A block reaching past the neck's inflection may hide behind
            // its own half's bulge.
            if (self != nullptr && dot(sub3(P.centre, L.centre), L.axisA) + P.radius > L.neckClip) {
                const double dx = dot(P.centre, w.e1) - self->cx, dy = dot(P.centre, w.e2) - self->cy;
                if (std::sqrt(dx * dx + dy * dy) <= self->limb.largest + P.radius + 1e-9) return Seen::Mixed;
            }
            return dot(P.axis, w.v) > P.cosClear ? Seen::Clear : Seen::Mixed;
        };
        constexpr int n = Lobe::PatchCells, h = n / 2;
        const int pCols = L.nB / n;
        for (int pj = 0; pj < L.nA / n; ++pj)
            for (int pk = 0; pk < pCols; ++pk) {
                const Patch& P = L.patches[pj * pCols + pk];
                const Seen s = seen(P);
                if (s == Seen::Clear) total += P.moments.light(w.v, poly);
                if (s != Seen::Mixed) continue;
                for (int hj = 2 * pj; hj < 2 * pj + 2; ++hj)
                    for (int hk = 2 * pk; hk < 2 * pk + 2; ++hk) {
                        const Patch& Q = L.halfPatches[hj * 2 * pCols + hk];
                        const Seen t = seen(Q);
                        if (t == Seen::Clear) total += Q.moments.light(w.v, poly);
                        if (t != Seen::Mixed) continue;
                        for (int j = hj * h; j < hj * h + h; ++j)
                            for (int k = hk * h; k < hk * h + h; ++k) total += cellLight(L.cells[j * L.nB + k]);
                    }
            }
    }
    return total;
}

}  // namespace

double limbDarkening(const LimbDarkening& ld, double mu) { return lawAt(ld, mu); }

double limbDarkeningFluxFactor(const LimbDarkening& ld) {
    switch (ld.law) {
        case LimbLaw::Linear: return 1 - ld.a / 3;
        case LimbLaw::Quadratic: return 1 - ld.a / 3 - ld.b / 6;
        case LimbLaw::SquareRoot: return 1 - ld.a / 3 - ld.b / 5;
        case LimbLaw::Power2: return 1 - ld.a * ld.b / (ld.b + 2);
    }
    return 1;
}

double automaticBeta(double temperatureK) { return temperatureK < ConvectiveBelowK ? 0.32 : 1.0; }
double automaticAlbedo(double temperatureK) { return temperatureK < ConvectiveBelowK ? 0.5 : 1.0; }

bool overflowsOuterCriticalSurface(double q, StarId star, double polarRadius) {
    return polarPotential(q, star, polarRadius) < outerCriticalPoint(q).Omega;
}

double largestRadius(const BinaryModel& model, int star) {
    BinaryModel coarse = model;
    coarse.resolution = 1;
    Field field;
    PreciseSurface unused;
    double largest = 0;
    for (const Lobe& L : makeLobes(coarse, field, unused))
        if (L.star == star) largest = std::max(largest, L.extent);
    return largest;
}

PreciseSurface buildSurface(const BinaryModel& model) {
    PreciseSurface S;
    S.model = model;
    Builder b{model, {}, {}, bandRadiance(model.passband, ReferenceK)};
    S.lobes = makeLobes(model, b.field, S);
    b.law[1] = starLaw(model, 1);
    b.law[2] = starLaw(model, 2);

    // Per point: T^4 before reflection, gravity and share in the spot.
    // Per point: T^4 before reflection, gravity darkening, share in the spot
    // and the point it is the mirror image of.
    std::vector<std::vector<double>> t4(S.lobes.size()), darkenings(S.lobes.size()), spotShares(S.lobes.size());
    std::vector<std::vector<int>> twinOf(S.lobes.size());
    for (std::size_t l = 0; l < S.lobes.size(); ++l) {
        Lobe& L = S.lobes[l];
        StarLaw& law = b.law[L.star];
        std::vector<double> gravity;
        std::vector<double>& spotted = spotShares[l];
        makeElements(L, b.field, law, gravity, spotted, twinOf[l]);
        // Gravity at the pole, and the polar temperature that gives the star
        // its effective temperature: mean T^4 over the unspotted area.
        if (!L.sphere) {
            const Vec3 up = {0, 0, 1};
            const double rp = surfaceRadius(b.field, L.Omega, L.centre, up,
                                            L.extent * 0.8, 3);
            law.gPole = norm(b.field.gradient(add(L.centre, up, rp)));
        }
        std::vector<double>& darkening = darkenings[l];
        darkening.resize(L.points.size());
        for (std::size_t i = 0; i < L.points.size(); ++i) darkening[i] = gravityDarkening(law, gravity[i]);
        double area = 0, weighted = 0;
        for (std::size_t i = 0; i < L.points.size(); ++i) {
            if (spotted[i] == 1) continue;
            const double w = spotted[i] == 0 ? L.points[i].w : (1 - spotted[i]) * L.points[i].w;
            area += w;
            weighted += w * darkening[i];
        }
        law.tPole = model.star1.temperatureK;
        const double tEff = L.star == 1 ? model.star1.temperatureK : model.star2.temperatureK;
        law.tPole = weighted > 0 ? tEff * std::pow(area / weighted, 0.25) : tEff;
        L.tPole = law.tPole;
        L.gPole = law.gPole;
        L.beta = law.beta;
        L.limb = law.limb;
        t4[l].resize(L.points.size());
        const double tp4 = std::pow(law.tPole, 4);
        // A point across the spot's edge radiates the shares' mean T^4 (its
        // bolometric light); its band light is shared the same way below.
        for (std::size_t i = 0; i < L.points.size(); ++i)
            t4[l][i] = spotShared(spotted[i], [&](bool spot) { return localT4(law, darkening[i], spot, tp4); });
    }
    std::vector<std::vector<double>> heat(S.lobes.size());
    for (std::size_t l = 0; l < S.lobes.size(); ++l) heat[l].assign(S.lobes[l].points.size(), 0.0);
    if (model.reflection && S.lobes.size() > 1) reflect(S.lobes, t4, b.law, b.field, heat);
    // Without a spot on either star the temperatures and the heating are as
    // symmetric as the shapes: a mirrored point takes its twin's intensity.
    const bool symmetric = !b.law[1].spotted && !b.law[2].spotted;
    for (std::size_t l = 0; l < S.lobes.size(); ++l) {
        Lobe& L = S.lobes[l];
        const StarLaw& law = b.law[L.star];
        const double tp4 = std::pow(law.tPole, 4);
        for (const Cell& c : L.cells)
            for (int i = c.first; i < c.first + c.count; ++i) {
                if (const int twin = twinOf[l][i]; symmetric && twin >= 0) {
                    L.points[i].i0 = L.points[twin].i0;
                    continue;
                }
                L.points[i].i0 = spotShared(spotShares[l][i], [&](bool spot) {
                    return normalIntensity(b, law, localT4(law, darkenings[l][i], spot, tp4) + heat[l][i]);
                });
            }
    }
    for (Lobe& L : S.lobes) {
        makeSubdivisions(S, L);
        makePatches(L, b.law[1].spotted || b.law[2].spotted);
    }
    if (model.thirdLight > 0 && model.thirdLight < 1)
        S.thirdLightFlux = model.thirdLight / (1 - model.thirdLight) * starsFlux(S, 0.25);
    return S;
}

double fluxAt(const PreciseSurface& surface, double phase) {
    return starsFlux(surface, phase) + surface.thirdLightFlux;
}

// Without a spot the system is its own mirror image in the plane of the line
// of centres and the orbital axis (y -> -y): shapes, gravity darkening and
// reflection are all symmetric, and the view at phase -p is the mirror of the
// view at p, so F(-p) = F(p). The grids are mirrored too (column k and nB - k),
// and the sums at mirrored phases agree to the limb search's tolerance (1e-10
// of the light for closed lobes; a contact half's sweep runs in mirrored order
// in the mirror image, so within 1e-12 of the light there, but for the exact
// quadratures, where the cut is edge-on to rounding and which half is in front
// ties). So is a star held on its lobe, whose limb search follows one of two
// extremes on each plane (the bulge, the cusp at L1) and is swept in mirrored
// order like a contact half's.
namespace {
bool mirroredPhasesAgree(const PreciseSurface& S) {
    const BinaryModel& m = S.model;
    return !(m.spot.active && (m.spot.star == 1 || m.twoStars));
}
}  // namespace

std::vector<double> flux(const BinaryModel& model, std::span<const double> phases) {
    const PreciseSurface S = buildSurface(model);
    std::vector<double> out(phases.size());
    if (!mirroredPhasesAgree(S)) {
        for (std::size_t i = 0; i < phases.size(); ++i) out[i] = fluxAt(S, phases[i]);
        return out;
    }
    // Phases that are one another's mirror (or the same, modulo a cycle) share
    // one sum: p and 1 - p differ from their own mirror by a rounding of p, so
    // phases within 1e-12 cycles are taken as one (the light changes by less
    // than 1e-10 of itself over that).
    constexpr double SamePhase = 1e-12;
    std::vector<std::pair<double, std::size_t>> keys(phases.size());
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const double u = phases[i] - std::floor(phases[i]);
        keys[i] = {std::min(u, 1 - u), i};
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t g = 0; g < keys.size();) {
        // A group of keys within SamePhase of its first, summed at the phase
        // given first among them.
        std::size_t end = g + 1, first = keys[g].second;
        while (end < keys.size() && keys[end].first - keys[g].first <= SamePhase) {
            first = std::min(first, keys[end].second);
            ++end;
        }
        const double F = fluxAt(S, phases[first]);
        for (std::size_t i = g; i < end; ++i) out[keys[i].second] = F;
        g = end;
    }
    return out;
}

}  // namespace orv
