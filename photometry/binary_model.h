#pragma once
// The precise light of a binary: the flux integral over the visible, uneclipsed
// surface of both stars (and the neck of a contact pair),
//
//   F(phase) = sum over surface elements with mu > 0 and not eclipsed of
//              I(mu) mu dA,
//   I(mu)    = B_S(T_local) L(mu) / (2 Int_0^1 L(mu) mu dmu),
//
// mu the cosine between the outward normal and the line of sight, B_S the
// blackbody radiance integrated over the passband S (photometry/passbands.h),
// L the limb-darkening law (L(1) = 1). The normalisation makes every element
// emit the flux pi B_S(T_local) whatever its law, so limb darkening moves light
// towards the disc centre without changing a star's luminosity.
//
// Surfaces are the Roche equipotentials through the stars' poles (the same
// surfaces the window's solvers draw), solved to 1e-13, or spheres, or the
// common envelope of a contact pair, or a single star spinning rigidly.
// Local temperature (gravity darkening, von Zeipel's law generalised):
//   T_local = T_pole (g / g_pole)^(beta/4),  g = |grad Omega|,
// with T_pole chosen so that the area-weighted mean of T_local^4 over the star
// (spot excluded) is temperatureK^4: the temperature given is the star's
// effective temperature, the mean in the sense of its luminosity.
// Reflection: every element of one star is heated by the bolometric light of
// the other that reaches it (single reflection, sources and receivers facing
// each other, no shadowing by a third body):
//   T'^4 = T^4 + albedo E / sigma,  E = Int I_bol(mu_src) mu_src mu_rec dA_src / d^2.
//
// Units: lengths in separations; flux in B_S(5772 K) x separation^2, so an
// uneclipsed sphere of radius r at 5772 K, seen alone, gives pi r^2 in every band.
//
// Phase in cycles, 0 at the primary conjunction: star 2 in front of star 1
// (the window's orbital angle Eta = 90 degrees, phase 0 of the light-curve file).
//
// Numerics: each star (or each half of a contact envelope, cut at the plane
// through L1) is gridded in angle about an axis along the line of centres;
// radii are solved on the grid's vertices and interpolated (cubic) elsewhere.
// Elements are integrated with 2 x 2 Gauss points; elements cut by the horizon,
// by an eclipsing star's limb or by the spot's edge are subdivided (3 x 3
// points, with the midpoint rule's error taken back from their second
// differences where the light is smooth), and points near an eclipsing limb
// are weighted by their uncovered fraction (points across their own horizon
// and the limb subdivided twice more, as their sky image folds over; the
// pieces take their light from biquadratics through the element's nine points,
// of the light or, near the horizon, of mu and I0 dA, and only their place is
// made afresh). The limb of
// the eclipsing star is found exactly on each plane through the line of sight.
// For the linear and quadratic laws, blocks of elements wholly visible, clear of
// the horizon and of the eclipsing limb are summed from moments of their
// normals (photometry/light_moments.h): the same sum, a few dozen flops a block.
//
// A contact half in front hides part of its own neck behind its bulge near the
// conjunctions (photometry/self_occultation.h): its elements past the neck's
// inflection are clipped against the outline of the half's bulge like an
// eclipse. The outline of a half in front takes the rim of its cut where that
// stands out (photometry/cut_rim.h), and is sampled densely at its corners.
// Against a ray cast of the envelope (q 0.5 and 1, fill-out 0.5 and 0.9,
// inclinations 90 and 75) the default grid is within 70 ppm over the orbit
// (resolution 4: 35 ppm); detached and semi-detached pairs are convex and
// unaffected.
#include <optional>
#include <span>
#include <vector>

#include "photometry/light_moments.h"
#include "photometry/passbands.h"
#include "roche/roche_critical.h"

