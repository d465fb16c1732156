// Cells worked out ahead of the painting on helper threads: a cell's look
// must be what the cell shader paints, and a frame drawn on any number of
// threads must leave the pixels and the shared record of the plain loop.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/random.h"
#include "core/sim_state.h"
#include "render/cell_look.h"
#include "render/cell_shading.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"
#include "tests/unit/surface_pixels.h"

namespace orv {
namespace {

void paintLook(PictureSurface& view, const CellLook& look) {
    if (look.kind != CellLook::Kind::Visible) return;
    view.FillColor = look.fill;
    view.ForeColor = look.edge;
    view.FillPolygon(look.points, 5);
}

struct ShadingCase {
    const char* name;
    bool neck, gran, spot, grid, stefan;
    int spotStar;
};

constexpr ShadingCase ShadingCases[] = {
    {"star, plain", false, false, false, false, true, 1},
    {"star, granulation, spot, grid", false, true, true, true, true, 1},
    {"star, spot on the other star, no Stefan-Boltzmann", false, false, true, false, false, 2},
    {"neck, blend", true, false, false, false, true, 1},
    {"neck, granulation, grid, spotted (star number 0)", true, true, true, true, true, 0},
};

// Random cells from sub-pixel to several pixels, some facing away, some
// reaching over the edge of the view, painted one over the other: the cell
// shader on one view, the looks on another.
TEST(CellsAhead, LookOfACellIsWhatTheCellShaderPaints) {
    for (const ShadingCase& c : ShadingCases) {
        SimState s;
        s.StarView.resize(40, 30);
        PictureSurface looks;
        looks.resize(40, 30);
        s.chkGran = c.gran, s.chkSpot1 = c.spot, s.chkGrid = c.grid, s.chkStefan = c.stefan;
        s.SpotStar = c.spotStar;
        s.SpotPhi = 0.2, s.SpotTheta = 0.5, s.SpotRadius = 0.6, s.SpotTemp = 4200;
        s.Temp1 = 6100, s.Temp2 = 5200, s.TempMax = 6100;
        if (c.gran) FillGranTable(s);
        std::mt19937 random(20261223);
        std::uniform_real_distribution<double> unit(0, 1);
        int visible = 0;
        for (int n = 0; n < 600; ++n) {
            const double size = n % 3 == 0 ? 6 * unit(random) : 1.2 * unit(random);
            const double cx = 44 * unit(random) - 2, cy = 34 * unit(random) - 2, depth = 50 * unit(random);
            double p[5][3];
            for (auto& point : p) {
                point[0] = depth + size * (unit(random) - 0.5);
                point[1] = cx + size * (unit(random) - 0.5);
                point[2] = cy + size * (unit(random) - 0.5);
            }
            s.P1X = p[0][0], s.P1Y = p[0][1], s.P1Z = p[0][2], s.P2X = p[1][0], s.P2Y = p[1][1], s.P2Z = p[1][2];
            s.P3X = p[2][0], s.P3Y = p[2][1], s.P3Z = p[2][2], s.P4X = p[3][0], s.P4Y = p[3][1], s.P4Z = p[3][2];
            s.P5X = p[4][0], s.P5Y = p[4][1], s.P5Z = p[4][2];
            CellCorners corners;
            for (int k = 0; k < 5; ++k)
                for (int d = 0; d < 3; ++d) corners.p[k][d] = p[k][d];
            const double WW = unit(random);
            const double T = n % 4 == 0 ? 5650 + 300 * unit(random) : (n % 4 == 1 ? s.Temp1 : s.Temp2);
            const int TB = c.neck ? 1 : n % 2, i = n % 37, j = n % 113;
            const double phi = 2 * unit(random) - 1, theta = 6 * unit(random) - 3;
            s.CurPhi = phi, s.CurTheta = theta;

            CellLook look;
            if (c.neck) {
                DrawNeckCell(s, 0, WW, T, 1, i, j);
                look = LookOfCell(s, corners, WW, T, 1, i, j, static_cast<int>(s.NeckStarNum), phi, theta, true);
            } else {
                const int star = 1 + n % 2;
                DrawCell(s, 0, WW, T, TB, i, j, star, phi, theta);
                look = LookOfCell(s, corners, WW, T, TB, i, j + 111 * TB, star, phi, theta, false);
            }
            ASSERT_NE(look.kind, CellLook::Kind::Irregular) << c.name << ", cell " << n;
            visible += look.kind == CellLook::Kind::Visible;
            paintLook(looks, look);
            ASSERT_EQ(pixelsOf(looks), pixelsOf(s.StarView)) << c.name << ", cell " << n;
        }
        EXPECT_GT(visible, 200) << c.name;
        EXPECT_LT(visible, 400) << c.name;
    }
}

TEST(CellsAhead, CellsWhoseLookDependsOnTheCellBeforeAreIrregular) {
    SimState s;
    CellCorners corners;
    const double square[5][3] = {{0, 10, 10}, {0, 10, 12}, {0, 12, 12}, {0, 12, 10}, {0, 11, 12}};
    for (int k = 0; k < 5; ++k)
        for (int d = 0; d < 3; ++d) corners.p[k][d] = square[k][d];
    corners.p[0][0] = -1;  // tilted towards the observer in the southern pass
    EXPECT_EQ(LookOfCell(s, corners, 0.5, 5000, 1, 0, 0, 1, 0, 0, false).kind, CellLook::Kind::Visible);
    EXPECT_EQ(LookOfCell(s, corners, 0.5, 5000, 0, 0, 0, 1, 0, 0, false).kind, CellLook::Kind::Hidden);

    CellCorners far = corners;
    far.p[4][1] = 3e9;  // a vertex outside the 32-bit range keeps the one before
    EXPECT_EQ(LookOfCell(s, far, 0.5, 5000, 1, 0, 0, 1, 0, 0, false).kind, CellLook::Kind::Irregular);
    // A shade that is not finite keeps the one before.
    EXPECT_EQ(LookOfCell(s, corners, std::numeric_limits<double>::infinity(), 5000, 1, 0, 0, 1, 0, 0, false).kind,
              CellLook::Kind::Irregular);
    // A spot distance that is not finite keeps the one before.
    s.chkSpot1 = true, s.SpotStar = 1;
    EXPECT_EQ(LookOfCell(s, corners, 0.5, 5000, 1, 0, 0, 1, std::nan(""), 0, false).kind, CellLook::Kind::Irregular);
}

// The corners of a parallelogram centred on (0, 50, 50) with half-diagonals
// a = (0, 0, 10) to corner 1 and b to corner 4 (corners c + a, c - b, c - a,
// c + b), as depth, horizontal, vertical of corners 1 to 4.
std::array<double, 12> parallelogram(const double (&b)[3]) {
    const double c[3] = {0, 50, 50}, a[3] = {0, 0, 10};
    std::array<double, 12> k{};
    for (int d = 0; d < 3; ++d) k[d] = c[d] + a[d], k[3 + d] = c[d] - b[d], k[6 + d] = c[d] - a[d], k[9 + d] = c[d] + b[d];
    return k;
}

template <class V>
CellNormal<V> normalOf(const std::array<V, 12>& k) {
    return NormalOfCell(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11]);
}

// The facing test, mu = (a x b)_depth / |a x b| with a x b = (ay bz - az by,
// az bx - ax bz, ax by - ay bx) worked out by hand per case; two cells at once
// must give each lane the one-cell result.
TEST(CellFacing, ViewingCosineAndItsHemisphereSign) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double b[3];  // depth, horizontal, vertical
        int TB;
        bool valid;       // neither without area nor undefined
        double signedMu;  // when valid
    };
    const Case cases[] = {
        {"b = (8, -6, 0): a x b = (60, 80, 0), mu 0.6", {8, -6, 0}, 1, true, 0.6},
        {"the same cell in the northern pass", {8, -6, 0}, 0, true, -0.6},
        {"b = (-6, 8, 0): a x b = (-80, -60, 0), facing away", {-6, 8, 0}, 1, true, -0.8},
        {"edge-on, b = (10, 0, 0): a x b = (0, 100, 0)", {10, 0, 0}, 1, true, 0},
        {"no area, b parallel to a", {0, 0, 5}, 1, false, 0},
        {"a corner not a number", {nan, 0, 0}, 1, false, 0},
    };
    for (const Case& c : cases) {
        const CellNormal<double> n = normalOf(parallelogram(c.b));
        double area2 = 0;
        const double mu = ViewingCosine(n, area2);
        double signedMu = 7;
        EXPECT_EQ(SignedViewingCosine(area2, mu, c.TB, signedMu), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(signedMu, 7) << c.name;  // left as it was
            continue;
        }
        EXPECT_DOUBLE_EQ(signedMu, c.signedMu) << c.name;
        EXPECT_DOUBLE_EQ(n.cenY, 50) << c.name;
        // The sign of nx alone tells whether the cell can face the observer.
        EXPECT_EQ(MayFaceObserver(n.nx, c.TB), c.signedMu > 0) << c.name;
    }
    // The first and the third case side by side in the lanes.
    const std::array<double, 12> first = parallelogram(cases[0].b), third = parallelogram(cases[2].b);
    std::array<Double2, 12> both{};
    for (int k = 0; k < 12; ++k) both[k] = Double2{first[k], third[k]};
    Double2 areas;
    const Double2 mus = ViewingCosine(normalOf(both), areas);
    double area2 = 0;
    EXPECT_EQ(mus[0], ViewingCosine(normalOf(first), area2));
    EXPECT_EQ(areas[0], area2);
    EXPECT_EQ(mus[1], ViewingCosine(normalOf(third), area2));
    EXPECT_EQ(areas[1], area2);
}

