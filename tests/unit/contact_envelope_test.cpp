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

double rayCast(const EnvelopeCase& c, double phase) {
    reference::EnvelopeRayCast rays;
    rays.q = c.q;
    rays.Omega = potentialOfFillOut(c.q, c.fillOut);
    rays.limbA = 0.6;
    // 32 pixels across split up to 4 times: within about 100 ppm of the
    // converged cast (48 pixels split 6 times), about 0.1 s a phase.
    rays.pixels = 32;
    rays.levels = 4;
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

}  // namespace
}  // namespace orv
