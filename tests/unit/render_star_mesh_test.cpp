// A star mesh must paint the pixels, and leave the shared record, of the
// loop it stands for: for every cell of every band in drawing order, CT for
// its points 1 to 5 and then DrawCell, one point at a time through the record.
// The reference below is that loop, written from the mesh's description
// (bands of n cells between latitudes Pi i / 2N and Pi (i + 1) / 2N, north
// from the pole, then south from the equator; corners 1-4 round the cell and
// point 5 at mid-longitude one band nearer the equator in the north).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/sim_state.h"
#include "render/cell_shading.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "render/viewing_transform.h"
#include "roche/roche_potential.h"
#include "tests/unit/surface_pixels.h"

namespace orv {
namespace {

void referenceStar(SimState& s, int StarNum, bool contact) {
    StarNum = StarNum == 1 ? 1 : 2;
    if (StarNum == 1) {
        s.CurRadius = s.R1Pole, s.CurLimb = s.Limb1, s.StarLat = s.LatLines, s.CurTemp = s.Temp1;
    } else {
        s.CurRadius = s.R2Pole, s.CurLimb = s.Limb2, s.StarLat = s.LatLines2, s.CurTemp = s.Temp2;
    }
    const int N = static_cast<int>(std::floor(s.StarLat));
    const double turn = contact ? Pi : TwoPi;
    auto band = [&](int i, bool north) {
        int n = contact ? N : 2 * N;
        if (s.chkSimAreas) n = static_cast<int>(std::floor(4.0 * N * std::cos(Pi * i / (2.0 * N)) + 0.5));
        const int jFirst = (contact && StarNum != 1) ? n : 0;
        const double sign = north ? 1 : -1;
        const double phi1 = sign * (Pi * i / (2.0 * N)), phi2 = sign * (Pi * (i + 1) / (2.0 * N));
        const double phi5 = north ? Pi * (i - 1) / (2.0 * N) : -(Pi * i / (2.0 * N));
        const int TB = north ? 0 : 1, keyShift = north ? 0 : n;
        s.StarLon = n;
        s.CellI = i;
        for (int j = jFirst; j < jFirst + n; ++j) {
            s.CellJ = j;
            const double theta0 = turn * j / n - HalfPi, theta1 = turn * (j + 1) / n - HalfPi;
            const double thetaMid = turn * (j + 0.5) / n - HalfPi;
            const double angles[5][2] = {{phi1, theta0}, {phi2, theta0}, {phi2, theta1}, {phi1, theta1}, {phi5, thetaMid}};
            double* P[5][3] = {{&s.P1X, &s.P1Y, &s.P1Z}, {&s.P2X, &s.P2Y, &s.P2Z}, {&s.P3X, &s.P3Y, &s.P3Z},
                               {&s.P4X, &s.P4Y, &s.P4Z}, {&s.P5X, &s.P5Y, &s.P5Z}};
            for (int k = 1; k <= 5; ++k) {
                s.CurPhi = angles[k - 1][0], s.CurTheta = angles[k - 1][1];
                CT(s, StarNum, s.CurPhi, s.CurTheta, s.Eta, s.Iota, s.Gamma, *P[k - 1][0], *P[k - 1][1],
                   *P[k - 1][2], i, j + keyShift, k);
            }
            DrawCell(s, s.CurRadius, s.CurLimb, s.CurTemp, TB, i, j, StarNum, s.CurPhi, s.CurTheta);
        }
    };
    for (int i = N - 1; i >= 0; --i) band(i, true);
    for (int i = 0; i < N; ++i) band(i, false);
}

// Everything a mesh leaves in the record for what follows it.
std::vector<double> recordOf(const SimState& s) {
    std::vector<double> r = {s.P1X,  s.P1Y,  s.P1Z,   s.P2X,       s.P2Y,      s.P2Z,     s.P3X,    s.P3Y,
                             s.P3Z,  s.P4X,  s.P4Y,   s.P4Z,       s.P5X,      s.P5Y,     s.P5Z,    s.CenX,
                             s.CenY, s.CenZ, s.Mu,    s.Shade,     s.CellR,    s.CellG,   s.CellB,  s.SpotDist,
                             s.RotX, s.RotY, s.RotZ,  s.RotU,      s.RotV,     s.CurPhi,  s.CurTheta, s.CurTemp,
                             s.CurLimb, s.CurRadius, s.StarLat, s.StarLon, s.CellI, s.CellJ, s.SurfRadius};
    for (const auto& point : s.CellPoints) r.insert(r.end(), {double(point[0]), double(point[1])});
    r.push_back(s.CellPolyCounts[0]);
    r.push_back(s.CellColor), r.push_back(s.StarView.FillColor), r.push_back(s.StarView.ForeColor);
    const auto box = s.StarView.drawnBox();
    r.insert(r.end(), {double(box.x0), double(box.y0), double(box.x1), double(box.y1)});
    return r;
}

struct MeshCase {
    const char* name;
    bool tidal, contact, simAreas, grid, gran, spot;
    double iotaDeg, etaDeg, latLines;
    int star;
    double limb = 0.5, spotPhi = 0.3;
    double farRight = 0;  // pixels the star is moved right, beyond the 32-bit range
};

// Spheres and tidal shapes, whole stars and contact halves, both
// hemispheres seen, a spotted and granulated star in "Grid" mode, shades
// below 0 (drawn as their absolute value, floored); and the
// cells the shader must draw itself because they keep a value the cell
// before left: horizontal vertices beyond the 32-bit range, a shade that
// is not finite (limb darkening without bound), a spot at a latitude that is
// not a number.
const MeshCase Cases[] = {
    {"sphere", false, false, true, false, false, false, 80, 35, 10, 1},
    {"sphere, south up, equal cells", false, false, false, false, false, false, 110, 200, 10, 2},
    {"sphere, pole on, 3 lines", false, false, true, false, false, false, 5, 90, 3, 1},
    {"sphere, spot, granulation, grid", false, false, true, true, true, true, 70, 300, 8, 1},
    {"tidal, warm", true, false, true, false, false, false, 80, 120, 10, 2},
    {"tidal contact half, star 2, spot", true, true, true, false, false, true, 75, 15, 9, 2},
    {"contact half sphere, star 1", false, true, false, false, true, false, 95, 250, 7, 1},
    {"limb darkening beyond 1 (shades below 0 at the limb)", false, false, true, false, false, false, 60, 10, 8, 2,
     1.8},
    {"vertices out of range", false, false, true, false, false, false, 80, 35, 6, 1, 0.5, 0.3, 3e9},
    {"shade not finite", false, false, true, false, false, false, 80, 35, 6, 1,
     std::numeric_limits<double>::infinity()},
    {"spot distance not finite", false, false, true, false, false, true, 80, 35, 6, 1, 0.5, std::nan("")},
};

void prepare(SimState& s, const MeshCase& c) {
    s.StarView.resize(200, 120);
    s.StarView.FillColor = Black;
    s.ZoomScale = 40;
    s.QratioText = "0.47";
    s.Q = s.QCenter = 0.47;
    s.R1Pole = 0.422, s.R2Pole = 0.298;
    s.Temp1 = 5250, s.Temp2 = 4100, s.TempMax = 5250;
    s.Limb1 = c.limb, s.Limb2 = 0.6;
    s.LatLines = s.LatLines2 = c.latLines;
    s.Iota = c.iotaDeg * Pi / 180, s.Gamma = 0.1;
    s.chkSpherical = c.tidal;
    s.TwoStarsCheck = s.chkStefan = s.chkPaint = true;
    s.chkSimAreas = c.simAreas, s.chkGrid = c.grid, s.chkGran = c.gran, s.chkSpot1 = c.spot;
    s.chkNeck = s.chkDots = s.chkPhotometry = false;
    s.SpotStar = c.star, s.SpotPhi = c.spotPhi, s.SpotTheta = 0.4, s.SpotRadius = 0.5, s.SpotTemp = 3900;
    if (c.gran) {
        resetRandomForTesting();
        FillGranTable(s);
    }
    RochePot(s);
    CreateRadiusCaches(s);
    // A frame at another phase first, so that the record holds what a frame
    // leaves (and a tidal mesh finds its radii cached).
    s.Eta = (c.etaDeg + 170) * Pi / 180;
    DrawStar(s);
    s.Eta = c.etaDeg * Pi / 180;
    s.StarView.Clear();
    PlaceStarCentre(s, c.star);
    // Moved along the tilted horizontal, so that only the horizontal
    // coordinates leave the 32-bit range.
    s.ShiftY += c.farRight * std::cos(s.Gamma), s.ShiftZ += c.farRight * std::sin(s.Gamma);
}

TEST(StarMesh, PaintsAndLeavesTheRecordOfTheCellByCellLoop) {
    for (const MeshCase& c : Cases) {
        SimState expected, s;
        prepare(expected, c);
        prepare(s, c);
        referenceStar(expected, c.star, c.contact);
        if (c.contact)
            MakeStarContact(s, c.star);
        else
            MakeStar(s, c.star);
        EXPECT_EQ(pixelsOf(s.StarView), pixelsOf(expected.StarView)) << c.name;
        EXPECT_EQ(recordOf(s), recordOf(expected)) << c.name;
        EXPECT_FALSE(s.StarView.drawnBox().empty()) << c.name;
    }
}

}  // namespace
}  // namespace orv
