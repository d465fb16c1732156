#pragma once
// An independent reference for the light of a contact envelope: a ray cast of
// the sky plane. Each ray along the line of sight v is marched from the
// observer's side through the envelope's bounding box until the Roche
// potential
//
//   Omega(x, y, z) = 1/r1 + q (1/r2 - x) + (1 + q)/2 (x^2 + y^2)
//
// first reaches the surface's value; the crossing is bisected, the outward
// normal is -grad Omega / |grad Omega|, and the ray carries the intensity
//
//   I(mu) = (1 - a (1 - mu)) / (1 - a / 3)
//
// (linear limb darkening normalised to unit flux per unit area, the unit of
// the precise model at 5772 K with no gravity darkening). Whatever part of the
// envelope is first met is what is seen, so the halves hiding each other and
// a half hiding its own neck are both in it. The sky is integrated over square
// pixels by the trapezoid rule on their corners, each pixel split in four
// while the split changes its value by more than a set tolerance, and down to
// the finest level wherever a corner misses the envelope. Frame: star 1 at the
// origin, star 2 at (1, 0, 0), z along the orbital axis; lengths in
// separations.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orv::reference {

struct EnvelopeRayCast {
    double q = 0.5;
    double Omega = 3;  // potential of the surface
    double limbA = 0.6;
    // Base pixels across the bounding square and the levels of splitting.
    int pixels = 48;
    int levels = 6;

    using V = std::array<double, 3>;

    double potential(const V& p) const {
        const double r1 = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const double r2 = std::sqrt((p[0] - 1) * (p[0] - 1) + p[1] * p[1] + p[2] * p[2]);
        return 1 / r1 + q * (1 / r2 - p[0]) + 0.5 * (1 + q) * (p[0] * p[0] + p[1] * p[1]);
    }
    V gradient(const V& p) const {
        const double r1 = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const double r2 = std::sqrt((p[0] - 1) * (p[0] - 1) + p[1] * p[1] + p[2] * p[2]);
        const double a = 1 / (r1 * r1 * r1), b = q / (r2 * r2 * r2);
        return {-a * p[0] - b * (p[0] - 1) - q + (1 + q) * p[0], -a * p[1] - b * p[1] + (1 + q) * p[1],
                -a * p[2] - b * p[2]};
    }

    // The envelope's extent: along the line of centres from the back of star 1
    // to the back of star 2, and its largest distance from that line, each by
    // bisection of the potential from inside a star outwards.
    double xLow = 0, xHigh = 0, rhoHigh = 0;
    void bound() {
        // Stepping out first: beyond L2 and L3 the potential rises again.
        auto outwards = [&](V from, V dir) {
            double lo = 1e-3;
            auto inside = [&](double r) {
                return potential({from[0] + r * dir[0], from[1] + r * dir[1], from[2] + r * dir[2]}) > Omega;
            };
            while (lo < 1.5 && inside(lo + 0.01)) lo += 0.01;
            double hi = lo + 0.01;
            for (int n = 0; n < 80; ++n) {
                const double m = 0.5 * (lo + hi);
                const V p = {from[0] + m * dir[0], from[1] + m * dir[1], from[2] + m * dir[2]};
                (potential(p) > Omega ? lo : hi) = m;
            }
            return hi;
        };
        xLow = -outwards({0, 0, 0}, {-1, 0, 0}) - 1e-3;
        xHigh = 1 + outwards({1, 0, 0}, {1, 0, 0}) + 1e-3;
        // The widest cross-section is in the orbital plane, within the stars'
        // side radii; a coarse scan along x with margin.
        rhoHigh = 0;
        for (int n = 0; n <= 40; ++n) {
            const double x = xLow + (xHigh - xLow) * n / 40;
            if (!(potential({x, 1e-9, 0}) > Omega)) continue;
            double lo = 0;
            while (lo < 1.2 && potential({x, lo + 0.01, 0}) > Omega) lo += 0.01;
            double hi = lo + 0.01;
            for (int k = 0; k < 60; ++k) {
                const double m = 0.5 * (lo + hi);
                (potential({x, m, 0}) > Omega ? lo : hi) = m;
            }
            rhoHigh = std::max(rhoHigh, hi);
        }
        rhoHigh = rhoHigh * 1.05 + 0.01;
    }

    // What a ray sees: the intensity (0 for a miss), the cosine mu where it
    // meets the surface, and about how near it passes to a part of the
    // surface it does not meet before (the closest approach for a miss; for
    // a hit the nearest earlier approach, as beside a limb in front): the
    // potential's shortfall over its gradient there, halved.
    struct Ray {
        double intensity = 0;
        bool hit = false;
        double mu = 0;
        double gap = 1e9;
    };