// A contact pair at 30 latitude lines (fine enough for the threads) on a view
// where its cells are a pixel or two, or (zoomed in) where the stars reach
// past the view's edges.
void prepare(SimState& s, bool decorated, double zoom = 55) {
    s.StarView.resize(320, 200);
    s.StarView.FillColor = Black;
    s.ZoomScale = zoom;
    s.QratioText = "0.45";
    s.Q = s.QCenter = ParsedQratio(s);
    s.R1Pole = 0.44, s.R2Pole = 0.32;
    s.Temp1 = 6000, s.Temp2 = 5300, s.TempMax = 6000;
    s.Limb1 = 0.6, s.Limb2 = 0.4;
    s.LatLines = s.LatLines2 = 30;
    s.NeckSteps = 120;
    s.Iota = 1.3, s.Eta = 0.4, s.Gamma = decorated ? 0.2 : 0;
    s.chkSpherical = s.TwoStarsCheck = s.chkNeck = s.chkSimAreas = s.chkStefan = s.chkPaint = true;
    s.chkDots = s.chkPhotometry = false;
    s.chkGran = s.chkGrid = s.chkSpot1 = decorated;
    s.SpotStar = 2, s.SpotPhi = 0.1, s.SpotTheta = 0.3, s.SpotRadius = 0.5, s.SpotTemp = 4000;
    if (decorated) {
        resetRandomForTesting();  // the same pattern for every record
        FillGranTable(s);
    }
    RochePot(s);
    CreateRadiusCaches(s);
}

