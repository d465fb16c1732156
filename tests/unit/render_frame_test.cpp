// Whole frames: the stars placed about the centre of mass and drawn far
// surface first.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sim_state.h"
#include "render/frame.h"

namespace orv {
namespace {

constexpr double Deg = Pi / 180;
constexpr Color At5000K = Rgb(255, 228, 205);  // the colour fit at 5000 K, cut to whole values
constexpr Color At3000K = Rgb(255, 177, 106);  // ... and at 3000 K

// Two spheres ("Tidal Effects" clear) without limb darkening on an 800 x 600
// view at 100 pixels per half separation, nothing measured.
void prepareFrame(SimState& s) {
    s.StarView.resize(800, 600);
    s.StarView.FillStyle = 0;
    s.StarView.DrawWidth = 1;
    s.StarView.FillColor = Black;
    s.ZoomScale = 100;
    s.LatLines = s.LatLines2 = 10;
    s.NeckSteps = 40;
    CreateRadiusCaches(s);
    s.chkSpherical = false;
    s.TwoStarsCheck = true;
    s.chkNeck = false;
    s.chkPhotometry = false;
    s.chkSimAreas = true;
    s.chkPaint = true, s.chkGrid = false, s.chkDots = false;
    s.chkGran = false;
    s.chkSpot1 = false;
    s.Limb1 = s.Limb2 = 0;
    s.Temp1 = s.Temp2 = s.TempMax = 5000;
    s.chkStefan = true;
    s.Gamma = 0;
    s.Iota = 90 * Deg;
    s.Eta = 0;
    s.QCenter = 1;
}

// Lit pixels of the view within a box, with their centroid.
struct Blob {
    int count = 0;
    double x = 0, y = 0;
};

Blob litPixels(const SimState& s, int x0, int y0, int x1, int y1) {
    Blob b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (s.StarView.pixel(x, y) != Black) ++b.count, b.x += x, b.y += y;
    if (b.count > 0) b.x /= b.count, b.y /= b.count;
    return b;
}

// Two equal spheres of 0.2 separations (40 pixels) about the centre of mass
// with q = 1, each ZoomScale pixels from the middle: each disc must cover
// pi 40^2 = 5027 pixels within a few percent, centred where star 2's centre
// is (ZoomScale)(cos Eta, sin Eta cos Iota) from the middle and star 1 opposite.
TEST(RenderFrame, TwoEqualSpheresGiveTwoDiscsAboutTheCentreOfMass) {
    struct Case {
        double etaDeg, iotaDeg;
        double star1X, star1Y, star2X, star2Y;
    } cases[] = {
        {0, 90, 300, 300, 500, 300},
        {90, 60, 400, 250, 400, 350},  // star 2 in front and, below 90 degrees, lower on the view
    };
    for (const Case& c : cases) {
        SimState s;
        prepareFrame(s);
        s.R1Pole = s.R2Pole = 0.2;
        s.Eta = c.etaDeg * Deg, s.Iota = c.iotaDeg * Deg;
        DrawStar(s);
        const double area = Pi * 40 * 40;
        const double centres[2][2] = {{c.star1X, c.star1Y}, {c.star2X, c.star2Y}};
        for (const auto& centre : centres) {
            const int x = static_cast<int>(centre[0]), y = static_cast<int>(centre[1]);
            const Blob b = litPixels(s, x - 48, y - 48, x + 49, y + 49);
            EXPECT_NEAR(b.count, area, 0.03 * area) << "Eta " << c.etaDeg << " at " << x << "," << y;
            EXPECT_NEAR(b.x, centre[0], 0.5) << "Eta " << c.etaDeg;
            EXPECT_NEAR(b.y, centre[1], 0.5) << "Eta " << c.etaDeg;
            EXPECT_EQ(s.StarView.pixel(x, y), At5000K);
        }
        EXPECT_EQ(litPixels(s, 0, 0, 800, 600).count, litPixels(s, 252, 202, 549, 399).count)
            << "nothing outside the two discs";
    }
}

// Overlapping spheres show which surface was drawn last: star 1 at 5000 K,
// star 2 at 3000 K.
TEST(RenderFrame, FarStarIsDrawnFirst) {
    struct Case {
        double etaDeg;
        double r1, r2;
        Color middle;  // the view's middle, inside both discs
        const char* what;
    } cases[] = {
        {0, 0.6, 0.6, At5000K, "at phase 0 star 2 is drawn first and star 1 over it"},
        {180, 0.6, 0.6, At3000K, "at 180 degrees star 1 is drawn first"},
        {90, 0.3, 0.15, At3000K, "at 90 degrees star 2 lies in front of the middle of star 1"},
    };
    for (const Case& c : cases) {
        SimState s;
        prepareFrame(s);
        s.chkStefan = false;
        s.Temp2 = 3000;
        s.R1Pole = c.r1, s.R2Pole = c.r2;
        s.Eta = c.etaDeg * Deg;
        DrawStar(s);
        EXPECT_EQ(s.StarView.pixel(400, 300), c.middle) << c.what;
        if (c.etaDeg == 90) {
            EXPECT_EQ(s.StarView.pixel(400, 300 + 45), At5000K) << "star 1 around star 2";
        }
    }
}

// Each star is darkened towards its limb with its own coefficient. Two equal
// spheres side by side (star 1 centred at x = 300, star 2 at x = 500, radius
// 40 pixels): 36 pixels from a centre the cells face the observer at about
// Mu = sqrt(1 - 0.9^2) = 0.44, so full darkening (1) leaves under 0.6 of the
// colour there, none (0) all of it; the middle of each disc stays near full.
TEST(RenderFrame, EachStarHasItsOwnLimbDarkening) {
    for (const bool star2Darkened : {true, false}) {
        SimState s;
        prepareFrame(s);
        s.R1Pole = s.R2Pole = 0.2;
        s.Limb1 = star2Darkened ? 0 : 1;
        s.Limb2 = star2Darkened ? 1 : 0;
        DrawStar(s);
        const int limb1 = RedOf(s.StarView.pixel(300 - 36, 300));
        const int limb2 = RedOf(s.StarView.pixel(500 + 36, 300));
        const int darkened = star2Darkened ? limb2 : limb1, clear = star2Darkened ? limb1 : limb2;
        EXPECT_EQ(clear, RedOf(At5000K)) << "star 2 darkened " << star2Darkened;
        EXPECT_GT(darkened, 0) << "star 2 darkened " << star2Darkened;
        EXPECT_LT(darkened, 0.6 * RedOf(At5000K)) << "star 2 darkened " << star2Darkened;
        EXPECT_GT(RedOf(s.StarView.pixel(star2Darkened ? 500 : 300, 300)), 0.9 * RedOf(At5000K));
    }
}

// After the frame ShiftY, ShiftZ hold the centre of the surface drawn last,
// the near star, also in a contact system. With q = 0.5 star 1 sits 2/3 of
// ZoomScale from the middle and star 2 4/3 of it, on the left for the near
// star at both phases.
TEST(RenderFrame, NearStarIsDrawnLastAlsoWithTheNeck) {
    for (bool neck : {false, true}) {
        for (double etaDeg : {0.0, 180.0}) {
            SimState s;
            prepareFrame(s);
            s.R1Pole = s.R2Pole = 0.3;
            s.QCenter = 0.5;
            s.XL1 = 0.5;
            s.chkNeck = neck;
            s.Eta = etaDeg * Deg;
            DrawStar(s);
            const double nearY = etaDeg == 0 ? -200.0 / 3 : -400.0 / 3;
            EXPECT_NEAR(s.ShiftY, nearY, 1e-9) << "neck " << neck << " Eta " << etaDeg;
        }
    }
}

// "Star 2 Active" clear: star 1 alone, in the middle of the view, whatever
// "Contact Neck" says.
TEST(RenderFrame, SingleStarIsDrawnAloneInTheMiddle) {
    SimState s;
    prepareFrame(s);
    s.TwoStarsCheck = false;
    s.chkNeck = true;
    s.R1Pole = 0.3, s.R2Pole = 0.3;
    s.Eta = 30 * Deg;
    DrawStar(s);
    const Blob all = litPixels(s, 0, 0, 800, 600);
    EXPECT_NEAR(all.count, Pi * 60 * 60, 0.03 * Pi * 60 * 60);
    EXPECT_NEAR(all.x, 400, 0.5);
    EXPECT_NEAR(all.y, 300, 0.5);
}

// A mass ratio typed as -1 or less has no centre of mass between the stars;
// the stars are placed as for a typed 0: star 1 in the middle, star 2 a full
// separation (2 ZoomScale pixels) away.
TEST(RenderFrame, MassRatioOfMinusOneOrLessPlacesTheStarsAsForZero) {
    for (double q : {0.0, -1.0, -2.5}) {
        SimState s;
        prepareFrame(s);
        s.QCenter = q;
        s.R1Pole = s.R2Pole = 0.2;
        PlaceStarCentre(s, 1);
        EXPECT_EQ(s.ShiftY, 0) << q;
        EXPECT_EQ(s.ShiftZ, 0) << q;
        PlaceStarCentre(s, 2);
        EXPECT_NEAR(s.ShiftY, 200, 1e-9) << q;
        EXPECT_NEAR(s.ShiftZ, 0, 1e-9) << q;
        DrawStar(s);
        const Blob star1 = litPixels(s, 300, 200, 500, 400), star2 = litPixels(s, 500, 200, 700, 400);
        EXPECT_NEAR(star1.x, 400, 0.5) << q;
        EXPECT_NEAR(star2.x, 600, 0.5) << q;
        EXPECT_NEAR(star2.count, Pi * 40 * 40, 0.03 * Pi * 40 * 40) << q;
    }
}

// The finished frame is measured only while "Photometry" is set.
TEST(RenderFrame, FrameIsMeasuredOnlyWithPhotometrySet) {
    for (bool photometry : {false, true}) {
        SimState s;
        prepareFrame(s);
        s.PlotView.resize(300, 260);
        s.R1Pole = s.R2Pole = 0.2;
        s.chkMag = false;
        s.chkPhotometry = photometry;
        s.FrameLight = -1;
        DrawStar(s);
        if (photometry)
            EXPECT_GT(s.FrameLight, 0);
        else
            EXPECT_EQ(s.FrameLight, -1);
    }
}

}  // namespace
}  // namespace orv
