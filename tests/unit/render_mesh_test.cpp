// The cell meshes of the stars, the contact halves and the neck.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sim_state.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "roche/roche_potential.h"

namespace orv {
namespace {

constexpr double Deg = Pi / 180;

// An 800 x 600 view at 100 pixels per half separation, spheres without limb
// darkening, phase 0 seen edge-on.
void prepareMesh(SimState& s, double latLines) {
    s.StarView.resize(800, 600);
    s.StarView.FillColor = Black;
    s.ZoomScale = 100;
    s.LatLines = s.LatLines2 = latLines;
    s.NeckSteps = 4 * latLines;
    CreateRadiusCaches(s);
    s.chkSpherical = false;
    s.TwoStarsCheck = true;
    s.chkSimAreas = true;
    s.chkGran = false;
    s.chkSpot1 = false;
    s.Limb1 = s.Limb2 = 0;
    s.Temp1 = s.Temp2 = s.TempMax = 5000;
    s.Eta = 0, s.Iota = 90 * Deg, s.Gamma = 0;
    s.QCenter = 1;
}

struct Blob {
    int count = 0;
    int minX = 1 << 30, maxX = -1;
};

Blob litPixels(const SimState& s) {
    Blob b;
    for (int y = 0; y < s.StarView.ScaleHeight(); ++y)
        for (int x = 0; x < s.StarView.ScaleWidth(); ++x)
            if (s.StarView.pixel(x, y) != Black) {
                ++b.count;
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            }
    return b;
}

// A sphere covers a disc of pi r^2 pixels with or without "Similar Areas", seen
// from any side; r = 0.3 separations = 60 pixels.
TEST(RenderMesh, WholeStarCoversItsDisc) {
    struct Case {
        bool similarAreas;
        double iotaDeg, etaDeg, latLines;
    } cases[] = {{true, 90, 0, 10}, {false, 90, 0, 10}, {true, 0, 0, 10}, {false, 30, 70, 6}, {true, 50, 200, 4}};
    for (const Case& c : cases) {
        SimState s;
        prepareMesh(s, c.latLines);
        s.chkSimAreas = c.similarAreas;
        s.Iota = c.iotaDeg * Deg, s.Eta = c.etaDeg * Deg;
        s.R1Pole = 0.3;
        MakeStar(s, 1);
        const double area = Pi * 60 * 60;
        EXPECT_NEAR(litPixels(s).count, area, 0.03 * area)
            << "similar " << c.similarAreas << " Iota " << c.iotaDeg << " N " << c.latLines;
    }
}

// A contact star keeps only its outer half: star 1 the longitudes away from star
// 2 (to its left at phase 0), star 2 those away from star 1 (to its right).
TEST(RenderMesh, ContactStarCoversItsOuterHalfOnly) {
    for (bool similarAreas : {true, false}) {
        for (int star : {1, 2}) {
            SimState s;
            prepareMesh(s, 10);
            s.chkSimAreas = similarAreas;
            s.R1Pole = s.R2Pole = 0.3;
            PlaceStarCentre(s, star);
            const int centreX = static_cast<int>(400 + s.ShiftY);  // 300 or 500
            MakeStarContact(s, star);
            const Blob b = litPixels(s);
            EXPECT_NEAR(b.count, Pi * 60 * 60 / 2, 0.04 * Pi * 60 * 60 / 2) << "star " << star;
            if (star == 1) {
                EXPECT_LE(b.maxX, centreX + 1);
                EXPECT_NEAR(b.minX, centreX - 60, 1);
            } else {
                EXPECT_GE(b.minX, centreX - 1);
                EXPECT_NEAR(b.maxX, centreX + 60, 1);
            }
        }
    }
}

// The neck's rings are drawn from the far end: from star 2's end (j descending)
// while star 2 is behind or level with star 1, cos(Eta + Pi/2) >= 0.
TEST(RenderMesh, NeckIsDrawnFromTheFarEnd) {
    struct Case {
        double etaDeg;
        int side, lastRing;
    } cases[] = {{0, -1, 0}, {90, 1, 7}, {180, 1, 7}, {270, -1, 0}, {300, -1, 0}};
    for (const Case& c : cases) {
        SimState s;
        prepareMesh(s, 2);  // M = 8 rings
        s.R1Pole = s.R2Pole = 0.3;
        s.XL1 = 0.5;
        s.Eta = c.etaDeg * Deg;
        MakeNeck(s);
        EXPECT_EQ(s.NeckSide, c.side) << c.etaDeg;
        EXPECT_EQ(s.CellJ, c.lastRing) << c.etaDeg;
        EXPECT_EQ(s.CellI, 7) << c.etaDeg;
        PlaceStarCentre(s, 1);  // the neck sits at star 1's centre
        const double y = s.ShiftY, z = s.ShiftZ;
        MakeNeck(s);
        EXPECT_EQ(s.ShiftY, y);
        EXPECT_EQ(s.ShiftZ, z);
    }
}

// Around L1 the neck's temperature runs linearly from Temp1 at 0.05 before L1
// to Temp2 at 0.05 beyond it; elsewhere a cell has its side's temperature. At
// phase 0 the last cell drawn is in ring 0, whose point 5 lies at ZC = -0.1/M.
TEST(RenderMesh, NeckTemperatureRampsAcrossL1) {
    const double lastZ = -0.1 / 4;  // M = 4
    struct Case {
        double XL1, temp;
    } cases[] = {
        {0.5, 4000},                          // far from L1: star 1's own temperature
        {lastZ + 0.025, 4000 + 0.25 * 4000},  // a quarter of the way up the ramp
        {lastZ, 6000},                        // at L1: the middle of the ramp
        {lastZ - 0.04, 4000 + 0.9 * 4000},    // beyond L1, on star 2's side
        {lastZ - 0.06, 8000},                 // past the ramp: star 2's own temperature
    };
    for (const Case& c : cases) {
        SimState s;
        prepareMesh(s, 1);
        s.Temp1 = 4000, s.Temp2 = 8000, s.TempMax = 8000;
        s.R1Pole = s.R2Pole = 0.3;
        s.XL1 = c.XL1;
        MakeNeck(s);
        EXPECT_EQ(s.CellJ, 0);
        EXPECT_NEAR(s.NeckZ, lastZ, 1e-15);
        EXPECT_NEAR(s.CurTemp, c.temp, 1e-9) << "XL1 " << c.XL1;
    }
}

// Slots of the star cache that hold a solved radius, for one star: point k of
// every cell in band i has a key of its own, so the slots of point 1 count the
// cells (bandOnly >= 0: only band i = bandOnly).
int solvedSlots(SimState& s, int star, int k, int bandOnly = -1) {
    int n = 0;
    const auto& upper = s.ShapeCache.upper();
    for (int i = 0; i <= upper[0]; ++i) {
        if (bandOnly >= 0 && i != bandOnly) continue;
        for (int j = 0; j <= upper[1]; ++j) n += *s.ShapeCache.find(i, j, k, star) != 0;
    }
    return n;
}

// A detached pair with Roche shapes: every radius converges and is cached.
void prepareTidal(SimState& s, double latLines) {
    prepareMesh(s, latLines);
    s.chkSpherical = true;
    s.QratioText = "1";
    s.Q = s.QCenter = 1;
    s.R1Pole = s.R2Pole = 0.2;
    RochePot(s);
}

// Cells per star: with "Similar Areas" the bands hold Int(4N cos(Pi i/(2N)) + 0.5)
// cells, for N = 5: 20 + 19 + 16 + 12 + 6 = 73 a hemisphere; for N = 10: 40 + 40
// + 38 + 36 + 32 + 28 + 24 + 18 + 12 + 6 = 274; for N = 1: 4. Without it 2N a
// band for a whole star (4N^2 cells) and N for a contact half (2N^2).
TEST(RenderMesh, CellCountsOfTheStarMeshes) {
    struct Case {
        int N;
        bool similarAreas, contact;
        int cells;
    } cases[] = {
        {1, true, false, 8},     {5, true, false, 146},  {10, true, false, 548},
        {1, false, false, 4},    {5, false, false, 100}, {10, false, false, 400},
        {5, true, true, 146},    {10, false, true, 200}, {1, false, true, 2},
    };
    for (const Case& c : cases) {
        for (int star : {1, 2}) {
            SimState s;
            prepareTidal(s, c.N);
            s.chkSimAreas = c.similarAreas;
            PlaceStarCentre(s, star);
            if (c.contact)
                MakeStarContact(s, star);
            else
                MakeStar(s, star);
            const char* kind = c.contact ? "contact half" : "whole star";
            EXPECT_EQ(solvedSlots(s, star, 1), c.cells) << kind << " N " << c.N << " star " << star;
            for (int k = 2; k <= 5; ++k) EXPECT_EQ(solvedSlots(s, star, k), c.cells) << "point " << k;
            EXPECT_EQ(solvedSlots(s, 3 - star, 1), 0) << "the other star's slots stay empty";
        }
    }
}

// With "Similar Areas" the band at the pole holds 6 cells for every N >= 2 and
// the band at the equator 4N, in each hemisphere.
TEST(RenderMesh, PolarBandHoldsSixCells) {
    for (int N : {2, 3, 7, 10, 40}) {
        SimState s;
        prepareTidal(s, N);
        PlaceStarCentre(s, 1);
        MakeStar(s, 1);
        EXPECT_EQ(solvedSlots(s, 1, 1, N - 1), 2 * 6) << N;
        EXPECT_EQ(solvedSlots(s, 1, 1, 0), 2 * 4 * N) << N;
    }
}

// The neck with a radius of 0.2 everywhere (a cylinder, from the cache): M^2
// cells whose rings together run from star 1's centre to star 2's and reach
// 0.1/M beyond both, here 2.5 pixels with M = 8.
TEST(RenderMesh, NeckRingsOverlapAndSpanTheLineOfCentres) {
    SimState s;
    prepareMesh(s, 2);
    s.QratioText = "1";
    s.R1Pole = s.R2Pole = 0.3;
    s.XL1 = 0.5;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 1; k <= 5; ++k) *s.NeckCache.find(i, j, k) = 0.2;
    MakeNeck(s);  // star 1 at (300, 300), star 2 at (500, 300)
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (s.StarView.pixel(x, y) != Black)
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    EXPECT_NEAR(minX, 297.5, 1);
    EXPECT_NEAR(maxX, 502.5, 1);
    EXPECT_NEAR(minY, 260, 1);
    EXPECT_NEAR(maxY, 340, 1);
}

// A contact pair's neck: every one of the M^2 cells solves its points.
TEST(RenderMesh, NeckHasSixteenNSquaredCells) {
    for (int N : {1, 3}) {
        SimState s;
        prepareMesh(s, N);
        s.QratioText = "1";
        s.Q = s.QCenter = 1;
        s.R1Pole = s.R2Pole = 0.4;  // both over their Roche lobes (polar radius about 0.36)
        RochePot(s);
        MakeNeck(s);
        const int M = 4 * N;
        int cells = 0;
        for (int i = 0; i <= M; ++i)
            for (int j = 0; j <= M; ++j) cells += *s.NeckCache.find(i, j, 1) != 0;
        EXPECT_EQ(cells, 16 * N * N) << N;
    }
}

}  // namespace
}  // namespace orv
