#include "render/meshes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "core/parallel_range.h"
#include "render/cell_rounding.h"
#include "render/cell_shade.h"
#include "render/cell_shading.h"
#include "render/frame.h"
#include "render/ordered_cells.h"
#include "render/star_color.h"
#include "render/viewing_transform.h"
#include "roche/neck_shape.h"
#include "roche/neck_solver.h"
#include "roche/star_shape_solver.h"

namespace orv {
namespace {

// The number of whole bands (or neck steps) in a count the panel may hold as
// a fraction: the meshes are built from whole bands, and rounding down keeps
// every cache key within the bounds the refresh gave the caches.
int wholeCount(double n) {
    if (!(n >= 1)) return 0;
    return static_cast<int>(std::floor(std::fmin(n, 1.0e6)));
}

// The five mesh points of the shared record, k = 1..5 at index k - 1, each
// as depth, horizontal and vertical.
using MeshPoints = std::array<std::array<double*, 3>, 5>;
MeshPoints meshPoints(SimState& s) {
    return {{{&s.P1X, &s.P1Y, &s.P1Z}, {&s.P2X, &s.P2Y, &s.P2Z}, {&s.P3X, &s.P3Y, &s.P3Z},
             {&s.P4X, &s.P4Y, &s.P4Z}, {&s.P5X, &s.P5Y, &s.P5Z}}};
}

// Projects one mesh point of a star into point k (CurPhi, CurTheta keep its
// angles for the cell shader); d holds the sines and cosines of the angles.
void starPoint(SimState& s, int StarNum, double Phi, double Theta, const SurfaceDirection& d, double& XP,
               double& YP, double& ZP, int i, int jKey, int k) {
    s.CurPhi = Phi;
    s.CurTheta = Theta;
    CTDirection(s, StarNum, s.CurPhi, s.CurTheta, d, s.Eta, s.Iota, s.Gamma, XP, YP, ZP, i, jKey, k);
}

struct SineCosine {
    double sin = 0, cos = 1;
};

SineCosine sineCosine(double angle) { return {std::sin(angle), std::cos(angle)}; }

SurfaceDirection direction(const SineCosine& phi, const SineCosine& theta) {
    return {phi.cos, phi.sin, theta.cos, theta.sin};
}

struct Longitude {
    double theta = 0;
    SineCosine sc;
};

// The longitudes of a band of n cells from index jFirst, theta(x) = turn x / n
// - Pi/2, at the edges x = jFirst .. jFirst + n and the middles x + 1/2,
// each with its sine and cosine. They depend on the band's count alone, the
// same in every frame and in both hemispheres, so they are worked out once and
// kept (a few hundred tables at 100 latitude lines; the store is emptied when
// it grows past any one setting's need).
struct LongitudeTable {
    std::vector<Longitude> edges, middles;
};

using LongitudeTables = std::map<std::tuple<double, int, int>, LongitudeTable>;
LongitudeTables& longitudeTables() {
    thread_local LongitudeTables tables;
    return tables;
}

// Makes room for count more tables without emptying the store on the way, so
// that the references to the tables handed out meanwhile stay valid.
void reserveLongitudeTables(int count) {
    if (longitudeTables().size() + static_cast<std::size_t>(count) > 4096) longitudeTables().clear();
}

const LongitudeTable& longitudeTable(double turn, int n, int jFirst) {
    LongitudeTables& tables = longitudeTables();
    const LongitudeTables::key_type key{turn, n, jFirst};
    auto found = tables.find(key);
    if (found != tables.end()) return found->second;
    if (tables.size() >= 4096) tables.clear();
    LongitudeTable& t = tables[key];
    for (int x = jFirst; x <= jFirst + n; ++x) {
        const double theta = turn * x / n - HalfPi;
        t.edges.push_back({theta, sineCosine(theta)});
    }
    for (int j = jFirst; j < jFirst + n; ++j) {
        const double theta = turn * (j + 0.5) / n - HalfPi;
        t.middles.push_back({theta, sineCosine(theta)});
    }
    return t;
}

// One band of cells between the latitudes phi(i) = Pi i / (2N) and phi(i+1),
// north of the equator or (mirrored) south of it. The band holds n cells:
// with "Similar Areas" n = floor(4N cos phi(i) + 0.5), so cells keep about the
// same area towards the pole; else 2N (whole star) or N (outer half). A
// whole star's longitudes run theta(x) = 2 Pi x / n - Pi/2 over the full turn;
// a contact half takes theta(x) = Pi x / n - Pi/2, star 1 the half x = 0..n
// (away from star 2) and star 2 x = n..2n (away from star 1).
//
// Corners 1-4 go round the cell; point 5, at mid-longitude, is one band step
// nearer the equator in the north (a tooth into the next band, painted over
// when that band is drawn) and on the equator-side edge in the south. Cache
// keys: (i, j, k) in the north, (i, j + n, k) in the south.
struct StarBand {
    int i = 0, n = 0, jFirst = 0, keyShift = 0, TB = 0;
    double phi1 = 0, phi2 = 0, phi5 = 0;
    SineCosine low, high, tooth;
    const LongitudeTable* longitudes = nullptr;
};

StarBand starBandGeometry(const SimState& s, int StarNum, bool contact, int N, int i, bool north) {
    StarBand b;
    const double phiLow = Pi * i / (2.0 * N);
    const double phiHigh = Pi * (i + 1) / (2.0 * N);
    const double phiTooth = Pi * (i - 1) / (2.0 * N);

    b.i = i;
    b.n = contact ? N : 2 * N;
    if (s.chkSimAreas) b.n = static_cast<int>(std::floor(4.0 * N * std::cos(phiLow) + 0.5));
    b.jFirst = (contact && StarNum != 1) ? b.n : 0;

    const double turn = contact ? Pi : TwoPi;  // longitude range of the mesh
    const double sign = north ? 1 : -1;
    b.TB = north ? 0 : 1;
    b.keyShift = north ? 0 : b.n;
    // The latitudes are the band's own; the longitudes, with their sines and
    // cosines, come from the band's table (theta(j + 1) of one cell is theta(j)
    // of the next, the same expression, so the cells share their edges).
    b.phi1 = sign * phiLow, b.phi2 = sign * phiHigh;
    b.phi5 = north ? phiTooth : -phiLow;
    b.low = sineCosine(b.phi1), b.high = sineCosine(b.phi2), b.tooth = sineCosine(b.phi5);
    b.longitudes = &longitudeTable(turn, b.n, b.jFirst);
    return b;
}

// Point k = 1..5 (index k - 1) of cell j of a band: its angles and their sines and cosines.
struct CellPoint {
    double phi = 0, theta = 0;
    SurfaceDirection d;
};

[[gnu::always_inline]] inline std::array<CellPoint, 5> cellPoints(const StarBand& b, int j) {
    const Longitude& e0 = b.longitudes->edges[j - b.jFirst];
    const Longitude& e1 = b.longitudes->edges[j - b.jFirst + 1];
    const Longitude& mid = b.longitudes->middles[j - b.jFirst];
    return {{{b.phi1, e0.theta, direction(b.low, e0.sc)},
             {b.phi2, e0.theta, direction(b.high, e0.sc)},
             {b.phi2, e1.theta, direction(b.high, e1.sc)},
             {b.phi1, e1.theta, direction(b.low, e1.sc)},
             {b.phi5, mid.theta, direction(b.tooth, mid.sc)}}};
}

// Corners 4 and 3 of the cell drawn before in a band, as projected, with
// their radii (starCellCorners).
struct SharedCorners {
    bool valid = false;
    double R4 = 0, R3 = 0;
    ViewPoint p4, p3;
};

// Five radii from a cell's side-by-side slots; false when one is not solved yet.
bool radiiAt(const double* at, double (&R)[5]) {
    for (int k = 0; k < 5; ++k) R[k] = at[k];
    return R[0] != 0 && R[1] != 0 && R[2] != 0 && R[3] != 0 && R[4] != 0;
}

// The cached radii of points k = 1..5 of a cell, slot(k) giving each slot
// (nullptr outside the cache); false when one is outside or not solved yet
// (0). The caches lay a cell's five slots side by side: then two look-ups
// (k = 1 and k = 5, which bound the others) find them all.
template <class Slot>
bool cachedCellRadii(Slot slot, double (&R)[5]) {
    const double* first = slot(1);
    const double* fifth = slot(5);
    if (first != nullptr && fifth == first + 4) return radiiAt(first, R);
    for (int k = 1; k <= 5; ++k) {
        const double* at = slot(k);
        if (at == nullptr) return false;
        R[k - 1] = *at;
    }
    for (const double r : R)
        if (r == 0) return false;
    return true;
}

// The radius slots of count cells where the cache lays each cell's five side
// by side, cell c's at first + c step; first is nullptr otherwise. slot(c, k)
// is cell c's slot k (nullptr outside the cache). The cache's index is affine
// in each index, so the two ends of the run and the step of each index settle
// it for every cell in between.
struct CellSlots {
    const double* first = nullptr;
    std::ptrdiff_t step = 0;
};

template <class Slot>
CellSlots cellSlots(Slot slot, int count) {
    if (count < 1) return {};
    const double* first = slot(0, 1);
    const double* last = slot(count - 1, 5);
    if (first == nullptr || last == nullptr || slot(0, 2) != first + 1) return {};
    const std::ptrdiff_t step = count > 1 ? slot(1, 1) - first : 0;
    if (last != first + (count - 1) * step + 4) return {};
    return {first, step};
}

// The five radii of a star cell that needs no solving (a sphere, or a Roche
// surface whose radii are all cached); false when a radius is not cached.
bool knownStarRadii(const SimState& s, int StarNum, const StarBand& b, int j, double (&R)[5]) {
    const double pole = StarNum == 1 ? s.R1Pole : s.R2Pole;
    for (double& r : R) r = pole;
    if (!s.chkSpherical) return true;
    if (!s.TwoStarsCheck) return false;  // the spinning star is solved at every point
    return cachedCellRadii([&](int k) { return s.ShapeCache.find(b.i, j + b.keyShift, k, StarNum); }, R);
}

// The radius slots of band b's cells, where the cache lays them side by side
// (a Roche surface's; a sphere needs none).
CellSlots bandSlots(const SimState& s, int StarNum, const StarBand& b) {
    if (!(s.chkSpherical && s.TwoStarsCheck)) return {};
    return cellSlots([&](int c, int point) { return s.ShapeCache.find(b.i, b.jFirst + c + b.keyShift, point, StarNum); },
                     b.n);
}

// The five radii of cell j of band b (knownStarRadii), read from the band's
// slots where the cache lays them side by side.
bool bandCellRadii(const SimState& s, int StarNum, const StarBand& b, const CellSlots& radiusSlots, int j, double (&R)[5]) {
    return radiusSlots.first != nullptr ? radiiAt(radiusSlots.first + (j - b.jFirst) * radiusSlots.step, R)
                                  : knownStarRadii(s, StarNum, b, j, R);
}

// A point of the star (or neck) frame, in pixels, and on the view.
struct FramePoint {
    double x = 0, y = 0, z = 0;
    ViewPoint p;
};

[[gnu::always_inline]] inline FramePoint projectStarPoint(const SurfaceView& view, double scale, double R, const SurfaceDirection& d) {
    FramePoint f;
    f.x = scale * R * d.cosPhi * d.cosTheta, f.y = scale * R * d.cosPhi * d.sinTheta, f.z = scale * R * d.sinPhi;
    f.p = ProjectPoint(view, f.x, f.y, f.z);
    return f;
}

// Corners 1 to 4 of a star cell with known radii R on the view (scale
// pixels per separation). Corners 1 and 2 lie in the directions of corners 4
// and 3 of the cell before in the band (the same sines and cosines), so where
// their radii are the same too they are the same points, with the same
// arithmetic: they are taken from shared, which then holds this cell's.
[[gnu::always_inline]] inline std::array<ViewPoint, 4> starCellCorners(const SurfaceView& view, double scale, const std::array<CellPoint, 5>& points,
                                         const double (&R)[5], SharedCorners& shared) {
    const bool after = shared.valid;
    const std::array<ViewPoint, 4> c = {
        after && R[0] == shared.R4 ? shared.p4 : projectStarPoint(view, scale, R[0], points[0].d).p,
        after && R[1] == shared.R3 ? shared.p3 : projectStarPoint(view, scale, R[1], points[1].d).p,
        projectStarPoint(view, scale, R[2], points[2].d).p, projectStarPoint(view, scale, R[3], points[3].d).p};
    shared.valid = true;
    shared.R4 = R[3], shared.R3 = R[2];
    shared.p4 = c[3], shared.p3 = c[2];
    return c;
}

// Corners 1 to 4 of a star cell with known radii R onto the view (points 1
// to 4 of the shared record); point 5's angles and radius are set as the
// five CT calls would set them.
void projectKnownStarCorners(SimState& s, const SurfaceView& view, const std::array<CellPoint, 5>& points,
                             const double (&R)[5], double pole, SharedCorners& shared) {
    const std::array<ViewPoint, 4> c = starCellCorners(view, 2 * s.ZoomScale, points, R, shared);
    s.P1X = c[0].XP, s.P1Y = c[0].YP, s.P1Z = c[0].ZP;
    s.P2X = c[1].XP, s.P2Y = c[1].YP, s.P2Z = c[1].ZP;
    s.P3X = c[2].XP, s.P3Y = c[2].YP, s.P3Z = c[2].ZP;
    s.P4X = c[3].XP, s.P4Y = c[3].YP, s.P4Z = c[3].ZP;
    s.CurPhi = points[4].phi, s.CurTheta = points[4].theta;
    s.CurRadius = pole;
    s.SurfRadius = R[4];
}

// Point 5 of the same cell, and the turned coordinates the CT call of
// point 5 leaves behind.
void projectKnownStarTooth(SimState& s, const SurfaceView& view, const CellPoint& point, double R) {
    const FramePoint f = projectStarPoint(view, 2 * s.ZoomScale, R, point.d);
    s.P5X = f.p.XP, s.P5Y = f.p.YP, s.P5Z = f.p.ZP;
    s.RotX = f.x, s.RotY = f.y, s.RotZ = f.z, s.RotU = f.p.u, s.RotV = f.p.w;
}

// The five points of a cell, projected from known radii, and what the last
// of them leaves behind.
struct ProjectedCell {
    CellCorners corners;
    double lastRadius = 0;  // the radius of point 5
    double x = 0, y = 0, z = 0;
    ViewPoint last;
};

// A star cell with known radii R projected in one go, reading the record
// only (the same points as projectKnownStarCorners and
// projectKnownStarTooth), corners 1 and 2 taken from shared, the cell before
// in the band, where they are the same points.
void projectStarCell(const SimState& s, const SurfaceView& view, const std::array<CellPoint, 5>& points,
                     const double (&R)[5], SharedCorners& shared, ProjectedCell& out) {
    const double scale = 2 * s.ZoomScale;  // pixels per separation
    const std::array<ViewPoint, 4> c = starCellCorners(view, scale, points, R, shared);
    const FramePoint tooth = projectStarPoint(view, scale, R[4], points[4].d);
    for (int k = 0; k < 4; ++k) out.corners.p[k][0] = c[k].XP, out.corners.p[k][1] = c[k].YP, out.corners.p[k][2] = c[k].ZP;
    out.corners.p[4][0] = tooth.p.XP, out.corners.p[4][1] = tooth.p.YP, out.corners.p[4][2] = tooth.p.ZP;
    out.x = tooth.x, out.y = tooth.y, out.z = tooth.z;
    out.last = tooth.p;
    out.lastRadius = R[4];
}

// The projected points into P1..P5 and the values the last point's CT call
// leaves (RotX .. RotV).
void storeProjectedCell(SimState& s, const ProjectedCell& c) {
    const MeshPoints P = meshPoints(s);
    for (int k = 0; k < 5; ++k) *P[k][0] = c.corners.p[k][0], *P[k][1] = c.corners.p[k][1], *P[k][2] = c.corners.p[k][2];
    s.RotX = c.x, s.RotY = c.y, s.RotZ = c.z, s.RotU = c.last.u, s.RotV = c.last.w;
}

// Band i of a star mesh, from its cell jFirst + skip on.
void starBand(SimState& s, int StarNum, bool contact, int N, int i, bool north, long skip = 0) {
    const StarBand b = starBandGeometry(s, StarNum, contact, N, i, north);
    s.StarLon = b.n;
    s.CellI = i;
    const SurfaceView view = ViewOfSurface(s, s.Eta, s.Iota, s.Gamma);
    const MeshPoints P = meshPoints(s);
    const double pole = StarNum == 1 ? s.R1Pole : s.R2Pole;
    SharedCorners shared;
    for (int j = b.jFirst + static_cast<int>(skip); j < b.jFirst + b.n; ++j) {
        s.CellJ = j;
        const std::array<CellPoint, 5> points = cellPoints(b, j);
        double R[5];
        if (knownStarRadii(s, StarNum, b, j, R)) {
            // The same points and the same values left behind as five CT
            // calls and DrawCell, with less work: point 5 (the tooth) takes
            // no part in the facing test, and a cell that faces away is not
            // drawn, so point 5 is projected only for the cells drawn and
            // for the band's last cell (the next cell replaces everything
            // else it would leave).
            projectKnownStarCorners(s, view, points, R, pole, shared);
            const bool faces = CellFacesObserver(s, b.TB);
            if (faces || j + 1 == b.jFirst + b.n) projectKnownStarTooth(s, view, points[4], R[4]);
            if (faces) DrawFacingCell(s, s.CurLimb, s.CurTemp, b.TB, i, j, StarNum, s.CurPhi, s.CurTheta);
            continue;
        }
        shared.valid = false;
        for (int k = 1; k <= 5; ++k) {
            const CellPoint& p = points[k - 1];
            starPoint(s, StarNum, p.phi, p.theta, p.d, *P[k - 1][0], *P[k - 1][1], *P[k - 1][2], i,
                      j + b.keyShift, k);
        }
        DrawCell(s, s.CurRadius, s.CurLimb, s.CurTemp, b.TB, i, j, StarNum, s.CurPhi, s.CurTheta);
    }
}

// The bands of a star mesh in the order they are drawn: the northern bands
// from the pole down to the equator, then the southern bands from the equator
// down to the pole.
template <class Band>
void forEachBand(int N, Band&& band) {
    for (int i = N - 1; i >= 0; --i) band(i, true);
    for (int i = 0; i < N; ++i) band(i, false);
}

// Meshes at least this fine have their radii solved on several threads
// before they are drawn; coarser ones solve as they draw.
constexpr int ThreadedSolveLatLines = 25;

// Solves, before star StarNum's mesh is drawn, every radius its points will
// ask StarShape for and that is not cached yet, on the available threads, and
// stores them in ShapeCache, so that the drawing finds them all cached. Each
// radius depends on its own point alone, so the cache holds the same values
// whatever the thread count. The shared working values are left as the last
// solve in drawing order leaves them, as if the mesh had solved them one by
// one. A solve whose result would depend on the values an earlier solve left
// (a step that is not finite keeps the value it would have replaced) cannot be
// made out of order: then nothing is stored and the mesh solves as it draws.
void prefillStarRadii(SimState& s, int StarNum, bool contact, int N, int threads) {
    StarNum = StarNum == 1 ? 1 : 2;
    const double q = ParsedQratio(s);
    StarShapeInput in;
    in.poleR = StarNum == 1 ? s.R1Pole : s.R2Pole;
    in.q = StarNum == 1 ? q : 1 / q;
    in.thetaShift = StarNum == 1 ? -HalfPi : HalfPi;
    in.l1Distance = StarNum == 1 ? s.XL1 : 1 - s.XL1;
    if (!std::isfinite(in.q) || !std::isfinite(1 / in.poleR + in.q / std::sqrt(in.poleR * in.poleR + 1))) return;

    std::vector<StarBand> bands;
    bands.reserve(2 * static_cast<std::size_t>(N));
    reserveLongitudeTables(2 * N);
    forEachBand(N, [&](int i, bool north) { bands.push_back(starBandGeometry(s, StarNum, contact, N, i, north)); });

    // Per band: which of its points this solve stored, and the working values
    // of its last solve.
    struct BandSolves {
        std::vector<std::uint8_t> stored;
        StarShapeWork last;
        bool any = false;
    };
    std::vector<BandSolves> solves(bands.size());
    std::atomic<bool> outOfOrder{false};
    ParallelForRange(bands.size(), threads, [&](std::size_t index) {
        const StarBand& b = bands[index];
        // Locals until the band is done: the records of neighbouring bands
        // share cache lines, and other threads write them.
        std::vector<std::uint8_t> stored(5 * static_cast<std::size_t>(b.n), 0);
        StarShapeWork last;
        bool any = false, kept = false;
        // The band's three latitudes and its longitudes, each with the sines
        // and cosines the solves use. Corners 1 and 2 of a cell are corners 4
        // and 3 of the cell before it (the same angles), so their radii are
        // the radii solved there.
        const StarDirection low{b.low.cos, b.low.sin, 0}, high{b.high.cos, b.high.sin, 0}, tooth{b.tooth.cos, b.tooth.sin, 0};
        struct Solved {
            bool valid = false;
            double rho = 0;
            StarShapeWork w;
        } edge4, edge3;  // corners 4 and 3 of the cell before
        const CellSlots run = bandSlots(s, StarNum, b);
        // The low edge's sine is the high edge's of the cell before (the same longitude).
        double towards1 = std::sin(b.longitudes->edges[0].theta + in.thetaShift);
        for (int j = b.jFirst; j < b.jFirst + b.n; ++j) {
            const Longitude& e1 = b.longitudes->edges[j - b.jFirst + 1];
            const Longitude& mid = b.longitudes->middles[j - b.jFirst];
            const double towards0 = towards1;
            towards1 = std::sin(e1.theta + in.thetaShift);
            const double towardsMid = std::sin(mid.theta + in.thetaShift);
            const StarDirection dirs[5] = {{low.cosPhi, low.sinPhi, towards0},
                                           {high.cosPhi, high.sinPhi, towards0},
                                           {high.cosPhi, high.sinPhi, towards1},
                                           {low.cosPhi, low.sinPhi, towards1},
                                           {tooth.cosPhi, tooth.sinPhi, towardsMid}};
            Solved here[5];
            for (int k = 1; k <= 5; ++k) {
                // (The cache is this solve's to fill: s is not const here.)
                double* slot = run.first != nullptr
                                   ? const_cast<double*>(run.first + (j - b.jFirst) * run.step + (k - 1))
                                   : s.ShapeCache.find(b.i, j + b.keyShift, k, StarNum);
                if (slot == nullptr || *slot != 0) continue;
                Solved& r = here[k - 1];
                if (k == 1 && edge4.valid) {
                    r = edge4;
                } else if (k == 2 && edge3.valid) {
                    r = edge3;
                } else {
                    r.rho = SolveStarRadiusInDirection(in, dirs[k - 1], r.w);
                    r.valid = true;
                }
                kept = kept || r.w.keptValue || r.rho == 0;
                *slot = r.rho;
                stored[5 * static_cast<std::size_t>(j - b.jFirst) + static_cast<std::size_t>(k - 1)] = 1;
                last = r.w;
                any = true;
            }
            edge4 = here[3];
            edge3 = here[2];
        }
        BandSolves& out = solves[index];
        out.stored = std::move(stored);
        out.last = last;
        out.any = any;
        if (kept) outOfOrder = true;
    });

    if (outOfOrder) {
        // Back to an unsolved cache: the mesh solves in order as it draws.
        for (std::size_t index = 0; index < bands.size(); ++index) {
            const StarBand& b = bands[index];
            for (int j = b.jFirst; j < b.jFirst + b.n; ++j)
                for (int k = 1; k <= 5; ++k)
                    if (solves[index].stored[5 * static_cast<std::size_t>(j - b.jFirst) + static_cast<std::size_t>(k - 1)])
                        *s.ShapeCache.find(b.i, j + b.keyShift, k, StarNum) = 0;
        }
        return;
    }
    for (std::size_t index = bands.size(); index-- > 0;) {
        if (!solves[index].any) continue;
        const StarShapeWork& w = solves[index].last;
        s.CurRadius = s.PoleR = in.poleR;
        s.QEff = in.q;
        s.ThetaShift = in.thetaShift;
        s.Lambda = w.lambda, s.Nu = w.nu, s.OmegaRest = w.omegaRest, s.InvDist = w.invDist;
        s.PrevRadius = w.prevRadius, s.RelStep = w.relStep, s.IterCount = w.iterCount;
        break;
    }
}

// Whether a mesh has its cells' looks worked out, in locals, ahead of the
// painting: in "Paint" and "Grid" (a "Dots" cell draws a second shape),
// unless the mesh is asked for with 0 threads (the cell-by-cell loop through
// the shader). From 25 latitude lines up the looks are worked out on all the
// threads given.
bool cellsAheadApply(const SimState& s, int threads) { return !s.chkDots && threads >= 1; }

// Star StarNum's mesh with the looks of its cells worked out ahead on
// `threads` threads (see DrawCellsInOrder): the cells are numbered through the
// bands in drawing order.
void drawStarAhead(SimState& s, int StarNum, bool contact, int N, int threads) {
    std::vector<StarBand> bands;
    std::vector<long> starts;  // the number of each band's first cell
    bands.reserve(2 * static_cast<std::size_t>(N));
    starts.reserve(2 * static_cast<std::size_t>(N));
    reserveLongitudeTables(2 * N);
    long n = 0;
    forEachBand(N, [&](int i, bool north) {
        bands.push_back(starBandGeometry(s, StarNum, contact, N, i, north));
        starts.push_back(n);
        n += bands.back().n;
    });
    const auto bandOf = [&](long cell) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), cell) - starts.begin()) - 1;
    };
    // Each band's radius slots, where the cache lays them side by side.
    std::vector<CellSlots> radiusSlots(bands.size());
    for (std::size_t k = 0; k < bands.size(); ++k) radiusSlots[k] = bandSlots(s, StarNum, bands[k]);
    const SurfaceView view = ViewOfSurface(s, s.Eta, s.Iota, s.Gamma);
    const double WW = s.CurLimb, T = s.CurTemp;  // the star's, set above
    const CellLooks looks = [&](long first, long last, CellLook* out) {
        std::size_t band = bandOf(first);
        SharedCorners shared;  // the cell before in the band
        for (long cell = first; cell < last; ++cell, ++out) {
            while (band + 1 < bands.size() && starts[band + 1] <= cell) ++band, shared.valid = false;
            const StarBand& b = bands[band];
            const int j = b.jFirst + static_cast<int>(cell - starts[band]);
            const std::array<CellPoint, 5> points = cellPoints(b, j);
            double R[5];
            if (!bandCellRadii(s, StarNum, b, radiusSlots[band], j, R)) {
                shared.valid = false;
                out->kind = CellLook::Kind::Irregular;  // a radius to solve
                continue;
            }
            ProjectedCell c;
            projectStarCell(s, view, points, R, shared, c);
            *out = LookOfCell(s, c.corners, WW, T, b.TB, b.i, j + 111 * b.TB, StarNum, points[4].phi,
                              points[4].theta, false);
        }
    };
    DrawCellsInOrder(s.StarView, n, threads, looks, [&](long from) {
        const std::size_t band = bandOf(from);
        for (std::size_t k = band; k < bands.size(); ++k)
            starBand(s, StarNum, contact, N, bands[k].i, bands[k].TB == 0, k == band ? from - starts[k] : 0);
    });
}

