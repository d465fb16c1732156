// The viewing transform: star and neck points through phase, inclination and
// axis tilt onto the star view.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sim_state.h"
#include "render/frame.h"
#include "render/viewing_transform.h"
#include "roche/roche_potential.h"

namespace orv {
namespace {

constexpr double Deg = Pi / 180;

// A view of 800 x 600 pixels at 100 pixels per half separation, spheres of the
// polar radii.
void prepareView(SimState& s) {
    s.StarView.resize(800, 600);
    s.ZoomScale = 100;
    s.chkSpherical = false;
    s.TwoStarsCheck = true;
    s.Gamma = 0;
    s.LatLines = 10;
    CreateRadiusCaches(s);
}

struct ViewPoint {
    double XP, YP, ZP;
};

ViewPoint project(SimState& s, int star, double phi, double theta) {
    ViewPoint p{};
    CT(s, star, phi, theta, s.Eta, s.Iota, s.Gamma, p.XP, p.YP, p.ZP, 1, 1, 1);
    return p;
}

// ZoomScale 100, 800 x 600, QCenter 1, Eta 0, Iota 90 degrees, R1Pole 0.3: star 1
// sits 100 pixels left of the middle, and a radius of 0.3 separations is 60 pixels.
TEST(RenderTransform, WorkedExampleOfStarOnesPoints) {
    SimState s;
    prepareView(s);
    s.QCenter = 1, s.Eta = 0, s.Iota = 90 * Deg, s.R1Pole = 0.3;
    PlaceStarCentre(s, 1);
    EXPECT_NEAR(s.ShiftY, -100, 1e-9);
    EXPECT_NEAR(s.ShiftZ, 0, 1e-9);
    struct Case {
        double phi, theta;
        ViewPoint expected;
        const char* what;
    } cases[] = {
        {0, -Pi / 2, {60, 300, 300}, "nearest the observer"},
        {0, Pi, {0, 360, 300}, "facing star 2"},
        {0, 0, {0, 240, 300}, "away from star 2"},
        {Pi / 2, 0.7, {0, 300, 360}, "north pole, below the centre"},
    };
    for (const Case& c : cases) {
        const ViewPoint p = project(s, 1, c.phi, c.theta);
        EXPECT_NEAR(p.XP, c.expected.XP, 1e-9) << c.what;
        EXPECT_NEAR(p.YP, c.expected.YP, 1e-9) << c.what;
        EXPECT_NEAR(p.ZP, c.expected.ZP, 1e-9) << c.what;
    }
    EXPECT_EQ(s.CurRadius, 0.3);
    EXPECT_EQ(s.SurfRadius, 0.3);
}

// As the phase grows star 2 goes round star 1: to its right at 0, in front at
// 90 degrees, to its left at 180, behind at 270. The direction towards star 2
// on the view is (cos Eta, sin Eta cos Iota) with depth sin Eta sin Iota; the
// stars sit about the centre of mass at 1/(1 + q) and q/(1 + q) separations.
TEST(RenderTransform, StarTwoGoesRoundStarOneWithThePhase) {
    const double iota = 60 * Deg;  // cos 0.5, sin sqrt(3)/2
    struct Case {
        double etaDeg, cosEta, sinEta;
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const Case& c : cases) {
        SimState s;
        prepareView(s);
        s.QCenter = 0.5, s.Iota = iota, s.R1Pole = 0.3, s.R2Pole = 0.2;
        s.Eta = c.etaDeg * Deg;
        const double dirY = c.cosEta, dirZ = c.sinEta * 0.5, dirDepth = c.sinEta * std::sqrt(3.0) / 2;

        PlaceStarCentre(s, 2);
        const double star2Y = s.ShiftY, star2Z = s.ShiftZ;
        EXPECT_NEAR(star2Y, 200 / 1.5 * dirY, 1e-9) << c.etaDeg;  // 2 ZoomScale / (1 + q)
        EXPECT_NEAR(star2Z, 200 / 1.5 * dirZ, 1e-9) << c.etaDeg;
        PlaceStarCentre(s, 1);
        EXPECT_NEAR(s.ShiftY, -0.5 * star2Y, 1e-9) << c.etaDeg;
        EXPECT_NEAR(s.ShiftZ, -0.5 * star2Z, 1e-9) << c.etaDeg;

        // The point of star 1 that faces star 2 lies 60 pixels towards it.
        const ViewPoint p = project(s, 1, 0, Pi);
        EXPECT_NEAR(p.YP - (400 + s.ShiftY), 60 * dirY, 1e-9) << c.etaDeg;
        EXPECT_NEAR(p.ZP - (300 + s.ShiftZ), 60 * dirZ, 1e-9) << c.etaDeg;
        EXPECT_NEAR(p.XP, 60 * dirDepth, 1e-9) << c.etaDeg;
        // Star 2's point that faces star 1 lies 40 pixels back towards star 1.
        PlaceStarCentre(s, 2);
        const ViewPoint q = project(s, 2, 0, 0);
        EXPECT_NEAR(q.YP - (400 + s.ShiftY), -40 * dirY, 1e-9) << c.etaDeg;
        EXPECT_NEAR(q.ZP - (300 + s.ShiftZ), -40 * dirZ, 1e-9) << c.etaDeg;
        EXPECT_NEAR(q.XP, -40 * dirDepth, 1e-9) << c.etaDeg;
    }
}

// Pole-on (Iota = 0) the southern hemisphere faces the observer: the south
// pole is nearest, the north pole farthest, both at the star's centre, and
// the equator is the outline of the disc.
TEST(RenderTransform, PoleOnViewShowsTheSouthernHemisphere) {
    SimState s;
    prepareView(s);
    s.Iota = 0, s.Eta = 40 * Deg, s.R1Pole = 0.3, s.QCenter = 1;
    PlaceStarCentre(s, 1);
    const double cy = 400 + s.ShiftY, cz = 300 + s.ShiftZ;
    const ViewPoint south = project(s, 1, -Pi / 2, 0);
    const ViewPoint north = project(s, 1, Pi / 2, 0);
    EXPECT_NEAR(south.XP, 60, 1e-9);
    EXPECT_NEAR(north.XP, -60, 1e-9);
    EXPECT_NEAR(south.YP, cy, 1e-9);
    EXPECT_NEAR(south.ZP, cz, 1e-9);
    EXPECT_NEAR(north.YP, cy, 1e-9);
    for (double theta : {-1.5, 0.0, 0.4, 2.0, 4.0}) {
        const ViewPoint e = project(s, 1, 0, theta);
        EXPECT_NEAR(e.XP, 0, 1e-9) << theta;
        EXPECT_NEAR(std::hypot(e.YP - cy, e.ZP - cz), 60, 1e-9) << theta;
    }
}

// The axis tilt turns the whole system on the sky about the centre of mass,
// the middle of the view: depth and distances from the middle stay, and every
// point of either star, its centre included, turns through Gamma.
TEST(RenderTransform, AxisTiltTurnsTheWholeSystemAboutTheCentreOfMass) {
    const double gamma = 30 * Deg;
    const double points[][2] = {{0, Pi}, {0.4, 0.3}, {-0.9, 2.5}, {1.2, -1.0}};
    const double cy = 400, cz = 300;  // the middle of the 800 x 600 view
    for (int star : {1, 2}) {
        SimState s;
        prepareView(s);
        s.Iota = 70 * Deg, s.Eta = 50 * Deg, s.QCenter = 0.6, s.R1Pole = 0.3, s.R2Pole = 0.2;
        PlaceStarCentre(s, star);
        for (const auto& pt : points) {
            s.Gamma = 0;
            const ViewPoint flat = project(s, star, pt[0], pt[1]);
            s.Gamma = gamma;
            const ViewPoint tilted = project(s, star, pt[0], pt[1]);
            EXPECT_NEAR(tilted.XP, flat.XP, 1e-9);
            const double y0 = flat.YP - cy, z0 = flat.ZP - cz, y1 = tilted.YP - cy, z1 = tilted.ZP - cz;
            EXPECT_NEAR(std::hypot(y1, z1), std::hypot(y0, z0), 1e-9);
            // The angle between the two positions: cos = dot / r^2, sin = cross / r^2.
            const double r2 = y0 * y0 + z0 * z0;
            EXPECT_NEAR((y0 * y1 + z0 * z1) / r2, std::cos(gamma), 1e-9) << star;
            EXPECT_NEAR((y0 * z1 - z0 * y1) / r2, -std::sin(gamma), 1e-9) << star;
        }
    }
    // Edge-on with a tilt of 90 degrees the north pole, below the centre
    // untilted, turns to the right of it.
    SimState s;
    prepareView(s);
    s.Iota = 90 * Deg, s.Gamma = 90 * Deg, s.R1Pole = 0.3;
    const ViewPoint pole = project(s, 1, Pi / 2, 0);
    EXPECT_NEAR(pole.YP, 460, 1e-9);
    EXPECT_NEAR(pole.ZP, 300, 1e-9);
}

// With "Tidal Effects" clear the star is a sphere of its polar radius; a cached
// Roche radius is not even looked at.
TEST(RenderTransform, TidalEffectsClearDrawsSpheres) {
    SimState s;
    prepareView(s);
    s.Iota = 90 * Deg, s.R1Pole = 0.3, s.R2Pole = 0.2;
    *s.ShapeCache.find(1, 1, 1, 1) = 0.1;
    *s.ShapeCache.find(1, 1, 1, 2) = 0.1;
    for (double theta : {0.0, 1.0, Pi}) {
        EXPECT_NEAR(project(s, 1, 0, theta).XP, -60 * std::sin(theta), 1e-9);  // theta = -Pi/2 nearest
        EXPECT_EQ(s.SurfRadius, 0.3);
        EXPECT_NEAR(project(s, 2, 0, theta).XP, -40 * std::sin(theta), 1e-9);
        EXPECT_EQ(s.SurfRadius, 0.2);
    }
}

// A single spinning star ("Star 2 Active" clear, "Tidal Effects" set) is drawn
// with a polar radius of half a separation, ZoomScale pixels, whatever R1Pole is.
TEST(RenderTransform, SingleSpinningStarHasAPolarRadiusOfZoomScalePixels) {
    SimState s;
    prepareView(s);
    s.chkSpherical = true, s.TwoStarsCheck = false;
    s.Iota = 90 * Deg, s.R1Pole = 0.3;
    const ViewPoint pole = project(s, 1, Pi / 2, 0);
    EXPECT_NEAR(pole.ZP, 300 + 100, 1e-9);
    EXPECT_NEAR(s.SurfRadius, 0.5, 1e-12);
}

// A neck point takes the star values of its side of L1; L1 itself belongs to star 1.
TEST(RenderTransform, NeckPointTakesTheValuesOfItsSideOfL1) {
    SimState s;
    prepareView(s);
    s.XL1 = 0.45;
    s.R1Pole = 0.4, s.R2Pole = 0.3, s.Limb1 = 0.6, s.Limb2 = 0.2, s.Temp1 = 6000, s.Temp2 = 4000;
    s.LatLines = 10, s.LatLines2 = 10;
    struct Case {
        double ZC;
        double radius, limb, temp;
    } cases[] = {{0.2, 0.4, 0.6, 6000}, {0.45, 0.4, 0.6, 6000}, {0.4500001, 0.3, 0.2, 4000}, {0.9, 0.3, 0.2, 4000}};
    for (const Case& c : cases) {
        double rho = 0.3, XP, YP, ZP;
        CTN(s, rho, 0, c.ZC, 0, 90 * Deg, 0, XP, YP, ZP, 1, 1, 1);
        EXPECT_EQ(s.CurRadius, c.radius) << c.ZC;
        EXPECT_EQ(s.CurLimb, c.limb) << c.ZC;
        EXPECT_EQ(s.CurTemp, c.temp) << c.ZC;
        EXPECT_EQ(s.StarLat, 10) << c.ZC;
    }
}

// With "Tidal Effects" and "Star 2 Active" the radius is the Roche surface's,
// served from the cache under the point's own key once solved.
TEST(RenderTransform, TidalStarIsDrawnWithItsCachedRocheRadius) {
    SimState s;
    prepareView(s);
    s.chkSpherical = true;
    s.Iota = 90 * Deg, s.R1Pole = 0.3;
    *s.ShapeCache.find(3, 7, 2, 1) = 0.25;
    const ViewPoint cached = project(s, 1, Pi / 2, 0);  // key (1, 1, 1): solved
    EXPECT_NEAR(cached.ZP, 300 + 200 * s.SurfRadius, 1e-9);
    ViewPoint p{};
    CT(s, 1, Pi / 2, 0, s.Eta, s.Iota, s.Gamma, p.XP, p.YP, p.ZP, 3, 7, 2);
    EXPECT_EQ(s.SurfRadius, 0.25);
    EXPECT_NEAR(p.ZP, 300 + 50, 1e-9);
}

// The point of a tidal star that CT draws lies on the equipotential through the
// star's pole: read back from the view, its Roche potential
//   Omega = 1/r + q (1/sqrt(1 - 2 lambda r + r^2) - lambda r) + (1 + q)/2 r^2 (1 - nu^2)
// matches the polar one, 1/r_p + q/sqrt(1 + r_p^2), to the solver's tolerance.
TEST(RenderTransform, TidalPointsLieOnTheirStarsEquipotential) {
    SimState s;
    prepareView(s);
    s.chkSpherical = true;
    s.QratioText = "0.47";
    s.Q = s.QCenter = 0.47;
    s.R1Pole = 0.3, s.R2Pole = 0.25;
    RochePot(s);
    s.Eta = 0, s.Iota = 90 * Deg;  // star 2 straight to the right: the view shows the star frame
    for (int star : {1, 2}) {
        const double q = star == 1 ? 0.47 : 1 / 0.47, rp = star == 1 ? 0.3 : 0.25;
        const double poleOmega = 1 / rp + q / std::sqrt(1 + rp * rp);
        PlaceStarCentre(s, star);
        const double cy = 400 + s.ShiftY, cz = 300 + s.ShiftZ;
        int key = 1;
        for (double phi : {0.0, 0.3, -0.8, 1.2}) {
            for (double theta : {0.0, 0.5, 1.5, 2.6, Pi, 4.0}) {
                ViewPoint p{};
                CT(s, star, phi, theta, s.Eta, s.Iota, s.Gamma, p.XP, p.YP, p.ZP, 1, key++, 1);
                // Star-frame position in separations: Y horizontal to the left, Z down, depth -Y.
                const double x = -(p.YP - cy) / 200, y = -p.XP / 200, z = (p.ZP - cz) / 200;
                const double r = std::sqrt(x * x + y * y + z * z);
                const double towardsCompanion = star == 1 ? -x / r : x / r;  // lambda
                const double nu = z / r;
                const double omega = 1 / r + q * (1 / std::sqrt(1 - 2 * towardsCompanion * r + r * r) -
                                                  towardsCompanion * r) +
                                     (1 + q) / 2 * r * r * (1 - nu * nu);
                EXPECT_NEAR(omega / poleOmega, 1, 2e-3) << "star " << star << " at " << phi << ", " << theta;
            }
        }
    }
}

// The single spinning star at its equator: the smaller root x > 1 of
// 1/x + K x^2 = 1, K = 2 Pi^2 R^3 / (G M P^2), found here by bisection, drawn at
// x ZoomScale pixels.
TEST(RenderTransform, SpinningStarEquatorIsDrawnAtHalfItsRadiusRatio) {
    SimState s;
    prepareView(s);
    s.chkSpherical = true, s.TwoStarsCheck = false;
    s.SpinPeriod = 0.3 * 24 * 3600;
    s.Iota = 90 * Deg;
    const double K = 2 * Pi * Pi * std::pow(6.95e8, 3) / (6.672e-11 * 1.989e30 * s.SpinPeriod * s.SpinPeriod);
    // f(x) = 1/x + K x^2 - 1 is K > 0 at x = 1 and falls below 0 before its
    // minimum at x = (2K)^(-1/3), about 1.9 for this K.
    double lo = 1, hi = 1.8;
    for (int n = 0; n < 60; ++n) {
        const double mid = (lo + hi) / 2;
        (1 / mid + K * mid * mid - 1 > 0 ? lo : hi) = mid;
    }
    const ViewPoint e = project(s, 1, 0, Pi);  // the equator point to the right of the centre
    EXPECT_NEAR((e.YP - 400) / 100, lo, 0.02 * lo);
    EXPECT_GT(lo, 1.05);
}

// A neck point lies Rho from the line of centres at ZC along it (star 2's centre
// is at ZC = 1), its angle measured from the rotation axis; Rho comes from the
// neck cache, and when the solve fails the start value is kept and used.
TEST(RenderTransform, NeckPointIsPlacedAboutTheLineOfCentres) {
    SimState s;
    prepareView(s);
    s.QratioText = "1";
    s.QCenter = 1, s.R1Pole = s.R2Pole = 0.3, s.XL1 = 0.5, s.Iota = 90 * Deg;
    PlaceStarCentre(s, 1);  // star 1 at (300, 300)
    *s.NeckCache.find(1, 1, 1) = 0.2;
    *s.NeckCache.find(2, 1, 1) = 0.2;
    struct Case {
        double phi;
        int i;
        ViewPoint expected;
    } cases[] = {
        {0, 1, {0, 300 + 60, 300 + 40}},        // towards the orbital pole: below on the view
        {Pi / 2, 2, {-40, 300 + 60, 300}},     // in the orbital plane, turned away from the observer
    };
    for (const Case& c : cases) {
        double rho = 0.05;
        ViewPoint p{};
        CTN(s, rho, c.phi, 0.3, s.Eta, s.Iota, s.Gamma, p.XP, p.YP, p.ZP, c.i, 1, 1);
        EXPECT_EQ(rho, 0.2);
        EXPECT_NEAR(p.XP, c.expected.XP, 1e-9) << c.phi;
        EXPECT_NEAR(p.YP, c.expected.YP, 1e-9) << c.phi;
        EXPECT_NEAR(p.ZP, c.expected.ZP, 1e-9) << c.phi;
    }

    SimState fresh;  // no caches yet: the solve fails and the start value stands
    prepareView(fresh);
    fresh.NeckCache = DynamicArray<3>();
    fresh.QratioText = "1";
    fresh.QCenter = 1, fresh.R1Pole = fresh.R2Pole = 0.3, fresh.XL1 = 0.5, fresh.Iota = 90 * Deg;
    PlaceStarCentre(fresh, 1);
    double rho = 0.25;
    ViewPoint p{};
    CTN(fresh, rho, 0, 0.3, fresh.Eta, fresh.Iota, fresh.Gamma, p.XP, p.YP, p.ZP, 1, 1, 1);
    EXPECT_EQ(rho, 0.25);
    EXPECT_NEAR(p.ZP, 300 + 50, 1e-9);
}

}  // namespace
}  // namespace orv
