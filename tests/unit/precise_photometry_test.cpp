// The precise photometry against references worked out independently: exact
// sphere light curves, flux conservation, convergence under refinement, the
// band integrals of the Planck function.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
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
    for (int n = 0; n < 20; ++n) phases.push_back(n / 20.0);
    for (int n = -11; n <= 11; ++n) {
        phases.push_back(0.0057 * n);
        phases.push_back(0.5 + 0.0057 * n);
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

namespace orv {
namespace {

// A contact pair at fill-out 0.4, gravity-darkened, with reflection.
BinaryModel contactPair() {
    BinaryModel m;
    m.q = 0.5;
    m.inclinationDeg = 80;
    m.star1 = {polarRadiusOnPotential(0.5, StarId::Star1, potentialOfFillOut(0.5, 0.4)), 6200,
               {LimbLaw::Linear, 0.6, 0}, 0.32, {}};
    m.star2 = {0.3, 5800, {LimbLaw::Linear, 0.6, 0}, 0.32, {}};
    m.contact = true;
    m.reflection = true;
    m.passband = Passband::Kepler;
    return m;
}

BinaryModel detachedPair(double r2) {
    BinaryModel m;
    m.q = 0.5;
    m.inclinationDeg = 80;
    m.star1 = {0.30, 6000, {LimbLaw::Linear, 0.6, 0}, 0.32, {}};
    m.star2 = {r2, 5500, {LimbLaw::Quadratic, 0.4, 0.2}, 1.0, {}};
    m.passband = Passband::JohnsonV;
    return m;
}

TEST(PrecisePhotometry, PoleOnLightIsFlatWhateverTheShapes) {
    BinaryModel spinning;
    spinning.twoStars = false;
    spinning.star1 = {0.5, 7000, {LimbLaw::Linear, 0.5, 0}, {}, {}};
    spinning.spinPeriodDays = 0.3;
    BinaryModel models[] = {contactPair(), detachedPair(0.3), spinning};
    models[1].reflection = true;
    for (BinaryModel& m : models) {
        m.inclinationDeg = 0;
        std::vector<double> phases;
        for (int n = 0; n < 16; ++n) phases.push_back(n / 16.0);
        const std::vector<double> f = flux(m, phases);
        for (std::size_t n = 0; n < f.size(); ++n)
            EXPECT_NEAR(f[n] / f[0], 1, 10e-6) << "phase " << phases[n] << " contact " << m.contact;
    }
    // The single spinning star is round about its axis: flat at any inclination.
    spinning.inclinationDeg = 60;
    const std::vector<double> f60 = flux(spinning, std::vector<double>{0, 0.13, 0.5});
    EXPECT_NEAR(f60[1] / f60[0], 1, 10e-6);
    EXPECT_NEAR(f60[2] / f60[0], 1, 10e-6);
    spinning.spinPeriodDays = 0.21;  // beyond break-up
    EXPECT_THROW(flux(spinning, std::vector<double>{0}), std::domain_error);
}

// Halving the element size moves no point by more than 50 ppm: detached,
// semi-detached (star 2 held on its lobe, with the cusp at L1) and contact.
// Edge-on, the lines of sight near the conjunctions lie along the grids' axis:
// the front star's limb runs along the rows of the one behind, concentric with
// them at phases 0 and 0.5, checked through both eclipses.
TEST(PrecisePhotometry, RocheCurvesConvergeUnderRefinement) {
    struct Case {
        const char* name;
        BinaryModel m;
        double tolerance;
    };
    BinaryModel contactNoReflection = contactPair();
    contactNoReflection.reflection = false;
    BinaryModel edgeOn = detachedPair(0.25), semiEdgeOn = detachedPair(0.31);
    edgeOn.inclinationDeg = semiEdgeOn.inclinationDeg = 90;
    // A large cool spot (12 % of the light): its edge crosses elements, whose
    // points must share their light between the two temperatures. Taken in or
    // out whole they made these 592 and 303 ppm.
    BinaryModel spotted = detachedPair(0.22), spottedOnLobe = detachedPair(0.31);
    spotted.spot = {true, 1, 10, 60, 25, 4500};
    spottedOnLobe.spot = {true, 2, 10, 60, 25, 4500};
    const Case cases[] = {
        {"detached", detachedPair(0.25), 50e-6},
        {"detached edge-on", edgeOn, 50e-6},
        {"semi-detached", detachedPair(0.31), 50e-6},
        {"semi-detached edge-on", semiEdgeOn, 50e-6},
        // The halves of the envelope occult each other along the neck, and
        // the front half's limb runs along the other's horizon there: every
        // phase of the orbit is checked (the largest change is 32 ppm, at
        // 0.395 and 0.605).
        {"contact", contactNoReflection, 50e-6},
        {"spotted", spotted, 50e-6},
        {"spotted, on its lobe", spottedOnLobe, 50e-6},
    };
    const std::vector<double> some = {0, 0.03, 0.0625, 0.0675, 0.235, 0.25, 0.395, 0.47};
    std::vector<double> orbit, eclipse;
    for (int n = 0; n < 400; ++n) orbit.push_back(n / 400.0);
    for (int n = 0; n <= 20; ++n) {
        eclipse.push_back(0.0025 * n);
        eclipse.push_back(0.5 - 0.0025 * n);
    }
    for (const Case& c : cases) {
        const std::vector<double>& phases =
            c.m.contact || c.m.spot.active ? orbit : c.m.inclinationDeg == 90 ? eclipse : some;
        BinaryModel fine = c.m;
        fine.resolution = 2 * c.m.resolution;
        const std::vector<double> a = flux(c.m, phases), b = flux(fine, phases);
        for (std::size_t n = 0; n < a.size(); ++n)
            EXPECT_NEAR(a[n] / b[n], 1, c.tolerance) << c.name << " phase " << phases[n];
    }
}

// A sphere alone gives pi r^2 at 5772 K whatever the law and the view. Its
// elements along the horizon were summed by the midpoint rule on their
// thirds, which leaves -(h^2/24) f'' of each third where the light bends down
// to nothing: -30 ppm on the default grid (-200 ppm on the coarsest), the
// same at every inclination but pole-on, where the horizon runs along a row
// of the grid and the elements beside it are clear of it.
TEST(PrecisePhotometry, ASphereAloneGivesItsDiscsLightFromEveryDirection) {
    const LimbDarkening laws[] = {{LimbLaw::Linear, 0, 0}, {LimbLaw::Linear, 0.6, 0}, {LimbLaw::SquareRoot, 0.3, 0.4}};
    for (const LimbDarkening& ld : laws)
        for (int resolution : {1, 2})
            for (double inclination : {0.0, 30.0, 60.0, 90.0}) {
                BinaryModel m;
                m.twoStars = false;
                m.tidal = false;
                m.inclinationDeg = inclination;
                m.resolution = resolution;
                m.star1 = {0.4, 5772, ld, {}, {}};
                m.passband = Passband::JohnsonV;
                const double f = flux(m, std::vector<double>{0.1})[0];
                EXPECT_NEAR(f / (Pi * 0.16), 1, resolution == 1 ? 60e-6 : 8e-6)
                    << "law " << int(ld.law) << " a " << ld.a << " resolution " << resolution << " i " << inclination;
            }
}

// The same with reflection, where each star's light heats the other (about
// 1.7 % of the light here): the irradiation sums converge with the grid too.
TEST(PrecisePhotometry, ReflectionConvergesUnderRefinement) {
    BinaryModel m = detachedPair(0.25);
    m.reflection = true;
    BinaryModel fine = m;
    fine.resolution = 2 * m.resolution;
    const double phases[] = {0.03, 0.25, 0.41, 0.5};
    const std::vector<double> a = flux(m, phases), b = flux(fine, phases);
    for (std::size_t n = 0; n < a.size(); ++n) EXPECT_NEAR(a[n] / b[n], 1, 50e-6) << "phase " << phases[n];
}

// The power-2 law with exponent 1 is the linear law. The linear law's light is
// summed from blocks of elements wherever a block is clear of the horizon and of
// the eclipsing limb, the power-2 law's element by element: through eclipses,
// the neck and a spot on the smaller half, the two must agree to rounding.
// Without a spot the blocks of either half are mirror images of one another
// (moments mirrored, not summed); heated by a spot's light the other half's
// are not, and must be summed each on its own.
TEST(PrecisePhotometry, BlockSumsGiveTheElementByElementLight) {
    struct Case {
        bool reflection, spot;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        const bool reflection = c.reflection;
        BinaryModel linear = contactPair();
        linear.reflection = reflection;
        linear.spot = {c.spot, 2, 20, 30, 25, 4800};
        BinaryModel power = linear;
        power.star1.limb = power.star2.limb = {LimbLaw::Power2, 0.6, 1};
        std::vector<double> phases;
        for (int n = 0; n < 40; ++n) phases.push_back(n / 40.0 + 0.003);
        const std::vector<double> a = flux(linear, phases), b = flux(power, phases);
        for (std::size_t n = 0; n < a.size(); ++n)
            EXPECT_NEAR(a[n] / b[n], 1, 1e-12)
                << "reflection " << reflection << " spot " << c.spot << " phase " << phases[n];
    }
}

// A curve shares the sum of mirrored phases (p, 1 - p, and p again a cycle
// on) where that is exact, and only there: each value must be the light at
// its own phase. With a spot off the line of centres the mirrored phases
// really differ, and must not be shared; a contact pair without a spot is
// its own mirror image and shares them like a detached one.
TEST(PrecisePhotometry, ACurveGivesEachPhaseItsOwnLight) {
    BinaryModel spotted = detachedPair(0.22);
    spotted.spot = {true, 1, 10, 60, 25, 4500};
    BinaryModel contactWithSpot = contactPair();
    contactWithSpot.spot = spotted.spot;
    const std::vector<double> phases = {0.1, 0.9, 0.3, 1.1, -0.1, 0.7, 0.04, 0.96, 0.5, 0.0, 1.0};
    for (const BinaryModel& m : {detachedPair(0.22), detachedPair(0.31), spotted, contactPair(), contactWithSpot}) {
        const PreciseSurface S = buildSurface(m);
        const std::vector<double> curve = flux(m, phases);
        for (std::size_t n = 0; n < phases.size(); ++n)
            EXPECT_NEAR(curve[n] / fluxAt(S, phases[n]), 1, 1e-9)
                << "phase " << phases[n] << " contact " << m.contact << " spot " << m.spot.active;
    }
    // The spot at longitude 60 breaks the mirror symmetry by far more.
    const std::vector<double> f = flux(spotted, std::vector<double>{0.1, 0.9});
    EXPECT_GT(std::fabs(f[0] / f[1] - 1), 1e-4);
}

// A star held on its lobe has a cusp at L1, and its outline's search follows
// either the bulge or the cusp from plane to plane: swept in one sense round
// the sky it found a different outline for the mirrored view, and mirrored
// phases came apart by up to 7e-7 (equal masses, star 2 on its lobe, i 60).
// Without a spot the system is its own mirror image: p and 1 - p must agree
// to the limb search's tolerance, for either star on its lobe.
TEST(PrecisePhotometry, AStarHeldOnItsLobeGivesTheSameLightAtMirroredPhases) {
    struct Case {
        double q, r1, r2, inclinationDeg;
    };
    const Case cases[] = {{1, 0.3, 0.6, 60}, {1, 0.3, 0.6, 80}, {0.2, 0.3, 0.31, 80}, {3, 0.6, 0.2, 80}};
    for (const Case& c : cases) {
        BinaryModel m = detachedPair(c.r2);
        m.q = c.q;
        m.star1.polarRadius = c.r1;
        m.inclinationDeg = c.inclinationDeg;
        const PreciseSurface S = buildSurface(m);
        ASSERT_TRUE(S.star1AtLobe || S.star2AtLobe) << "q " << c.q;
        for (int n = 1; n < 40; ++n) {
            const double p = n / 80.0 + 0.0013;
            EXPECT_NEAR(fluxAt(S, 1 - p) / fluxAt(S, p), 1, 1e-10) << "q " << c.q << " i " << c.inclinationDeg
                                                                  << " phase " << p;
        }
    }
}

// With beta = 0 there is no temperature structure: the curve of a hotter copy
// of the system is the plain band ratio times the cooler one at every phase.
// With beta = 1 it is not (gravity darkening shapes the curve).
TEST(PrecisePhotometry, ZeroBetaMeansNoGravityDarkening) {
    auto curveRatioSpread = [](double beta) {
        BinaryModel cool = detachedPair(0.31);
        cool.star1.beta = cool.star2.beta = beta;
        cool.star1.temperatureK = cool.star2.temperatureK = 5000;
        BinaryModel hot = cool;
        hot.star1.temperatureK = hot.star2.temperatureK = 8000;
        const double phases[] = {0, 0.1, 0.25, 0.5};
        const std::vector<double> a = flux(cool, phases), b = flux(hot, phases);
        const double expected = bandRadiance(cool.passband, 8000) / bandRadiance(cool.passband, 5000);
        double worst = 0;
        for (std::size_t n = 0; n < a.size(); ++n) worst = std::max(worst, std::fabs(b[n] / a[n] / expected - 1));
        return worst;
    };
    EXPECT_LT(curveRatioSpread(0), 1e-12);
    EXPECT_GT(curveRatioSpread(1), 1e-3);
}

// Two uniform spheres seen one at a time (pole-on, far from eclipse): their
// light ratio is the ratio of the band-integrated Planck functions, integrated
// here directly from the response curves.
TEST(PrecisePhotometry, BandRatiosOfUniformSpheresArePlanckRatios) {
    for (Passband band : AllPassbands) {
        BinaryModel m;
        m.tidal = false;
        m.inclinationDeg = 0;
        m.star1 = {0.2, 4000, {LimbLaw::Linear, 0, 0}, {}, {}};
        m.star2 = {0.2, 4000, {LimbLaw::Linear, 0, 0}, {}, {}};
        m.passband = band;
        const double both = flux(m, std::vector<double>{0.25})[0];
        m.star2.temperatureK = 15000;
        const double hotter = flux(m, std::vector<double>{0.25})[0];
        const double expected = band == Passband::Bolometric
                                    ? std::pow(15000.0 / 4000, 4)
                                    : photonBandRadiance(passbandResponse(band), 15000) /
                                          photonBandRadiance(passbandResponse(band), 4000);
        // hotter = cool star + hot star, both = 2 cool stars
        EXPECT_NEAR((hotter - both / 2) / (both / 2), expected, 1e-4 * expected) << passbandName(band);
    }
}

TEST(Passbands, PhotonRadianceOfANarrowBoxByHand) {
    // S = 1 over 500-501 nm at 5772 K: 2 c / lambda^4 / (exp(hc / lambda k T) - 1)
    // at 500.5 nm, x = 4.98053, is 9.5551e33 / 144.54 = 6.6111e31 photons
    // s^-1 m^-2 sr^-1 m^-1 (the average over the nanometre, 6.6111068e31, by
    // a separate fine sum).
    const ResponsePoint box[] = {{500, 1}, {501, 1}};
    EXPECT_NEAR(photonBandRadiance(box, 5772) / 6.611106766e31, 1, 1e-7);
    // The bolometric band is the energy radiance sigma T^4 / pi.
    EXPECT_NEAR(bandRadiance(Passband::Bolometric, 5772) / (5.670374419e-8 * std::pow(5772.0, 4) / Pi), 1,
                1e-12);
    // The tables agree with the direct integral at any temperature.
    for (double T : {350.0, 2500.0, 5772.0, 31000.0, 250000.0})
        EXPECT_NEAR(bandRadiance(Passband::JohnsonU, T) /
                        photonBandRadiance(passbandResponse(Passband::JohnsonU), T),
                    1, 1e-6)
            << T;
    // Every band of the filter list has its curve and its name.
    for (Passband band : AllPassbands) {
        EXPECT_EQ(passbandFromName(passbandName(band)), band);
        if (band != Passband::Bolometric) {
            EXPECT_GT(passbandResponse(band).size(), 10u) << passbandName(band);
        }
    }
}

// A spot cap of angular radius rho at the centre of a uniform sphere's disc
// changes the light by (B_spot - B) pi R^2 sin^2 rho. The cap's edge crosses
// the grid's elements at every angle; the error falls as the square of the
// element size (a point taken in or out whole gave 210 ppm at resolution 2
// for the small cap, and -286 ppm at resolution 4 for the large one).
TEST(PrecisePhotometry, ASpotFacingTheObserverDimsByItsProjectedArea) {
    struct Case {
        int resolution;
        double radiusDeg, tolerance;  // of the unspotted light
    };
    for (const Case c : {Case{2, 20, 50e-6}, Case{2, 7, 50e-6}, Case{4, 20, 12e-6}, Case{4, 7, 12e-6}}) {
        BinaryModel m;
        m.twoStars = false;
        m.tidal = false;
        m.inclinationDeg = 90;
        m.resolution = c.resolution;
        m.star1 = {0.4, 6000, {LimbLaw::Linear, 0, 0}, {}, {}};
        m.passband = Passband::JohnsonV;
        const double clean = flux(m, std::vector<double>{0})[0];
        m.spot = {true, 1, 0, 0, c.radiusDeg, 4500};
        // At phase 0 the observer looks along +x, the companion's direction.
        const double spotted = flux(m, std::vector<double>{0})[0];
        const double ref = bandRadiance(m.passband, 5772);
        const double expected = (bandRadiance(m.passband, 4500) - bandRadiance(m.passband, 6000)) / ref * Pi *
                                0.16 * std::pow(std::sin(c.radiusDeg * Pi / 180), 2);
        EXPECT_NEAR((spotted - clean) / clean, expected / clean, c.tolerance)
            << "resolution " << c.resolution << ", spot radius " << c.radiusDeg;
    }
}

// An equal-mass contact pair whose envelope lies beyond the outer critical
// surface (polar radius 0.45 at q = 1, where the surface through L2 has a
// polar radius of about 0.395) is open: some directions never meet it. The
// extent the window uses for its out-of-view notice must still come back,
// bounded by the search's limit of two separations, for either star.
TEST(PrecisePhotometry, AnOpenEnvelopeBeyondTheOuterCriticalSurfaceHasABoundedExtent) {
    BinaryModel m;
    m.q = 1;
    m.inclinationDeg = 80;
    m.contact = true;
    m.star1 = {0.45, 5800, {LimbLaw::Linear, 0.5, 0}, {}, {}};
    m.star2 = {0.45, 5800, {LimbLaw::Linear, 0.5, 0}, {}, {}};
    EXPECT_TRUE(overflowsOuterCriticalSurface(1, StarId::Star1, 0.45));
    for (int star : {1, 2}) {
        const double r = largestRadius(m, star);
        EXPECT_GT(r, 0.45) << star;
        EXPECT_LE(r, 2.0 + 1e-9) << star;
    }
}

// An element that a spot's edge crosses has a jump in its light, not a bend:
// the midpoint rule's shares, taken from second differences, would read the
// jump as curvature. The spotted star's curve through the primary eclipse, on
// the default grid, against the grid four times finer: 560 ppm at most with
// the plain sum of such elements, 750 ppm with the shares.
TEST(PrecisePhotometry, ASpotsEdgeAcrossAnElementTakesNoMidpointShare) {
    BinaryModel m = detachedPair(0.25);
    m.spot = {true, 1, 10, 60, 25, 4500};
    BinaryModel fine = m;
    fine.resolution = 4 * m.resolution;
    const std::vector<double> phases = {0.96, 0.97, 0.975, 0.98, 0.983, 0.986, 0.99};
    const std::vector<double> a = flux(m, phases), b = flux(fine, phases);
    for (std::size_t n = 0; n < a.size(); ++n) EXPECT_NEAR(a[n] / b[n], 1, 600e-6) << "phase " << phases[n];
}

}  // namespace
}  // namespace orv