namespace orv {

enum class LimbLaw {
    Linear,      // 1 - a (1 - mu)
    Quadratic,   // 1 - a (1 - mu) - b (1 - mu)^2
    SquareRoot,  // 1 - a (1 - mu) - b (1 - sqrt(mu))
    Power2,      // 1 - a (1 - mu^b)
};

struct LimbDarkening {
    LimbLaw law = LimbLaw::Linear;
    double a = 0.5;
    double b = 0;
    bool operator==(const LimbDarkening&) const = default;
};

// L(mu) of the law, and 2 Int_0^1 L(mu) mu dmu.
double limbDarkening(const LimbDarkening& ld, double mu);
double limbDarkeningFluxFactor(const LimbDarkening& ld);

// Stars with an effective temperature below this have convective envelopes.
inline constexpr double ConvectiveBelowK = 7200;
// Automatic gravity darkening: 1.0 radiative (von Zeipel), 0.32 convective (Lucy).
double automaticBeta(double temperatureK);
// Automatic bolometric albedo: 1.0 radiative, 0.5 convective (Rucinski).
double automaticAlbedo(double temperatureK);

struct StarModel {
    double polarRadius = 0.3;     // separations
    double temperatureK = 5800;   // effective temperature (see above)
    LimbDarkening limb;
    std::optional<double> beta;   // gravity darkening exponent; none: automatic
    std::optional<double> albedo; // bolometric albedo; none: automatic
    bool operator==(const StarModel&) const = default;
};

struct SpotModel {
    bool active = false;
    int star = 1;  // 1 or 2
    // Centre of the spot seen from the star's centre: latitude towards the
    // orbital angular momentum; longitude from the direction of the companion,
    // growing in the sense of the orbital motion.
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double radiusDeg = 10;  // angular radius about the star's centre
    double temperatureK = 5000;
    bool operator==(const SpotModel&) const = default;
};

struct BinaryModel {
    double q = 0.47;  // m2/m1
    double inclinationDeg = 80;
    StarModel star1;
    StarModel star2;
    bool tidal = true;     // Roche shapes; false: spheres of the polar radii
    bool contact = false;  // common envelope through star 1's pole, with the neck
    bool twoStars = true;  // false: star 1 alone, spinning rigidly
    double spinPeriodDays = 0.3;  // of the single star (1 solar mass, polar radius 1 solar radius)
    bool reflection = false;
    double thirdLight = 0;  // fraction of the total light at phase 0.25, in the band
    SpotModel spot;
    Passband passband = Passband::Bolometric;
    // Grid of (12 resolution) x (24 resolution) elements per star; 2 is the
    // default, 4 halves the element size.
    int resolution = 2;
    bool operator==(const BinaryModel&) const = default;
};

// The built surfaces of a model: everything that does not depend on the phase.
// A plain value; building it is the expensive part, a phase is cheap.
struct PreciseSurface {
    struct Point {
        Vec3 p;          // position, separations
        Vec3 n;          // outward unit normal
        double w = 0;    // area, separations^2
        double i0 = 0;   // normal intensity B_S(T)/(2 Int L mu dmu), flux units per area
    };
    struct Cell {
        int first = 0, count = 0;  // its points
        int j = 0, k = 0;          // grid indices (s, beta)
        Vec3 centre;               // centre point and normal
        Vec3 normal;
        double size = 0;           // bounding radius of the element, separations
        double spread = 0;         // sine of the largest normal deviation within it
        double heatT4 = 0;         // reflection heating, added to T^4 (K^4)
        int subFirst = 0;          // its RefineSteps^2 finer points in `subs`
        // Every finer point's footprint is wholly beyond the horizon while the
        // centre's mu is below -horizonReach.
        double horizonReach = 2;
    };
    // A point of an element's subdivision, with the edges of its footprint.
    // Its grid coordinates follow from its element's and its place in it
    // (subPointGrid in binary_model.cpp): two lobes store 20 k of these, built
    // afresh for every curve, so each byte left out is a page less to fault in.
    struct SubPoint {
        Vec3 p, n;
        Vec3 tA, tB;    // the footprint's edges (grid steps in alpha and beta)
        Vec3 dnA, dnB;  // the change of the normal across the footprint along them
        double w = 0, i0 = 0;
    };
    // A block of elements summed by the moments of its normals at phases
    // where all of it is visible, clear of the horizon and of any eclipse.
    struct Patch {
        Vec3 axis{};            // the mean normal (unit)
        double cosClear = 2;    // every point visible, no element cut by the horizon, while axis . v > cosClear
        double cosHidden = 2;   // every element turned away (beyond its spread or its horizonReach), while axis . v < -cosHidden
        Vec3 centre{};
        double radius = 0;      // a sphere about centre holding all of its elements
        LightMoments moments;   // weights i0 w
    };
    struct Lobe {
        int star = 1;
        Vec3 centre;
        Vec3 axisA, axisU, axisW;  // grid pole axis, and the zero and quarter of beta
        int nA = 0, nB = 0;
        std::vector<double> radius;      // (nA + 1) x nB vertex radii
        std::vector<double> alphaStart;  // per beta column: start of the grid (neck cut)
        double cutDistance = 0;          // to the cut plane along axisA; 0 when closed
        // A contact half: the distance along axisA of the inflection of its
        // neck, beyond which it may hide its own neck (self_occultation.h).
        double neckClip = -1;
        double Omega = 0;                // potential of the surface
        double extent = 0;               // largest radius
        bool sphere = false;             // exact sphere of radius `extent`
        // Grid rows crowd towards both ends (alpha = a0 + (pi - a0)(3 s^2 - 2 s^3)),
        // for the cusp of a lobe-filling star at L1 and the neck of a contact half.
        bool clustered = false;
        std::vector<double> padded;      // radius with one ghost row/column around, two after
        std::vector<Point> points;
        std::vector<Cell> cells;
        std::vector<SubPoint> subs;
        // Blocks of PatchCells x PatchCells elements, row-major over the grid,
        // and of half that size; none for the limb laws that are not
        // polynomials in mu.
        static constexpr int PatchCells = 4;
        std::vector<Patch> patches, halfPatches;
        // For the points made when an element is subdivided.
        double tPole = 0, gPole = 1, beta = 0;
        LimbDarkening limb;
    };
    BinaryModel model;
    std::vector<Lobe> lobes;
    double thirdLightFlux = 0;
    bool star1AtLobe = false, star2AtLobe = false;  // overflowed L1 and held on the lobe
};

PreciseSurface buildSurface(const BinaryModel& model);
double fluxAt(const PreciseSurface& surface, double phase);
std::vector<double> flux(const BinaryModel& model, std::span<const double> phases);

// The largest distance of a star's surface from its centre (star 1 or 2; 0 for
// star 2 of the single spinning star), from a coarse grid of exact radii.
// Throws std::domain_error for a single star spinning beyond break-up.
double largestRadius(const BinaryModel& model, int star);

// Does a star of this polar radius reach beyond the outer critical surface
// (the equipotential through L2)?
bool overflowsOuterCriticalSurface(double q, StarId star, double polarRadius);

}  // namespace orv