// The far star, the neck and the near star, as a frame draws them.
void drawContactFrame(SimState& s, int threads) {
    s.StarView.Clear();
    const int far = std::cos(s.Eta + HalfPi) > 0 ? 2 : 1;
    PlaceStarCentre(s, far);
    MakeStarContact(s, far, threads);
    MakeNeck(s, threads);
    PlaceStarCentre(s, 3 - far);
    MakeStarContact(s, 3 - far, threads);
}

// Everything the drawing leaves in the record for what follows it.
std::vector<double> recordOf(const SimState& s) {
    std::vector<double> r = {s.P1X,   s.P1Y,    s.P1Z,    s.P2X,     s.P2Y,     s.P2Z,    s.P3X,      s.P3Y,
                             s.P3Z,   s.P4X,    s.P4Y,    s.P4Z,     s.P5X,     s.P5Y,    s.P5Z,      s.CenX,
                             s.CenY,  s.CenZ,   s.Mu,     s.Shade,   s.CellR,   s.CellG,  s.CellB,    s.SpotDist,
                             s.RotX,  s.RotY,   s.RotZ,   s.RotU,    s.RotV,    s.CurPhi, s.CurTheta, s.CurTemp,
                             s.CurLimb, s.CurRadius, s.StarLat, s.StarLon, s.CellI, s.CellJ, s.NeckRho, s.NeckZ,
                             s.SurfRadius, s.MaxIter, s.IterCount, s.PrevRadius};
    for (const auto& point : s.CellPoints) r.insert(r.end(), {double(point[0]), double(point[1])});
    r.push_back(s.CellColor), r.push_back(s.StarView.FillColor), r.push_back(s.StarView.ForeColor);
    return r;
}