    double excessAndSlope(const V& p, double& grad) const {
        const V g = gradient(p);
        grad = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        return potential(p) - Omega;
    }

    Ray ray(const V& o, const V& v) const {
        Ray out;
        // The part of the line o + t v inside the box.
        double tMin = -3, tMax = 3;
        if (std::fabs(v[0]) > 1e-12) {
            double t0 = (xLow - o[0]) / v[0], t1 = (xHigh - o[0]) / v[0];
            if (t0 > t1) std::swap(t0, t1);
            tMin = std::max(tMin, t0);
            tMax = std::min(tMax, t1);
        } else if (o[0] < xLow || o[0] > xHigh) {
            return out;
        }
        // Cylinder rho <= rhoHigh about the x axis.
        const double a = v[1] * v[1] + v[2] * v[2], b = o[1] * v[1] + o[2] * v[2],
                     c = o[1] * o[1] + o[2] * o[2] - rhoHigh * rhoHigh;
        if (a > 1e-12) {
            const double disc = b * b - a * c;
            if (disc <= 0) return out;
            const double s = std::sqrt(disc);
            tMin = std::max(tMin, (-b - s) / a);
            tMax = std::min(tMax, (-b + s) / a);
        } else if (c > 0) {
            return out;
        }
        if (tMin >= tMax) return out;
        auto at = [&](double t) { return V{o[0] + t * v[0], o[1] + t * v[1], o[2] + t * v[2]}; };
        // From the observer's side (large t) inwards, each step half the
        // distance to the surface that the potential's shortfall over its
        // gradient suggests (0.002 to 0.05). Where the shortfall passes
        // through a least value, the parabola through the last three values
        // is checked at its vertex, so a chord shorter than a step is not
        // stepped over.
        double g = 0;
        double t2 = tMax, e2 = excessAndSlope(at(tMax), g);
        if (e2 > 0) return out;  // starts inside: the box is too small
        double t1 = t2, e1 = e2, g1 = g;
        double t = t2 - std::clamp(-0.5 * e2 / g, 0.002, 0.05);
        bool first = true;
        double tIn = 0, tOut = 0;
        bool found = false;
        auto approach = [&](double e, double grad) { out.gap = std::min(out.gap, -0.5 * e / grad); };
        for (;;) {
            if (t < tMin) t = tMin;
            const double e = excessAndSlope(at(t), g);
            if (e > 0) {
                tIn = t;
                tOut = t1;
                found = true;
                break;
            }
            if (!first && e1 > e && e1 > e2) {
                // Parabola through (t2, e2), (t1, e1), (t, e), t2 > t1 > t.
                const double da = t2 - t1, db = t1 - t;
                const double sa = (e2 - e1) / da, sb = (e1 - e) / db;
                const double curv = (sa - sb) / (da + db);  // half the second derivative
                double tv = t1, ev = e1;
                if (curv < 0) {
                    // e(x) = e1 + sb (x - t1) + ... : vertex of the fitted parabola.
                    const double slope = (sa * db + sb * da) / (da + db);
                    tv = std::clamp(t1 - 0.5 * slope / curv, t, t2);
                    double gv = 0;
                    ev = excessAndSlope(at(tv), gv);
                    if (ev > 0) {
                        tIn = tv;
                        tOut = tv < t1 ? t1 : t2;
                        found = true;
                        break;
                    }
                    approach(ev, gv);
                } else {
                    approach(e1, g1);
                }
            }
            if (t <= tMin) {
                approach(e, g);
                break;
            }
            first = false;
            t2 = t1;
            e2 = e1;
            t1 = t;
            e1 = e;
            g1 = g;
            t -= std::clamp(-0.5 * e / g, 0.002, 0.05);
        }
        if (!found) return out;
        // The crossing between tIn (inside) and tOut, by regula falsi with
        // the Illinois halving, to 1e-13 separations.
        double unused = 0;
        double fIn = excessAndSlope(at(tIn), unused), fOut = excessAndSlope(at(tOut), unused);
        int side = 0;
        for (int n = 0; n < 60 && std::fabs(tOut - tIn) > 1e-13; ++n) {
            const double m = tIn - fIn * (tOut - tIn) / (fOut - fIn);
            const double fm = excessAndSlope(at(m), unused);
            if (fm > 0) {
                tIn = m;
                fIn = fm;
                if (side == 1) fOut *= 0.5;
                side = 1;
            } else {
                tOut = m;
                fOut = fm;
                if (side == -1) fIn *= 0.5;
                side = -1;
            }
            if (fm == 0) break;
        }
        const V n = gradient(at(0.5 * (tIn + tOut)));
        const double gn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        out.hit = true;
        out.mu = std::clamp(-(n[0] * v[0] + n[1] * v[1] + n[2] * v[2]) / gn, 0.0, 1.0);
        out.intensity = (1 - limbA * (1 - out.mu)) / (1 - limbA / 3);
        return out;
    }

