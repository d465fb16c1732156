// The precise photometry against references worked out independently: exact
// sphere light curves, flux conservation, convergence under refinement, the
// band integrals of the Planck function.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "photometry/binary_model.h"
#include "photometry/passbands.h"
#include "precise_reference.h"

namespace orv {
namespace {

constexpr double Pi = 3.141592653589793;

// Two spheres in the model's flux unit (B_S(5772 K) separation^2).
struct SphereCase {
    double inclinationDeg;
    LimbDarkening limb1, limb2;
};

double exactSpheres(const BinaryModel& m, double phase) {
    const double i = m.inclinationDeg * Pi / 180;
    const double ref = bandRadiance(m.passband, 5772);
    const double b1 = bandRadiance(m.passband, m.star1.temperatureK) / ref;
    const double b2 = bandRadiance(m.passband, m.star2.temperatureK) / ref;
    const double R1 = m.star1.polarRadius, R2 = m.star2.polarRadius;
    // Star 2 sits at +x; the line of sight v = (sin i cos 2 pi phase, ...).
    const double vx = std::sin(i) * std::cos(2 * Pi * phase);
    const double d = std::sqrt(std::max(0.0, 1 - vx * vx));
    auto intensity = [](double b, double R, const LimbDarkening& ld) {
        return [=](double r) {
            const double mu = std::sqrt(std::max(0.0, 1 - r * r / (R * R)));
            return b * limbDarkening(ld, mu) / limbDarkeningFluxFactor(ld);
        };
    };
    double F = Pi * R1 * R1 * b1 + Pi * R2 * R2 * b2;
    if (vx > 0)
        F -= reference::blockedFlux(intensity(b1, R1, m.star1.limb), R1, R2, d);
    else
        F -= reference::blockedFlux(intensity(b2, R2, m.star2.limb), R2, R1, d);
    return F;
}

BinaryModel sphereModel(const SphereCase& c) {
    BinaryModel m;
    m.tidal = false;
    m.q = 0.6;
    m.inclinationDeg = c.inclinationDeg;
    m.star1 = {0.3, 6000, c.limb1, {}, {}};
    m.star2 = {0.2, 4500, c.limb2, {}, {}};
    m.passband = Passband::JohnsonV;
    return m;
}

std::vector<double> eclipsePhases() {
    std::vector<double> phases;
    // Coarse over the orbit, dense through both eclipses.
    for (int n = 0; n < 40; ++n) phases.push_back(n / 40.0);
    for (int n = -16; n <= 16; ++n) {
        phases.push_back(0.0041 * n);
        phases.push_back(0.5 + 0.0041 * n);
    }
    return phases;
}

TEST(PrecisePhotometry, SpheresFollowTheExactCurve) {
    const LimbDarkening uniform{LimbLaw::Linear, 0, 0};
    const LimbDarkening linear{LimbLaw::Linear, 0.6, 0};
    const LimbDarkening quadratic{LimbLaw::Quadratic, 0.4, 0.25};
    const LimbDarkening sqrtLaw{LimbLaw::SquareRoot, 0.3, 0.4};
    const LimbDarkening power2{LimbLaw::Power2, 0.7, 0.6};
    const SphereCase cases[] = {
        {90, uniform, uniform}, {85, uniform, uniform}, {80, uniform, uniform}, {70, uniform, uniform},
        {90, linear, quadratic}, {85, linear, quadratic}, {80, sqrtLaw, power2}, {70, power2, sqrtLaw},
    };
    for (const SphereCase& c : cases) {
        const BinaryModel m = sphereModel(c);
        const std::vector<double> phases = eclipsePhases();
        const std::vector<double> got = flux(m, phases);
        double sum2 = 0, worst = 0, worstPhase = 0;
        for (std::size_t n = 0; n < phases.size(); ++n) {
            const double exact = exactSpheres(m, phases[n]);
            const double rel = got[n] / exact - 1;
            sum2 += rel * rel;
            if (std::fabs(rel) > worst) {
                worst = std::fabs(rel);
                worstPhase = phases[n];
            }
        }
        const double rms = std::sqrt(sum2 / phases.size());
        EXPECT_LT(rms, 100e-6) << "inclination " << c.inclinationDeg << " laws "
                                  << int(c.limb1.law) << "/" << int(c.limb2.law);
        EXPECT_LT(worst, 300e-6) << "inclination " << c.inclinationDeg << " phase " << worstPhase << " laws "
                                     << int(c.limb1.law) << "/" << int(c.limb2.law);
    }
}

}  // namespace
}  // namespace orv