// A first frame (the neck's last radii are solved by the drawing itself, so
// the threads hand over to it part way) and a warm frame after it, against
// the same frames drawn cell by cell through the shader (0 threads). The
// stars drawn as spheres (tidal shape off) take their own walk on one thread
// and their own branch of the bands drawn ahead on several.
TEST(CellsAhead, EveryThreadCountLeavesThePixelsAndRecordOfThePlainLoop) {
    struct Case {
        bool decorated;
        double zoom;
        bool spheres = false;
    };
    for (const Case c : {Case{false, 55}, Case{true, 55}, Case{false, 170}, Case{false, 55, true}}) {
        const bool decorated = c.decorated;
        const auto setUp = [&](SimState& s) {
            prepare(s, decorated, c.zoom);
            if (c.spheres) s.chkSpherical = false;
        };
        SimState reference;
        setUp(reference);
        drawContactFrame(reference, 0);  // every cell through the cell shader
        const std::vector<std::uint32_t> firstPixels = pixelsOf(reference.StarView);
        const std::vector<double> firstRecord = recordOf(reference);
        reference.Eta = 2.9;
        drawContactFrame(reference, 0);
        for (int threads : {1, 2, 3, 8}) {
            SimState s;
            setUp(s);
            drawContactFrame(s, threads);
            EXPECT_EQ(pixelsOf(s.StarView), firstPixels) << threads << " threads, decorated " << decorated << ", zoom " << c.zoom << ", spheres " << c.spheres;
            EXPECT_EQ(recordOf(s), firstRecord) << threads << " threads, decorated " << decorated << ", zoom " << c.zoom << ", spheres " << c.spheres;
            s.Eta = 2.9;
            drawContactFrame(s, threads);
            EXPECT_EQ(pixelsOf(s.StarView), pixelsOf(reference.StarView)) << threads << " threads, spheres " << c.spheres;
            EXPECT_EQ(recordOf(s), recordOf(reference)) << threads << " threads, decorated " << decorated << ", zoom " << c.zoom << ", spheres " << c.spheres;
            const auto box = s.StarView.drawnBox(), expectedBox = reference.StarView.drawnBox();
            EXPECT_EQ(std::vector<int>({box.x0, box.y0, box.x1, box.y1}),
                      std::vector<int>({expectedBox.x0, expectedBox.y0, expectedBox.x1, expectedBox.y1}));
        }
    }
}

}  // namespace
}  // namespace orv