    // Flux seen from the direction v (unit, towards the observer).
    double flux(const V& v) {
        bound();
        // Sky axes e1, e2 perpendicular to v.
        const V up = std::fabs(v[2]) < 0.9 ? V{0, 0, 1} : V{1, 0, 0};
        V e1 = {up[1] * v[2] - up[2] * v[1], up[2] * v[0] - up[0] * v[2], up[0] * v[1] - up[1] * v[0]};
        const double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        for (double& x : e1) x /= n1;
        const V e2 = {v[1] * e1[2] - v[2] * e1[1], v[2] * e1[0] - v[0] * e1[2], v[0] * e1[1] - v[1] * e1[0]};
        const V mid = {0.5 * (xLow + xHigh), 0, 0};
        const double half = std::hypot(0.5 * (xHigh - xLow), rhoHigh) * 1.01;
        auto sample = [&](double x, double y) {
            return ray({mid[0] + x * e1[0] + y * e2[0], mid[1] + x * e1[1] + y * e2[1],
                        mid[2] + x * e1[2] + y * e2[2]},
                       v);
        };
        const double h = 2 * half / pixels;
        // The pixel [x, x + s] x [y, y + s] with its corner rays c[4] (x0y0,
        // x1y0, x0y1, x1y1) is split while an edge may cross it: a corner on
        // the envelope and one off it, a corner passing nearer a part of the
        // surface it does not meet than 1.5 pixels, or a corner near the limb
        // of what it meets (the sky distance to a limb is about R mu^2 / 2,
        // R = 0.3 taken for the curvature radius); elsewhere while splitting
        // changes its value by more than 2e-4 of the unit intensity.
        auto pixel = [&](auto&& self, double x, double y, double s, const Ray c[4], int level) -> double {
            const double coarse = 0.25 * s * s * (c[0].intensity + c[1].intensity + c[2].intensity + c[3].intensity);
            if (level >= levels) return coarse;
            const int hits = c[0].hit + c[1].hit + c[2].hit + c[3].hit;
            bool edge = hits > 0 && hits < 4;
            for (int k = 0; k < 4; ++k)
                edge = edge || c[k].gap < 1.5 * s || (c[k].hit && 0.15 * c[k].mu * c[k].mu < 1.5 * s);
            if (hits == 0 && !edge) return 0;
            const double m = 0.5 * s;
            const Ray e[5] = {sample(x + m, y), sample(x, y + m), sample(x + m, y + m), sample(x + s, y + m),
                              sample(x + m, y + s)};
            const Ray q0[4] = {c[0], e[0], e[1], e[2]}, q1[4] = {e[0], c[1], e[2], e[3]};
            const Ray q2[4] = {e[1], e[2], c[2], e[4]}, q3[4] = {e[2], e[3], e[4], c[3]};
            if (!edge) {
                auto trap = [&](const Ray* d) {
                    return 0.25 * m * m * (d[0].intensity + d[1].intensity + d[2].intensity + d[3].intensity);
                };
                const double fine = trap(q0) + trap(q1) + trap(q2) + trap(q3);
                bool allHit = true;
                for (const Ray& r : e) allHit = allHit && r.hit && r.gap >= 1.5 * m;
                if (allHit && std::fabs(fine - coarse) < 2e-4 * s * s) return fine + (fine - coarse) / 3;
            }
            return self(self, x, y, m, q0, level + 1) + self(self, x + m, y, m, q1, level + 1) +
                   self(self, x, y + m, m, q2, level + 1) + self(self, x + m, y + m, m, q3, level + 1);
        };
        // Seen from the orbital plane (e2 is then the orbital axis) the image
        // is symmetric about e2 = 0: its upper half, twice.
        const bool mirrored = std::fabs(v[2]) < 1e-12 && pixels % 2 == 0;
        const int firstRow = mirrored ? pixels / 2 : 0;
        std::vector<Ray> corner((pixels + 1) * (pixels + 1));
        for (int j = firstRow; j <= pixels; ++j)
            for (int i = 0; i <= pixels; ++i) corner[j * (pixels + 1) + i] = sample(-half + i * h, -half + j * h);
        double sum = 0;
        for (int j = firstRow; j < pixels; ++j)
            for (int i = 0; i < pixels; ++i) {
                const Ray c[4] = {corner[j * (pixels + 1) + i], corner[j * (pixels + 1) + i + 1],
                                     corner[(j + 1) * (pixels + 1) + i], corner[(j + 1) * (pixels + 1) + i + 1]};
                sum += pixel(pixel, -half + i * h, -half + j * h, h, c, 0);
            }
        return mirrored ? 2 * sum : sum;
    }
};

}  // namespace orv::reference