// The band drawn k-th in a star mesh of N latitude lines (forEachBand's
// order): northern bands i = N - 1 .. 0, then southern bands i = 0 .. N - 1.
struct BandInOrder {
    int i = 0;
    bool north = true;
};
BandInOrder bandInOrder(int N, int k) { return k < N ? BandInOrder{N - 1 - k, true} : BandInOrder{k - N, false}; }

// Two neighbouring doubles of an array as one Double2, and back.
inline Double2 load2(const double* p) {
    Double2 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(double* p, Double2 v) { __builtin_memcpy(p, &v, sizeof v); }

// The points of a sphere's mesh in the star frame, in pixels, as
// projectStarPoint forms them (scale R cos phi cos theta, scale R cos phi
// sin theta, scale R sin phi). They change only with the mesh and the
// sphere, not with the phase, so a warm frame only turns them onto the view.
// Band k's points start at first[k]: its n + 1 low edges, its n + 1 high
// edges, then its n teeth.
struct SphereMesh {
    int starNum = 0, N = 0;
    bool contact = false, simAreas = false, valid = false;
    double scale = 0, R = 0;
    struct Band {
        int i = 0, n = 0, jFirst = 0, TB = 0, first = 0, firstTooth = 0;
        double phi5 = 0;  // the teeth's latitude (the spot test's)
    };
    std::vector<Band> bands;
    std::vector<double> toothTheta;  // the teeth's longitudes, band after band
    std::vector<double> x, y, z;
    // The same points on the view in the current frame.
    std::vector<double> XP, YP, ZP;
};

SphereMesh& sphereMesh(const SimState& s, int StarNum, bool contact, int N, double scale, double R) {
    thread_local SphereMesh meshes[2];
    SphereMesh& m = meshes[StarNum == 1 ? 0 : 1];
    if (m.valid && m.starNum == StarNum && m.N == N && m.contact == contact && m.simAreas == s.chkSimAreas &&
        m.scale == scale && m.R == R)
        return m;
    m.valid = false;
    m.bands.clear(), m.toothTheta.clear(), m.x.clear(), m.y.clear(), m.z.clear();
    const auto add = [&](const SineCosine& lat, const SineCosine& lon) {
        m.x.push_back(scale * R * lat.cos * lon.cos);
        m.y.push_back(scale * R * lat.cos * lon.sin);
        m.z.push_back(scale * R * lat.sin);
    };
    reserveLongitudeTables(2 * N);
    for (int k = 0; k < 2 * N; ++k) {
        const BandInOrder at = bandInOrder(N, k);
        const StarBand b = starBandGeometry(s, StarNum, contact, N, at.i, at.north);
        m.bands.push_back({b.i, b.n, b.jFirst, b.TB, static_cast<int>(m.x.size()), static_cast<int>(m.toothTheta.size()),
                           b.phi5});
        for (const Longitude& e : b.longitudes->edges) add(b.low, e.sc);
        for (const Longitude& e : b.longitudes->edges) add(b.high, e.sc);
        for (const Longitude& mid : b.longitudes->middles) {
            add(b.tooth, mid.sc);
            m.toothTheta.push_back(mid.theta);
        }
    }
    m.XP.resize(m.x.size()), m.YP.resize(m.x.size()), m.ZP.resize(m.x.size());
    m.starNum = StarNum, m.N = N, m.contact = contact, m.simAreas = s.chkSimAreas, m.scale = scale, m.R = R;
    m.valid = true;
    return m;
}

// A warm star mesh drawn cell after cell with everything in locals: the
// facing test, and for the cells that face the observer the tooth, the
// rounded polygon, limb darkening, granulation, the colour (with the spot)
// and the painting, exactly the arithmetic of the cell shader (LookOfCell).
// A sphere's points are turned onto the view all at once, two at a time, and
// its facing tests made a band at a time; a tidal star's corners 1 and 2 are
// taken from the cell before where they are the same points. Nothing is
// written to the record on the way. The walk stops at the first cell the
// shader must draw itself (a radius to solve, a vertex or a shade it would
// keep from the cell before); from the last cell painted before that (or the
// end of the mesh) the shader draws the rest through starBand, so the record
// ends exactly as the one-by-one loop leaves it: painting that cell once
// more changes no pixel, as nothing was drawn after it.
void drawStarWalked(SimState& s, int StarNum, bool contact, int N) {
    const double WW = s.CurLimb, T = s.CurTemp;  // the star's, set by buildStar
    const double scale = 2 * s.ZoomScale;        // pixels per separation
    const SurfaceView view = ViewOfSurface(s, s.Eta, s.Iota, s.Gamma);
    const bool spotted = StarNum == s.SpotStar && s.chkSpot1;
    // The colour of every cell but the spotted ones, and of the spotted ones.
    double R0 = 0, G0 = 0, B0 = 0, RS = 0, GS = 0, BS = 0;
    StarColorTemp(s, T, R0, G0, B0);
    if (spotted) StarColorTemp(s, s.SpotTemp, RS, GS, BS);
    PictureSurface& surface = s.StarView;

    // Paints a cell that faces the observer (viewing cosine mu > 0) with its
    // points 1 to 5 at horizontal, vertical yz; false, with nothing painted,
    // for a cell the shader must draw itself.
    // paintRounded takes the polygon's vertices rounded already. (The boxes
    // are read once: the painting writes into the record's view, so they
    // would otherwise be read again after every cell.)
    const bool granulated = s.chkGran, grid = s.chkGrid;
    PictureSurface::HeldEdge heldEdge;  // drawn before anything else draws
    const auto paintRounded = [&](int i, int j, int TB, double mu, const std::int32_t (&points)[5][2], double phi5,
                                  double theta5) {
        double shade = limbDarkenedShade(WW, mu);
        if (!std::isfinite(shade)) return false;
        if (granulated) granulateShade(s.GranTable, i, j + 111 * TB, shade);
        bool inSpot = false;
        if (spotted) {
            const double dist = SpotDistance(phi5, theta5, s.SpotPhi, s.SpotTheta);
            if (!std::isfinite(dist)) return false;
            inSpot = dist < s.SpotRadius;
        }
        const double red = shadedComponent(inSpot ? RS : R0, shade);
        const double green = shadedComponent(inSpot ? GS : G0, shade);
        const double blue = shadedComponent(inSpot ? BS : B0, shade);
        const Color colour = Rgb(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
        surface.FillColor = grid ? Black : colour;
        surface.ForeColor = colour;
        // Cell x's edge from corner 3 to 4 is cell x + 1's from 1 to 2.
        surface.FillCellHoldingEdge(points, heldEdge);
        return true;
    };
    const auto paintFacing = [&](int i, int j, int TB, double mu, const double (&yz)[5][2], double phi5,
                                 double theta5) {
        std::int32_t points[5][2];
        for (int k = 0; k < 5; ++k)
            if (!roundedVertexPair(yz[k][0], yz[k][1], points[k])) return false;
        return paintRounded(i, j, TB, mu, points, phi5, theta5);
    };

    int paintedBand = -1, paintedCell = 0;  // the last cell painted
    if (!s.chkSpherical) {
        const double R = StarNum == 1 ? s.R1Pole : s.R2Pole;
        SphereMesh& m = sphereMesh(s, StarNum, contact, N, scale, R);
        // Every point onto the view (the arrays are the mesh's own, kept
        // from frame to frame).
        double* XP = m.XP.data();
        double* YP = m.YP.data();
        double* ZP = m.ZP.data();
        const std::size_t count = m.x.size();
        std::size_t p = 0;
        for (; p + 2 <= count; p += 2) {
            const ViewPointOf<Double2> q = ProjectPoint(view, load2(&m.x[p]), load2(&m.y[p]), load2(&m.z[p]));
            store2(XP + p, q.XP), store2(YP + p, q.YP), store2(ZP + p, q.ZP);
        }
        for (; p < count; ++p) {
            const ViewPoint q = ProjectPoint(view, m.x[p], m.y[p], m.z[p]);
            XP[p] = q.XP, YP[p] = q.YP, ZP[p] = q.ZP;
        }

        thread_local std::vector<double> area2, mu;
        bool stopped = false;
        for (int k = 0; k < 2 * N && !stopped; ++k) {
            const SphereMesh::Band& b = m.bands[static_cast<std::size_t>(k)];
            const int low = b.first, high = b.first + b.n + 1, tooth = b.first + 2 * (b.n + 1);
            area2.resize(static_cast<std::size_t>(b.n) + 1), mu.resize(static_cast<std::size_t>(b.n) + 1);
            // Cell x has corners 1, 4 at low edges x, x + 1 and 2, 3 at high edges x, x + 1.
            int x = 0;
            for (; x + 2 <= b.n; x += 2) {
                const CellNormal<Double2> n = NormalOfCell(
                    load2(XP + low + x), load2(YP + low + x), load2(ZP + low + x), load2(XP + high + x),
                    load2(YP + high + x), load2(ZP + high + x), load2(XP + high + x + 1), load2(YP + high + x + 1),
                    load2(ZP + high + x + 1), load2(XP + low + x + 1), load2(YP + low + x + 1), load2(ZP + low + x + 1));
                Double2 a;
                const Double2 u = ViewingCosine(n, a);
                store2(&area2[static_cast<std::size_t>(x)], a), store2(&mu[static_cast<std::size_t>(x)], u);
            }
            for (; x < b.n; ++x) {
                const CellNormal<double> n =
                    NormalOfCell(XP[low + x], YP[low + x], ZP[low + x], XP[high + x], YP[high + x], ZP[high + x],
                                 XP[high + x + 1], YP[high + x + 1], ZP[high + x + 1], XP[low + x + 1],
                                 YP[low + x + 1], ZP[low + x + 1]);
                mu[static_cast<std::size_t>(x)] = ViewingCosine(n, area2[static_cast<std::size_t>(x)]);
            }
            const double* thetas = m.toothTheta.data() + b.firstTooth;
            for (x = 0; x < b.n; ++x) {
                double cosine = 0;
                if (!SignedViewingCosine(area2[static_cast<std::size_t>(x)], mu[static_cast<std::size_t>(x)], b.TB, cosine) ||
                    !(cosine > 0))
                    continue;
                const int at[5] = {low + x, high + x, high + x + 1, low + x + 1, tooth + x};
                const int j = b.jFirst + x;
                std::int32_t points[5][2];
                bool inRange = true;
                for (int c = 0; c < 5 && inRange; ++c) inRange = roundedVertexPair(YP[at[c]], ZP[at[c]], points[c]);
                const bool painted = inRange && paintRounded(b.i, j, b.TB, cosine, points, b.phi5, thetas[x]);
                if (!painted) {
                    stopped = true;
                    break;
                }
                paintedBand = k, paintedCell = j;
            }
        }
    } else {
        bool stopped = false;
        for (int k = 0; k < 2 * N && !stopped; ++k) {
            const BandInOrder at = bandInOrder(N, k);
            const StarBand b = starBandGeometry(s, StarNum, contact, N, at.i, at.north);
            const CellSlots radiusSlots = bandSlots(s, StarNum, b);
            SharedCorners shared;
            for (int j = b.jFirst; j < b.jFirst + b.n; ++j) {
                double R[5];
                if (!bandCellRadii(s, StarNum, b, radiusSlots, j, R)) {
                    stopped = true;
                    break;
                }
                const std::array<CellPoint, 5> points = cellPoints(b, j);
                const std::array<ViewPoint, 4> c = starCellCorners(view, scale, points, R, shared);
                const CellNormal<double> n = NormalOfCell(c[0].XP, c[0].YP, c[0].ZP, c[1].XP, c[1].YP, c[1].ZP, c[2].XP,
                                                          c[2].YP, c[2].ZP, c[3].XP, c[3].YP, c[3].ZP);
                if (!MayFaceObserver(n.nx, b.TB)) continue;
                double area2 = 0, mu = 0;
                const double unsignedMu = ViewingCosine(n, area2);
                if (!SignedViewingCosine(area2, unsignedMu, b.TB, mu) || !(mu > 0)) continue;

                const ViewPoint c5 = projectStarPoint(view, scale, R[4], points[4].d).p;
                const double yz[5][2] = {{c[0].YP, c[0].ZP}, {c[1].YP, c[1].ZP}, {c[2].YP, c[2].ZP}, {c[3].YP, c[3].ZP}, {c5.YP, c5.ZP}};
                if (!paintFacing(b.i, j, b.TB, mu, yz, b.phi5, points[4].theta)) {
                    stopped = true;
                    break;
                }
                paintedBand = k, paintedCell = j;
            }
        }
    }

    surface.DrawHeldEdge(heldEdge);
    // The cell shader from the last cell painted (the mesh's start when
    // none was), to the end of the mesh.
    int fromBand = 0, fromCell = -1;
    if (paintedBand >= 0) fromBand = paintedBand, fromCell = paintedCell;
    for (int k = fromBand; k < 2 * N; ++k) {
        const BandInOrder at = bandInOrder(N, k);
        long skip = 0;
        if (k == fromBand && fromCell >= 0)
            skip = fromCell - starBandGeometry(s, StarNum, contact, N, at.i, at.north).jFirst;
        starBand(s, StarNum, contact, N, at.i, at.north, skip);
    }
}

// A star mesh: the northern bands from the pole down to the equator, then the
// southern bands from the equator down to the pole.
void buildStar(SimState& s, int StarNum, bool contact, int threads) {
    StarNum = StarNum == 1 ? 1 : 2;
    if (StarNum == 1) {
        s.CurRadius = s.R1Pole, s.CurLimb = s.Limb1, s.StarLat = s.LatLines, s.CurTemp = s.Temp1;
    } else {
        s.CurRadius = s.R2Pole, s.CurLimb = s.Limb2, s.StarLat = s.LatLines2, s.CurTemp = s.Temp2;
    }
    const int N = wholeCount(s.StarLat);
    if (s.chkSpherical && s.TwoStarsCheck && N >= ThreadedSolveLatLines) {
        // A first frame: the mesh's first point is not solved yet.
        const StarBand first = starBandGeometry(s, StarNum, contact, N, N - 1, true);
        const double* slot = s.ShapeCache.find(N - 1, first.jFirst, 1, StarNum);
        if (slot != nullptr && *slot == 0) prefillStarRadii(s, StarNum, contact, N, threads);
    }
    const bool radiiCanBeKnown = !(s.chkSpherical && !s.TwoStarsCheck);  // the spinning star solves every point
    if (N >= ThreadedSolveLatLines && threads > 1 && cellsAheadApply(s, threads) && radiiCanBeKnown)
        drawStarAhead(s, StarNum, contact, N, threads);
    else if (radiiCanBeKnown && cellsAheadApply(s, threads))
        drawStarWalked(s, StarNum, contact, N);
    else
        forEachBand(N, [&](int i, bool north) { starBand(s, StarNum, contact, N, i, north); });
}

// Projects one neck point into point k; NeckRho carries the radius from one
// point to the next as the solver's start value.
void neckPoint(SimState& s, double angle, double sinAngle, double cosAngle, double ZC, double& XP, double& YP,
               double& ZP, int i, int j, int k) {
    s.CurPhi = angle;
    s.NeckZ = ZC;
    CTNDirection(s, s.NeckRho, s.CurPhi, sinAngle, cosAngle, s.NeckZ, s.Eta, s.Iota, s.Gamma, XP, YP, ZP, i, j, k);
}

// The neck mesh's angles about the axis and axial positions, as MakeNeck
// visits them: angle(x) = 2 Pi x / M; ring j reaches from (j - 0.1)/M to
// (j + 1.1)/M.
double neckAngle(int x, int M) { return TwoPi * x / M; }
double neckFarZ(int j, int M) { return (j + 1.1) / M; }
double neckNearZ(int j, int M) { return (j - 0.1) / M; }

// Point p = 0 .. 5 M^2 - 1 of the neck in drawing order: the rings from the
// far end (j from M - 1 down when drawn from star 2's end), in each ring the
// cells i = 0 .. M - 1, in each cell the points k = 1..5.
struct NeckPoint {
    int i = 0, j = 0, k = 0;
    int around = 0;  // x of its angle(x)
    double angle = 0, zc = 0;
};

NeckPoint neckPointAt(int M, bool fromStar2, long p) {
    const long perRing = 5L * M;
    const int step = static_cast<int>(p / perRing);
    const int rest = static_cast<int>(p % perRing);
    NeckPoint n;
    n.i = rest / 5;
    n.k = rest % 5 + 1;
    n.j = fromStar2 ? M - 1 - step : step;
    n.around = n.k == 1 || n.k >= 4 ? n.i + 1 : n.i;  // points 1, 4, 5 at angle(i + 1)
    n.angle = neckAngle(n.around, M);
    n.zc = n.k <= 2 ? neckFarZ(n.j, M) : neckNearZ(n.j, M);
    return n;
}

// The neck's radii are one chain: each point's solve starts from the radius of
// the point before it. Cut into parts solved at once, each part but the first
// starts from a guess (star 1's polar radius, the true start of the first).
// The solves contract so fast that a part started from the wrong radius
// reaches, within a few points, exactly the radii the true chain gives; from
// the first point where the two agree to the bit they are the same chain. So
// after the parts are solved, each part is walked again from the true radius
// of the part before it until it agrees with what was solved ahead, and the
// radii before that point are replaced by the true ones: the cache ends
// exactly as the one-by-one solves in drawing order leave it. A part that has
// not agreed within this many points is walked to its end.
constexpr long NeckAgreementWindow = 4096;

struct NeckPart {
    long first = 0, last = 0;          // points [first, last)
    std::vector<std::uint8_t> unsolved;  // per point: its slot was 0 (so it is solved in this frame)
    std::vector<std::uint8_t> counts;  // iteration counts of its first points (0: the solve failed)
    double countAfter = 0;             // largest count after those
    double endRho = 0;                 // the radius handed on past the last point
    long lastSolved = -1;              // last point whose solve completed
    long lastStar2Frame = -1;          // last unsolved point beyond L1 (solved in star 2's frame)
};

// The neck's angles about the axis, angle(x) for x = 0 .. M, as their sines
// and cosines side by side, with one more (0) for the spare lane of a pair.
struct NeckAround {
    std::vector<double> sin, cos;
};

NeckAround neckAround(int M) {
    NeckAround a;
    a.sin.assign(static_cast<std::size_t>(M) + 2, 0), a.cos.assign(static_cast<std::size_t>(M) + 2, 0);
    for (int x = 0; x <= M; ++x) {
        const SineCosine sc = sineCosine(neckAngle(x, M));
        a.sin[static_cast<std::size_t>(x)] = sc.sin, a.cos[static_cast<std::size_t>(x)] = sc.cos;
    }
    return a;
}

// The neck's solves in drawing order: the pair, the mesh, and the sines of
// its angles about the axis (the drawing's, the same in every ring).
struct NeckChain {
    NeckPair pair;
    int M = 0;
    bool fromStar2 = false;
    const double* sinAround = nullptr;  // angle(x), x = 0 .. M
    NeckPoint at(long p) const { return neckPointAt(M, fromStar2, p); }
    bool input(const NeckPoint& n, NeckSolveInput& in) const {
        return NeckPointInputWithSine(pair, sinAround[n.around], n.zc, in);
    }
};

// One point of the chain from rho: a cached radius is taken, a solved one
// stored; false when the point's solve fails (rho and the cache then stay).
bool chainPoint(double* slot, const NeckChain& chain, const NeckPoint& n, double& rho, NeckWork& w) {
    NeckSolveInput in;
    if (!chain.input(n, in) || !SolveNeckRadius(in, rho, w)) return false;
    *slot = w.surfRadius;
    rho = w.surfRadius;
    return true;
}

void solveNeckPart(SimState& s, const NeckChain& chain, double rho, NeckPart& part) {
    // Locals until the part is done: the records of neighbouring parts share
    // cache lines, and other threads write them.
    const long n = part.last - part.first;
    std::vector<std::uint8_t> unsolved(static_cast<std::size_t>(n), 0);
    std::vector<std::uint8_t> counts(static_cast<std::size_t>(std::min(n, NeckAgreementWindow)), 0);
    double countAfter = 0;
    long lastSolved = -1, lastStar2Frame = -1;
    int ring = -1;
    CellSlots inRing;  // the ring's radius slots, where the cache lays them side by side
    for (long p = part.first; p < part.last; ++p) {
        const NeckPoint point = chain.at(p);
        if (point.j != ring) {
            ring = point.j;
            inRing = cellSlots([&](int c, int k) { return s.NeckCache.find(c, ring, k); }, chain.M);
        }
        // (The cache is this solve's to fill: s is not const here.)
        double* slot = inRing.first != nullptr ? const_cast<double*>(inRing.first + point.i * inRing.step + (point.k - 1))
                                               : s.NeckCache.find(point.i, point.j, point.k);
        if (slot == nullptr) continue;
        if (*slot != 0) {
            rho = *slot;
            continue;
        }
        const long at = p - part.first;
        unsolved[static_cast<std::size_t>(at)] = 1;
        if (point.zc > chain.pair.xl1) lastStar2Frame = p;
        NeckWork w;
        if (!chainPoint(slot, chain, point, rho, w)) continue;
        lastSolved = p;
        if (at < NeckAgreementWindow)
            counts[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(w.iterCount);
        else
            countAfter = std::max(countAfter, w.iterCount);
    }
    part.unsolved = std::move(unsolved);
    part.counts = std::move(counts);
    part.countAfter = countAfter;
    part.lastSolved = lastSolved;
    part.lastStar2Frame = lastStar2Frame;
    part.endRho = rho;
}

// Walks part again from the true radius rho until it agrees with what was
// solved ahead, storing the true radii on the way. Returns the largest true
// iteration count of the part; rho ends as the true radius handed on, and
// lastSolved as the true last point whose solve completed.
double settlePart(SimState& s, const NeckChain& chain, NeckPart& part, double& rho,
                  long& lastSolved) {
    double largest = 0;
    lastSolved = -1;
    for (long p = part.first; p < part.last; ++p) {
        const long at = p - part.first;
        const bool agreeing = at < NeckAgreementWindow;
        const NeckPoint point = chain.at(p);
        double* slot = s.NeckCache.find(point.i, point.j, point.k);
        if (slot == nullptr) continue;
        bool agreed = false;
        if (!part.unsolved[static_cast<std::size_t>(at)]) {
            rho = *slot;  // both chains go on from the cached radius
            agreed = agreeing;
        } else {
            const double ahead = *slot;
            NeckWork w;
            if (!chainPoint(slot, chain, point, rho, w)) {
                *slot = 0;  // as before the frame
                continue;
            }
            largest = std::max(largest, w.iterCount);
            lastSolved = p;
            agreed = agreeing && w.surfRadius != 0 && w.surfRadius == ahead;
        }
        if (agreed) {
            // From here on the part is the true chain.
            for (long m = at + 1; m < static_cast<long>(part.counts.size()); ++m)
                largest = std::max(largest, static_cast<double>(part.counts[static_cast<std::size_t>(m)]));
            largest = std::max(largest, part.countAfter);
            if (part.lastSolved > p) lastSolved = part.lastSolved;
            rho = part.endRho;
            return largest;
        }
    }
    return largest;
}

// Walks a part of the true chain from its true start radius, the cache
// already true, and captions each solve with more iterations than any before
// it, as the one-by-one solves do: count, previous iterate, result. Stops
// after the part's largest count.
void captionNewLargestCounts(SimState& s, const NeckChain& chain, const NeckPart& part,
                             double rho, double partLargest) {
    for (long p = part.first; p < part.last && s.MaxIter < partLargest; ++p) {
        const NeckPoint point = chain.at(p);
        const double* slot = s.NeckCache.find(point.i, point.j, point.k);
        if (slot == nullptr) continue;
        if (!part.unsolved[static_cast<std::size_t>(p - part.first)]) {
            rho = *slot;
            continue;
        }
        NeckSolveInput in;
        NeckWork w;
        if (!chain.input(point, in) || !SolveNeckRadius(in, rho, w)) continue;
        CaptionHardestNeckSolve(s, w.iterCount, w.prevRadius, w.surfRadius);
        rho = w.surfRadius;
    }
}

// What the one-by-one solves leave behind that the drawing does not redo:
// star 2's frame values of the last point solved beyond L1.
struct NeckChainEnd {
    bool star2Frame = false;
    double zc = 0;
};

// Solves the neck's radii in drawing order on `threads` threads and stores
// them, exactly as the one-by-one solves of the drawing would, captions
// included. Left unsolved for the drawing, which then solves them itself in
// order: the chain from its last completed solve on (so that the working
// values end as the one-by-one solves leave them). Returns false when nothing
// was stored.
bool prefillNeckRadii(SimState& s, int M, bool fromStar2, const NeckAround& around, int threads,
                      NeckChainEnd& end) {
    NeckChain neck;
    neck.pair = {ParsedQratio(s), s.R1Pole, s.R2Pole, s.XL1};
    neck.M = M, neck.fromStar2 = fromStar2;
    neck.sinAround = around.sin.data();
    const long total = 5L * M * M;
    // More parts than threads, so that a thread slowed down by others on the
    // machine leaves its share to the rest; each part costs a few points more.
    const long parts = threads <= 1 ? 1 : std::clamp<long>(8L * threads, 1, std::max(1L, total / 5000));
    std::vector<NeckPart> chain(static_cast<std::size_t>(parts));
    for (long k = 0; k < parts; ++k) chain[k].first = total * k / parts, chain[k].last = total * (k + 1) / parts;
    ParallelForRange(chain.size(), threads,
                     [&](std::size_t k) { solveNeckPart(s, neck, s.R1Pole, chain[k]); });

    // The true chain, part by part: its radius at each part's start and the
    // largest iteration count in each part.
    std::vector<double> startRho(chain.size()), largest(chain.size());
    startRho[0] = s.R1Pole;
    for (std::size_t m = 0; m < chain[0].counts.size(); ++m)
        largest[0] = std::max(largest[0], static_cast<double>(chain[0].counts[m]));
    largest[0] = std::max(largest[0], chain[0].countAfter);
    long lastSolved = chain[0].lastSolved, lastStar2Frame = chain[0].lastStar2Frame;
    double rho = chain[0].endRho;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        long partLast = -1;
        startRho[k] = rho;
        largest[k] = settlePart(s, neck, chain[k], rho, partLast);
        if (partLast >= 0) lastSolved = partLast;
        if (chain[k].lastStar2Frame >= 0) lastStar2Frame = chain[k].lastStar2Frame;
    }
    // Each solve with more iterations than any before it in the run puts its
    // count in the window caption: the parts that hold such solves are walked
    // once more in order for them.
    for (std::size_t k = 0; k < chain.size(); ++k)
        if (largest[k] > s.MaxIter) captionNewLargestCounts(s, neck, chain[k], startRho[k], largest[k]);

    // The chain from its last completed solve on is left to the drawing.
    const long keepBefore = lastSolved >= 0 ? lastSolved : 0;
    for (const NeckPart& part : chain)
        for (long p = std::max(part.first, keepBefore); p < part.last; ++p)
            if (part.unsolved[static_cast<std::size_t>(p - part.first)]) {
                const NeckPoint point = neckPointAt(M, fromStar2, p);
                *s.NeckCache.find(point.i, point.j, point.k) = 0;
            }
    if (keepBefore == 0) return false;
    end.star2Frame = lastStar2Frame >= 0 && lastStar2Frame < keepBefore;
    if (end.star2Frame) end.zc = neckPointAt(M, fromStar2, lastStar2Frame).zc;
    return true;
}

// A neck cell's point k = 1..5 lies at angle(i + 1) for k = 1, 4, 5 and at
// angle(i) for k = 2, 3; at zFar (towards star 2) for k = 1, 2, else at zNear.
constexpr bool neckPointAtNextAngle(int k) { return k == 1 || k >= 4; }
constexpr bool neckPointAtFarEnd(int k) { return k <= 2; }

// Up to this many cells of a ring are projected together.
constexpr int NeckRunCells = 64;

// A run of cells of one ring: point k (index k - 1) of the run's cell c at [k - 1][c].
struct NeckRun {
    double rho[5][NeckRunCells + 1];  // one more: the spare lane of a pair
    double XP[5][NeckRunCells + 1], YP[5][NeckRunCells + 1], ZP[5][NeckRunCells + 1];
};

// Cells i0 .. i0 + count - 1 of a ring (count <= NeckRunCells; the radii of
// cell count are read too, as a pair's spare lane) onto the view, two cells
// at a time: the neck frame point (-scale zc, scale rho sin angle, scale rho
// cos angle) in pixels through ProjectPoint, the same operations lane by lane.
// Each point's solve starts from the radius of the point before it and stops
// within a tolerance, so the points that neighbouring cells share in direction
// differ in their last bits, and each cell's are projected. With point5 given,
// the first cell's point 5 in the neck frame and its projection (what its CTN
// call leaves behind) are kept there, taken from the same lanes.
void projectNeckRun(const SurfaceView& view, double scale, const NeckAround& a, int i0, int count, double zFar,
                    double zNear, NeckRun& run, ProjectedCell* point5 = nullptr) {
    for (int k = 1; k <= 5; ++k) {
        const double along = -scale * (neckPointAtFarEnd(k) ? zFar : zNear);
        const Double2 x = {along, along};
        const std::size_t first = static_cast<std::size_t>(i0 + (neckPointAtNextAngle(k) ? 1 : 0));
        const double* sines = a.sin.data() + first;
        const double* cosines = a.cos.data() + first;
        for (int c = 0; c < count; c += 2) {
            const Double2 scaledRho = scale * load2(&run.rho[k - 1][c]);
            const Double2 y = scaledRho * load2(sines + c), z = scaledRho * load2(cosines + c);
            const ViewPointOf<Double2> q = ProjectPoint(view, x, y, z);
            store2(&run.XP[k - 1][c], q.XP), store2(&run.YP[k - 1][c], q.YP), store2(&run.ZP[k - 1][c], q.ZP);
            if (k == 5 && c == 0 && point5 != nullptr) {
                point5->x = along, point5->y = y[0], point5->z = z[0];
                point5->last = {q.XP[0], q.YP[0], q.ZP[0], q.u[0], q.w[0]};
            }
        }
    }
}

// Cell i of a ring with radii rho onto the view, and what point 5's CTN call
// leaves behind.
void projectNeckPoints(const SurfaceView& view, double scale, const double (&rho)[5], const NeckAround& a, int i,
                       double zFar, double zNear, ProjectedCell& out) {
    NeckRun run;
    for (int k = 0; k < 5; ++k) run.rho[k][0] = rho[k], run.rho[k][1] = 0;
    projectNeckRun(view, scale, a, i, 1, zFar, zNear, run, &out);
    for (int k = 0; k < 5; ++k) out.corners.p[k][0] = run.XP[k][0], out.corners.p[k][1] = run.YP[k][0], out.corners.p[k][2] = run.ZP[k][0];
    out.lastRadius = rho[4];
}

// A neck cell whose five radii are cached, projected in one go, reading the
// record only. False when a radius is not cached.
bool projectNeckCell(const SimState& s, const SurfaceView& view, int i, int j, const NeckAround& a, double zFar,
                     double zNear, ProjectedCell& out) {
    double rho[5];
    if (!cachedCellRadii([&](int k) { return s.NeckCache.find(i, j, k); }, rho)) return false;
    projectNeckPoints(view, 2 * s.ZoomScale, rho, a, i, zFar, zNear, out);
    return true;
}

// projectNeckCell into the record: the same points, and the same values left
// behind, as five CTN calls. False, with nothing changed, when a radius is
// not cached.
bool projectCachedNeckCell(SimState& s, const SurfaceView& view, int i, int j, double angle1, const NeckAround& a,
                           double zFar, double zNear) {
    ProjectedCell c;
    if (!projectNeckCell(s, view, i, j, a, zFar, zNear, c)) return false;
    storeProjectedCell(s, c);
    // Point 5's side of L1, angle, axial position and radius.
    if (zNear <= s.XL1) {
        s.CurRadius = s.R1Pole, s.CurLimb = s.Limb1, s.StarLat = s.LatLines, s.CurTemp = s.Temp1;
    } else {
        s.CurRadius = s.R2Pole, s.CurLimb = s.Limb2, s.StarLat = s.LatLines2, s.CurTemp = s.Temp2;
    }
    s.CurPhi = angle1;
    s.NeckZ = zNear;
    s.NeckRho = c.lastRadius;
    return true;
}

// The temperature of a neck cell whose point 5 lies at zNear: its star's
// (given), within 0.05 of L1 running linearly from Temp1 to Temp2.
double neckCellTemperature(const SimState& s, double zNear, double T) {
    if (std::fabs(zNear - s.XL1) < 0.05) assignFinite(T, s.Temp1 + (zNear - s.XL1 + 0.05) * (s.Temp2 - s.Temp1) / 0.1);
    return T;
}

}  // namespace

void MakeStar(SimState& s, int StarNum) { buildStar(s, StarNum, false, RadiusSolveThreads()); }

void PrefillStarRadii(SimState& s, int StarNum, bool contact, int threads) {
    prefillStarRadii(s, StarNum, contact, wholeCount(StarNum == 1 ? s.LatLines : s.LatLines2), threads);
}

int RadiusSolveThreads() { return std::min(AvailableThreads(), 8); }

void MakeStarContact(SimState& s, int StarNum) { MakeStarContact(s, StarNum, RadiusSolveThreads()); }

void MakeStarContact(SimState& s, int StarNum, int threads) { buildStar(s, StarNum, true, threads); }

// The neck of a contact pair: M = NeckSteps rings along the line of centres,
// ring j covering ZC = (j - 0.1)/M .. (j + 1.1)/M (so that neighbouring rings
// overlap by 0.1/M and no gap opens between them), each of M cells around the
// axis. The rings are drawn from the far star's end, so the nearer part of the
// neck paints over the farther. Each cell takes the star values of its side of
// L1 (set by CTN); within 0.05 of L1 its temperature runs linearly from Temp1
// to Temp2 across the contact.
void MakeNeck(SimState& s) { MakeNeck(s, RadiusSolveThreads()); }

void MakeNeck(SimState& s, int threads) {
    const int M = wholeCount(s.NeckSteps);
    s.NeckRho = s.R1Pole;
    PlaceStarCentre(s, 1);  // the neck frame is star 1's

    const bool fromStar2 = std::cos(s.Eta + HalfPi) >= 0;  // star 2 behind or level with star 1
    s.NeckSide = fromStar2 ? -1 : 1;
    // The angles about the axis are the same in every ring: their sines and
    // cosines are worked out once per frame, angle(x) for x = 0 .. M, for the
    // solves ahead and the drawing alike.
    const NeckAround around = neckAround(M);
    // A first frame (the chain's first point is not solved yet) of a fine neck
    // has its radii solved ahead on several threads.
    NeckChainEnd chainEnd;
    bool solvedAhead = false;
    if (M >= 4 * ThreadedSolveLatLines) {
        const NeckPoint first = neckPointAt(M, fromStar2, 0);
        const double* slot = s.NeckCache.find(first.i, first.j, first.k);
        if (slot != nullptr && *slot == 0) solvedAhead = prefillNeckRadii(s, M, fromStar2, around, threads, chainEnd);
    }
    std::vector<double> angles(static_cast<std::size_t>(M) + 1);
    for (int x = 0; x <= M; ++x) angles[static_cast<std::size_t>(x)] = neckAngle(x, M);
    // The cells of a ring lie far apart in the cache (a cell's slots are
    // 6 (M + 1) doubles after the previous cell's), too far for the hardware
    // to see the pattern: the slots of a cell a few ahead are asked for early.
    constexpr int Ahead = 8;
    const SurfaceView view = ViewOfSurface(s, s.Eta, s.Iota, s.Gamma);
    // Cell c is cell i = c mod M of the step-th ring drawn, step = c / M.
    const auto ringOf = [&](long cell) {
        const int step = static_cast<int>(cell / M);
        return fromStar2 ? M - 1 - step : step;
    };
    const auto drawFrom = [&](long from) {
        for (long cell = from; cell < static_cast<long>(M) * M; ++cell) {
            const int j = ringOf(cell), i = static_cast<int>(cell % M);
            s.CellJ = j;
            const double zFar = neckFarZ(j, M);    // towards star 2
            const double zNear = neckNearZ(j, M);  // towards star 1
            s.CellI = i;
            if (i + Ahead < M) {
                if (const double* ahead = s.NeckCache.find(i + Ahead, j, 1)) __builtin_prefetch(ahead);
            }
            const double angle0 = neckAngle(i, M), angle1 = neckAngle(i + 1, M);
            const std::size_t at0 = static_cast<std::size_t>(i), at1 = at0 + 1;
            const double sin0 = around.sin[at0], cos0 = around.cos[at0], sin1 = around.sin[at1], cos1 = around.cos[at1];
            if (!projectCachedNeckCell(s, view, i, j, angle1, around, zFar, zNear)) {
                neckPoint(s, angle1, sin1, cos1, zFar, s.P1X, s.P1Y, s.P1Z, i, j, 1);
                neckPoint(s, angle0, sin0, cos0, zFar, s.P2X, s.P2Y, s.P2Z, i, j, 2);
                neckPoint(s, angle0, sin0, cos0, zNear, s.P3X, s.P3Y, s.P3Z, i, j, 3);
                neckPoint(s, angle1, sin1, cos1, zNear, s.P4X, s.P4Y, s.P4Z, i, j, 4);
                neckPoint(s, angle1, sin1, cos1, zNear, s.P5X, s.P5Y, s.P5Z, i, j, 5);
            }
            s.CurTemp = neckCellTemperature(s, s.NeckZ, s.CurTemp);
            DrawNeckCell(s, s.CurRadius, s.CurLimb, s.CurTemp, 1, i, j);
        }
    };
    if (!cellsAheadApply(s, threads)) {
        drawFrom(0);
    } else {
        const int starNum = static_cast<int>(s.NeckStarNum);
        const double theta = s.CurTheta;  // no cached neck cell changes it
        const CellLooks looks = [&](long first, long last, CellLook* out) {
            // Runs of cells of one ring; what depends on the ring alone is
            // worked out when the ring begins.
            int ring = -1;
            CellSlots inRing;
            double zFar = 0, zNear = 0, T = 0, WW = 0;
            const double scale = 2 * s.ZoomScale;
            NeckRun run;
            bool cached[NeckRunCells];
            for (long cell = first; cell < last;) {
                const int j = ringOf(cell), i0 = static_cast<int>(cell % M);
                const int count = static_cast<int>(std::min<long>({last - cell, M - i0, NeckRunCells}));
                if (j != ring) {
                    ring = j;
                    inRing = cellSlots([&](int c, int k) { return s.NeckCache.find(c, j, k); }, M);
                    zFar = neckFarZ(j, M), zNear = neckNearZ(j, M);
                    const bool star1Side = zNear <= s.XL1;
                    T = neckCellTemperature(s, zNear, star1Side ? s.Temp1 : s.Temp2);
                    WW = star1Side ? s.Limb1 : s.Limb2;
                }
                // The cells of a ring lie far apart in the cache (each on a page
                // of its own at 100 latitude lines): the run's slots are all
                // asked for before they are read.
                if (inRing.first != nullptr)
                    for (int c = 0; c < count; ++c) {
                        const double* at = inRing.first + (i0 + c) * inRing.step;
                        __builtin_prefetch(at), __builtin_prefetch(at + 4);
                    }
                for (int c = 0; c <= count; ++c) {
                    double rho[5] = {};
                    if (c < count) {
                        const int i = i0 + c;
                        cached[c] = inRing.first != nullptr
                                        ? radiiAt(inRing.first + i * inRing.step, rho)
                                        : cachedCellRadii([&](int k) { return s.NeckCache.find(i, j, k); }, rho);
                    }
                    for (int k = 0; k < 5; ++k) run.rho[k][c] = rho[k];
                }
                projectNeckRun(view, scale, around, i0, count, zFar, zNear, run);
                for (int c = 0; c < count; ++c, ++out) {
                    if (!cached[c]) {
                        out->kind = CellLook::Kind::Irregular;  // a radius to solve
                        continue;
                    }
                    CellCorners corners;
                    for (int k = 0; k < 5; ++k)
                        corners.p[k][0] = run.XP[k][c], corners.p[k][1] = run.YP[k][c], corners.p[k][2] = run.ZP[k][c];
                    const int i = i0 + c;
                    *out = LookOfCell(s, corners, WW, T, 1, i, j, starNum, angles[static_cast<std::size_t>(i) + 1], theta,
                                      true);
                }
                cell += count;
            }
        };
        DrawCellsInOrder(s.StarView, static_cast<long>(M) * M, M >= 4 * ThreadedSolveLatLines ? threads : 1, looks,
                         drawFrom);
    }
    if (solvedAhead && chainEnd.star2Frame) {
        // Star 2's frame values of the last point solved beyond L1, which the
        // drawing found cached.
        NeckSolveInput in;
        const bool formed = NeckPointInput({ParsedQratio(s), s.R1Pole, s.R2Pole, s.XL1}, 0, chainEnd.zc, in);
        s.PoleR2 = in.poleR;
        s.NeckZ2 = in.z;
        if (formed) s.NeckQ = in.q;
    }
}

}  // namespace orv
