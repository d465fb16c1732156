// Temperature colours, the star spot and the shading and painting of one cell.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "core/sim_state.h"
#include "render/cell_shading.h"
#include "render/star_color.h"

namespace orv {
namespace {

struct Vec {
    double depth, h, v;
};

// A parallelogram cell centred on c with half-diagonals a (to corner 1) and b
// (to corner 4): corners c + a, c - b, c - a, c + b, point 5 = corner 4. Its
// viewing cosine is the depth component of a x b over |a x b|.
void setCell(SimState& s, Vec c, Vec a, Vec b) {
    s.P1X = c.depth + a.depth, s.P1Y = c.h + a.h, s.P1Z = c.v + a.v;
    s.P2X = c.depth - b.depth, s.P2Y = c.h - b.h, s.P2Z = c.v - b.v;
    s.P3X = c.depth - a.depth, s.P3Y = c.h - a.h, s.P3Z = c.v - a.v;
    s.P4X = c.depth + b.depth, s.P4Y = c.h + b.h, s.P4Z = c.v + b.v;
    s.P5X = s.P4X, s.P5Y = s.P4Y, s.P5Z = s.P4Z;
}

// A cell at the middle of a 100 x 100 view whose normal makes the angle
// acos(mu) with the line of sight (a along the vertical, b in the
// depth-horizontal plane: a x b = 100 (mu, sqrt(1 - mu^2), 0)).
void setCellWithMu(SimState& s, double mu) {
    const double side = std::sqrt(1 - mu * mu);
    setCell(s, {0, 50, 50}, {0, 0, 10}, {10 * side, -10 * mu, 0});
}

void prepareView(SimState& s) {
    s.StarView.resize(100, 100);
    s.StarView.FillColor = Black;
    s.chkStefan = false;
    s.chkGran = false;
    s.chkSpot1 = false;
}

// The colour fit at T kelvin before any Stefan-Boltzmann factor.
struct ColourRow {
    double T, R, G, B;
};
// Sample values of the fit (worked out by hand from the three formulas).
constexpr ColourRow ColourTable[] = {
    {3000, 255, 177.36, 106.08},   {5000, 255, 228.46, 205.27},  {5800, 255, 243.31, 234.09},
    {6500, 255, 254.71, 255},      {8200, 223.55, 231.40, 255},  {10000, 204.10, 219.20, 255},
    {20000, 167.83, 196.45, 255},  {50000, 153.02, 187.15, 255},
};

TEST(RenderColour, FitMatchesTheSampleTableToTwoDecimals) {
    SimState s;
    s.chkStefan = false;
    for (const ColourRow& row : ColourTable) {
        double r = -1, g = -1, b = -1;
        StarColorTemp(s, row.T, r, g, b);
        EXPECT_NEAR(r, row.R, 0.005) << "T = " << row.T;
        EXPECT_NEAR(g, row.G, 0.005) << "T = " << row.T;
        EXPECT_NEAR(b, row.B, 0.005) << "T = " << row.T;
    }
}

TEST(RenderColour, GreenStepsDownAcross6500K) {
    SimState s;
    s.chkStefan = false;
    double r, gAt, gAbove, b;
    StarColorTemp(s, 6500, r, gAt, b);
    StarColorTemp(s, 6500.001, r, gAbove, b);
    EXPECT_NEAR(gAt, 254.71, 0.005);  // logarithmic branch at 6500 K itself
    // Power-law branch: 3.52e7 / 6500^1.5 + 184 = 251.17.
    EXPECT_NEAR(gAbove, 251.17, 0.005);
    EXPECT_NEAR(gAt - gAbove, 3.54, 0.01);
}

TEST(RenderColour, StefanBoltzmannScalesByTheFourthPowerOfTheTemperatureRatio) {
    SimState s;
    s.chkStefan = true;
    s.TempMax = 10000;
    double r, g, b;
    StarColorTemp(s, 10000, r, g, b);  // the hottest body keeps the table colour
    EXPECT_NEAR(r, 204.10, 0.005);
    EXPECT_NEAR(g, 219.20, 0.005);
    StarColorTemp(s, 5000, r, g, b);  // half of TempMax: one sixteenth
    EXPECT_NEAR(r, 255.0 / 16, 1e-9);
    EXPECT_NEAR(g, 228.46 / 16, 0.005 / 16);
    EXPECT_NEAR(b, 205.27 / 16, 0.005 / 16);

    s.TempMax = 0;  // never set: the factor cannot be formed and the colour is left unscaled
    StarColorTemp(s, 5000, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_NEAR(g, 228.46, 0.005);
}

TEST(RenderColour, SpotColoursOnlyItsStarAndOnlyStrictlyInside) {
    SimState s;
    s.chkStefan = false;
    s.chkSpot1 = true;
    s.SpotTemp = 3000;
    s.SpotRadius = 0.25;
    struct Case {
        int spotStar, star;
        double spotPhi, spotTheta, phi, theta;
        bool spotted;
        const char* what;
    } cases[] = {
        {1, 1, 0, Pi, 0.1, Pi, true, "inside"},
        {1, 1, 0, Pi, 0.25, Pi, false, "exactly on the rim is outside"},
        {1, 1, 0, Pi, 0, Pi + 0.3, false, "outside in longitude"},
        {1, 1, 0, Pi, 0, Pi + TwoPi, true, "a full turn away is the same place"},
        {1, 1, 0, Pi + 220 * Pi / 180, 0.1, 40 * Pi / 180, true, "a longitude beyond a turn"},
        {1, 1, 0, Pi - 0.1, 0, -Pi + 0.05, true, "across the longitude seam"},
        // Near the pole cos Phi shrinks the longitude difference: 0.5 cos 1.2 = 0.18.
        {1, 1, 1.2, Pi, 1.2, Pi + 0.5, true, "far in longitude, close on the sphere"},
        // sqrt(0.24^2 + (0.2 cos 0.96)^2) = 0.266.
        {1, 1, 1.2, Pi, 0.96, Pi + 0.2, false, "both differences together reach outside"},
        {1, 2, 0, Pi, 0.1, Pi, false, "a spot on star 1 leaves star 2 alone"},
        {2, 2, 0, 0.5, 0.1, 0.5, true, "a spot on star 2"},
        {2, 1, 0, 0.5, 0.1, 0.5, false, "... leaves star 1 alone"},
        {1, 0, 0, Pi, 0.1, Pi, false, "the neck never carries the spot"},
    };
    for (const Case& c : cases) {
        s.SpotStar = c.spotStar;
        s.SpotPhi = c.spotPhi;
        s.SpotTheta = c.spotTheta;
        double r, g, b;
        StarColor(s, 5800, r, g, b, c.star, c.phi, c.theta);
        const double expectedGreen = c.spotted ? 177.36 : 243.31;
        EXPECT_NEAR(g, expectedGreen, 0.005) << c.what;
    }

    s.SpotStar = 1, s.SpotPhi = 0, s.SpotTheta = Pi;
    s.chkSpot1 = false;  // spot switched off: star 1 in its own colour everywhere
    double r, g, b;
    StarColor(s, 5800, r, g, b, 1, 0, Pi);
    EXPECT_NEAR(g, 243.31, 0.005);
}

TEST(RenderColour, SpotAtZeroKelvinOrBelowIsBlack) {
    SimState s;
    s.chkStefan = true;
    s.TempMax = 5800;
    s.chkSpot1 = true;
    s.SpotPhi = 0, s.SpotTheta = Pi, s.SpotRadius = 0.3;
    for (double spotTemp : {0.0, -200.0}) {
        s.SpotTemp = spotTemp;
        double r = 1, g = 1, b = 1;
        StarColor(s, 5800, r, g, b, 1, 0, Pi);
        EXPECT_EQ(r, 0) << spotTemp;
        EXPECT_EQ(g, 0) << spotTemp;
        EXPECT_EQ(b, 0) << spotTemp;
    }
}

// Shading example: Mu = 0.5, WW = 0.5, 5800 K: Shade = 1 - 0.5 (1 - 0.5) = 0.75,
// and 0.75 x (255, 243.31, 234.09) = (191.25, 182.48, 175.57) cut to whole values.
TEST(RenderCell, LimbDarkenedCellIsPaintedInItsShadedColour) {
    SimState s;
    prepareView(s);
    setCellWithMu(s, 0.5);
    DrawCell(s, 0.3, 0.5, 5800, 1, 0, 0, 1, 0, 0);
    EXPECT_NEAR(s.Mu, 0.5, 1e-12);
    EXPECT_NEAR(s.Shade, 0.75, 1e-12);
    EXPECT_EQ(s.StarView.pixel(50, 50), Rgb(191, 182, 175));
    EXPECT_EQ(s.StarView.pixel(50, 40), Rgb(191, 182, 175));  // outline in the same colour
    EXPECT_EQ(s.CellColor, Rgb(255, 255, 255));

    // The same corners in the northern pass's order face away.
    SimState n;
    prepareView(n);
    setCellWithMu(n, 0.5);
    DrawCell(n, 0.3, 0.5, 5800, 0, 0, 0, 1, 0, 0);
    EXPECT_NEAR(n.Mu, -0.5, 1e-12);
    EXPECT_EQ(n.StarView.pixel(50, 50), Black);
    EXPECT_EQ(n.StarView.pixel(50, 40), Black);
}

TEST(RenderCell, EdgeOnAndDegenerateCellsAreNotDrawn) {
    SimState s;
    prepareView(s);
    setCellWithMu(s, 0);  // the normal lies across the line of sight
    DrawCell(s, 0.3, 0, 5800, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(s.Mu, 0);
    EXPECT_EQ(s.StarView.pixel(50, 50), Black);
    EXPECT_EQ(s.StarView.pixel(50, 40), Black);

    setCell(s, {0, 50, 50}, {0, 0, 0}, {0, 0, 0});  // all corners in one point
    DrawCell(s, 0.3, 0, 5800, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(s.StarView.pixel(50, 50), Black);
    setCell(s, {0, 50, 50}, {0, 0, 10}, {0, 0, -5});  // corners on one line
    DrawCell(s, 0.3, 0, 5800, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(s.StarView.pixel(50, 50), Black);
}

TEST(RenderCell, LimbDarkeningLimits) {
    struct Case {
        double mu, WW;
        Color expected;
    } cases[] = {
        {0.1, 0, Rgb(255, 243, 234)},   // no darkening: the full colour anywhere on the disc
        {0.001, 1, Rgb(0, 0, 0)},       // full darkening: black at the limb
        {1, 1, Rgb(255, 243, 234)},     // ... and full colour at the centre of the disc
        {0.25, 1, Rgb(63, 60, 58)},     // 0.25 x (255, 243.31, 234.09)
    };
    for (const Case& c : cases) {
        SimState s;
        prepareView(s);
        setCellWithMu(s, c.mu);
        DrawCell(s, 0.3, c.WW, 5800, 1, 0, 0, 1, 0, 0);
        EXPECT_EQ(s.StarView.pixel(50, 50), c.expected) << "Mu " << c.mu << " WW " << c.WW;
        EXPECT_EQ(s.CellR, RedOf(c.expected));
    }
}

TEST(RenderCell, PolygonVerticesRoundHalvesToEven) {
    SimState s;
    prepareView(s);
    setCell(s, {0, 50.5, 49.5}, {0, 0, 10}, {0, -11, 0});
    DrawCell(s, 0.3, 0, 5800, 1, 0, 0, 1, 0, 0);
    const int expected[5][2] = {{50, 60}, {62, 50}, {50, 40}, {40, 50}, {40, 50}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.CellPoints[k][0], expected[k][0]) << "point " << k + 1;
        EXPECT_EQ(s.CellPoints[k][1], expected[k][1]) << "point " << k + 1;
    }
    EXPECT_EQ(s.CellPolyCounts[0], 5);
}

TEST(RenderCell, GranulationFactorRepeatsEveryHundredCellsAndDiffersByHemisphere) {
    // A face-on cell, no limb darkening, 5800 K; only column 11 of row 3 is dark.
    SimState s;
    s.GranTable.fill(1);
    s.GranTable(3, 11) = 0;
    struct Case {
        int i, j, TB;
        double factor;
    } cases[] = {
        {3, 0, 1, 0.95},    // southern pass: column 0 + 111 -> 11
        {103, 100, 1, 0.95},  // indexes 100 further on share the factor
        {3, 11, 0, 0.95},   // northern pass: column 11
        {3, 11, 1, 1},      // southern pass: column 22
        {4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        prepareView(s);
        s.chkGran = true;
        if (c.TB == 1)
            setCell(s, {0, 50, 50}, {0, 0, 10}, {0, -10, 0});
        else
            setCell(s, {0, 50, 50}, {0, 0, 10}, {0, 10, 0});  // reversed turn for the northern pass
        DrawCell(s, 0.3, 0, 5800, c.TB, c.i, c.j, 1, 0, 0);
        EXPECT_NEAR(s.Shade, c.factor, 1e-12) << c.i << "," << c.j << " TB " << c.TB;
        const Color expected = c.factor < 1 ? Rgb(242, 231, 222) : Rgb(255, 243, 234);
        EXPECT_EQ(s.StarView.pixel(50, 50), expected) << c.i << "," << c.j << " TB " << c.TB;
    }
}

TEST(RenderCell, GranulationTableIsRefilledFromTheGeneratorFirstIndexFastest) {
    SimState s;
    resetRandomForTesting();
    float draws[GranSize + 2];
    for (float& d : draws) d = nextRandom();
    resetRandomForTesting();
    FillGranTable(s);
    EXPECT_EQ(s.GranTable(0, 0), draws[0]);
    EXPECT_EQ(s.GranTable(1, 0), draws[1]);
    EXPECT_EQ(s.GranTable(100, 0), draws[100]);
    EXPECT_EQ(s.GranTable(0, 1), draws[101]);
    EXPECT_EQ(s.GranTable(1, 1), draws[102]);
    FillGranTable(s);  // a second change of the box gives a new pattern
    EXPECT_NE(s.GranTable(0, 0), draws[0]);
    resetRandomForTesting();
}

TEST(RenderCell, DisplayModesChangeOnlyTheFillAndOutline) {
    const Color lit = Rgb(255, 243, 234);
    struct Case {
        bool paint, grid, dots;
        Color inside, outline, dot;
    } cases[] = {
        {true, false, false, lit, lit, lit},
        {false, true, false, Black, lit, Black},
        {false, false, true, Black, Black, White},
    };
    for (const Case& c : cases) {
        SimState s;
        prepareView(s);
        s.chkPaint = c.paint, s.chkGrid = c.grid, s.chkDots = c.dots;
        setCell(s, {0, 50, 50}, {0, 0, 20}, {0, -20, 0});
        DrawCell(s, 0.3, 0, 5800, 1, 0, 0, 1, 0, 0);
        EXPECT_EQ(s.StarView.pixel(50, 38), c.inside);   // inside, away from the dot
        EXPECT_EQ(s.StarView.pixel(50, 30), c.outline);  // the top corner
        EXPECT_EQ(s.StarView.pixel(51, 50), c.dot);  // the dot's rim, one pixel from the centre
        EXPECT_EQ(s.CellR, 255);  // the colour is worked out the same in every mode
    }
}

TEST(RenderCell, NeckCellInTheBlendIsDimmedTwiceAndNeverSpotted) {
    // Colour fit at 6000 K: 255, 100.04 ln 6000 - 623.6, 194.18 ln 6000 - 1448.6.
    const double lnT = std::log(6000.0);
    const double fit[3] = {255, 100.04 * lnT - 623.6, 194.18 * lnT - 1448.6};
    const double f = std::pow(6000.0 / 7000.0, 4);
    struct Case {
        double T;
        bool stefan;
        double factor;
        const char* what;
    } cases[] = {
        {6000, true, f * f, "blend temperature: StarColorTemp's factor and the neck's own"},
        {6000, false, 1, "no Stefan-Boltzmann: no factor at all"},
    };
    for (const Case& c : cases) {
        SimState s;
        prepareView(s);
        s.chkStefan = c.stefan;
        s.Temp1 = 5000, s.Temp2 = 7000, s.TempMax = 7000;
        s.chkSpot1 = true;  // a spot over everything: the neck still ignores it
        s.SpotTemp = 3000, s.SpotRadius = 100;
        setCell(s, {0, 50, 50}, {0, 0, 10}, {0, -10, 0});
        DrawNeckCell(s, 0.3, 0, c.T, 1, 0, 0);
        const Color expected = Rgb(static_cast<int>(fit[0] * c.factor), static_cast<int>(fit[1] * c.factor),
                                   static_cast<int>(fit[2] * c.factor));
        EXPECT_EQ(s.StarView.pixel(50, 50), expected) << c.what;
    }

    // At a star's own temperature the neck is drawn as that star.
    SimState s;
    prepareView(s);
    s.chkStefan = true;
    s.Temp1 = 5000, s.Temp2 = 10000, s.TempMax = 10000;
    setCell(s, {0, 50, 50}, {0, 0, 10}, {0, -10, 0});
    DrawNeckCell(s, 0.3, 0, 5000, 1, 0, 0);
    EXPECT_EQ(s.StarView.pixel(50, 50), Rgb(15, 14, 12));  // (255, 228.46, 205.27) / 16
}

}  // namespace
}  // namespace orv
