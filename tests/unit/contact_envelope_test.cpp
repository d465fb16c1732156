// The light of a contact envelope against a ray cast of the sky plane: where
// the halves hide each other and where a half hides part of its own neck
// behind its bulge (near the conjunctions), which the surface-element sum
// must take out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "envelope_reference.h"
#include "photometry/binary_model.h"

namespace orv {
namespace {

constexpr double Pi = 3.141592653589793;

struct EnvelopeCase {
    double q, fillOut, inclinationDeg;
    std::vector<double> phases;
};

// Equal temperatures at 5772 K, no gravity darkening, bolometric: one unit of
// flux per unit area, the ray cast's intensity.
BinaryModel envelope(const EnvelopeCase& c) {
    BinaryModel m;
    m.q = c.q;
    m.inclinationDeg = c.inclinationDeg;
    m.contact = true;
    const double Omega = potentialOfFillOut(c.q, c.fillOut);
    m.star1 = {polarRadiusOnPotential(c.q, StarId::Star1, Omega), 5772, {LimbLaw::Linear, 0.6, 0}, 0.0, {}};
    m.star2 = {0.3, 5772, {LimbLaw::Linear, 0.6, 0}, 0.0, {}};
    m.passband = Passband::Bolometric;
    return m;
}

// 32 pixels across split up to 4 times: within about 100 ppm of the converged
// cast, about 0.1 s a phase; 48 pixels split 6 times: within about 15 ppm of
// 96 split 8 times, about 1 s a phase.
double rayCast(const EnvelopeCase& c, double phase, int pixels = 32, int levels = 4) {
    reference::EnvelopeRayCast rays;
    rays.q = c.q;
    rays.Omega = potentialOfFillOut(c.q, c.fillOut);
    rays.limbA = 0.6;
    rays.pixels = pixels;
    rays.levels = levels;
    const double i = c.inclinationDeg * Pi / 180, a = 2 * Pi * phase;
    // The line of sight at phase 0 runs from star 1 through star 2.
    return rays.flux({std::sin(i) * std::cos(a), -std::sin(i) * std::sin(a), -std::cos(i)});
}

// The phases where the self-hidden neck mattered most: the model counted it
// and came out 2300 to 4100 ppm too bright (star 2's half in front at phase
// 0.04 and 0.06, star 1's at 0.4); now within about 100 ppm.
TEST(ContactEnvelope, FollowsARayCastOfTheSky) {
    const EnvelopeCase cases[] = {
        {0.5, 0.5, 90, {0.06, 0.4}},
        {1.0, 0.9, 75, {0.04}},
    };
    for (const EnvelopeCase& c : cases) {
        const std::vector<double> model = flux(envelope(c), c.phases);
        for (std::size_t n = 0; n < c.phases.size(); ++n)
            EXPECT_NEAR(model[n] / rayCast(c, c.phases[n]), 1, 400e-6) << "q " << c.q << " fill-out " << c.fillOut
                                                                        << " i " << c.inclinationDeg << " phase "
                                                                        << c.phases[n];
    }
}

// Seen obliquely across the neck, the rim of the front half's cut stands out
// beyond its bulge on some planes through its centre; the limb search, which
// follows one extreme from plane to plane, stayed on the bulge there and came
// out 100 ppm too bright (q 1, fill-out 0.9, i 75, phase 0.42).
TEST(ContactEnvelope, TheRimOfTheFrontHalfsCutHidesTheOtherHalf) {
    const EnvelopeCase c{1.0, 0.9, 75, {0.42}};
    const double model = flux(envelope(c), c.phases)[0];
    EXPECT_NEAR(model / rayCast(c, c.phases[0], 48, 6), 1, 40e-6);
}

// Equal halves seen edge-on at a conjunction: the back half's outline lies
// exactly behind the front half's, so its elements along its own horizon are
// all hidden. The sky image of such an element folds over at the horizon and
// stays inside the star's outline, where the parallelogram of its edges
// reaches out past the limb; the light let through was +133 and +149 ppm
// (fill-out 0.5 and 0.9) on the default grid.
TEST(ContactEnvelope, EqualHalvesEdgeOnHideTheBackHalfsLimb) {
    for (double fillOut : {0.5, 0.9}) {
        const EnvelopeCase c{1.0, fillOut, 90, {0}};
        EXPECT_NEAR(flux(envelope(c), c.phases)[0] / rayCast(c, 0, 48, 6), 1, 50e-6) << "fill-out " << fillOut;
    }
}

// Which half eclipses which flips at the quadratures, where the cut is edge-on
// and the front half's outline has sharp corners at the ends of its rim. With
// equal halves (q 1) the curve is symmetric about phase 0.25; it jumped by 3
// to 6 ppm across it, and the value at 0.25 itself lay up to 20 ppm below.
TEST(ContactEnvelope, TheLightRunsSmoothlyThroughTheQuadratures) {
    struct Case {
        double fillOut, inclinationDeg;
    };
    const Case cases[] = {{0.5, 90}, {0.9, 75}, {0.9, 90}};
    const double phases[] = {0.25 - 1e-4, 0.25, 0.25 + 1e-4};
    for (const Case& k : cases) {
        const std::vector<double> f = flux(envelope({1.0, k.fillOut, k.inclinationDeg, {}}), phases);
        EXPECT_NEAR(f[2] / f[0], 1, 3e-6) << "fill-out " << k.fillOut << " i " << k.inclinationDeg;
        EXPECT_NEAR(f[1] / (0.5 * (f[0] + f[2])), 1, 10e-6) << "fill-out " << k.fillOut << " i " << k.inclinationDeg;
    }
}

// Without a spot the system is its own mirror image across the plane of the
// line of centres and the orbital axis, so phases p and 1 - p give the same
// light; with equal halves so do p and 1/2 - p (the halves trade places). The
// outline of the half in front is followed from plane to plane round the sky,
// and followed in one sense for all views it came out up to 40 ppm apart at
// mirrored phases. (Not at the exact quadratures, where the cut is edge-on.)
TEST(ContactEnvelope, MirroredPhasesGiveTheSameLight) {
    const EnvelopeCase cases[] = {
        {1.0, 0.9, 75, {}}, {1.0, 0.5, 90, {}}, {0.5, 0.4, 80, {}}, {0.25, 0.6, 70, {}}};
    const double phases[] = {0.04, 0.085, 0.1, 0.2, 0.3, 0.42};
    for (const EnvelopeCase& c : cases) {
        const PreciseSurface S = buildSurface(envelope(c));
        for (double p : phases) {
            const double f = fluxAt(S, p);
            EXPECT_NEAR(fluxAt(S, 1 - p) / f, 1, 1e-12) << "q " << c.q << " fill-out " << c.fillOut << " phase " << p;
            if (c.q == 1) {
                EXPECT_NEAR(fluxAt(S, 0.5 - p) / f, 1, 1e-12) << "fill-out " << c.fillOut << " phase " << p;
            }
        }
    }
}

}  // namespace
}  // namespace orv
