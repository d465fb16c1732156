// A warm frame of a tidal pair (every radius cached) projects its cells in
// one go and leaves out the work that changes nothing drawn; the first frame
// of the same phase solves every radius through CT, point by point. Both
// must draw the same pixels and leave the shared record's projection and
// shading values the same, whichever way the last cell of the last band
// faces.
#include <gtest/gtest.h>

#include <vector>

#include "core/sim_state.h"
#include "render/frame.h"
#include "roche/roche_potential.h"

namespace orv {
namespace {

// The values a frame leaves in the record from its last cell, as doubles
// (the colour and the polygon's whole pixels are exact in a double).
std::vector<double> projectionOf(const SimState& s) {
    std::vector<double> v = {s.P1X, s.P1Y, s.P1Z, s.P2X, s.P2Y, s.P2Z, s.P3X, s.P3Y, s.P3Z, s.P4X,
                             s.P4Y, s.P4Z, s.P5X, s.P5Y, s.P5Z, s.RotX, s.RotY, s.RotZ, s.RotU, s.RotV,
                             s.CurPhi, s.CurTheta, s.CurRadius, s.SurfRadius, s.Mu, s.CenX, s.CenY, s.CenZ,
                             s.Shade, s.CellR, s.CellG, s.CellB, static_cast<double>(s.CellColor),
                             s.CellI, s.CellJ, s.StarLon};
    for (const auto& point : s.CellPoints) v.insert(v.end(), {double(point[0]), double(point[1])});
    return v;
}

void prepare(SimState& s, double iotaDeg, double latLines) {
    s.StarView.resize(200, 120);
    s.StarView.FillColor = Black;
    s.ZoomScale = 40;
    s.QratioText = "0.47";
    s.Q = s.QCenter = 0.47;
    s.R1Pole = 0.422, s.R2Pole = 0.298;
    s.Temp1 = 5250, s.Temp2 = 4100, s.TempMax = 5250;
    s.Limb1 = 0.5, s.Limb2 = 0.6;
    s.LatLines = s.LatLines2 = latLines;
    s.Iota = iotaDeg * Pi / 180, s.Gamma = 0;
    s.chkSpherical = s.TwoStarsCheck = s.chkSimAreas = s.chkStefan = s.chkPaint = true;
    s.chkNeck = s.chkGrid = s.chkDots = s.chkGran = s.chkSpot1 = s.chkPhotometry = false;
    RochePot(s);
    CreateRadiusCaches(s);
}

TEST(WarmFrame, LeavesTheRecordAndPixelsOfTheFirstFrameOfItsPhase) {
    struct Case {
        double iotaDeg, latLines, etaDeg;
    } const cases[] = {{80, 10, 0}, {80, 10, 200}, {100, 10, 35}, {100, 7, 300}, {20, 6, 90}, {160, 6, 270}};
    int lastCellFacingAway = 0, lastCellDrawn = 0;
    for (const Case& c : cases) {
        SimState s;
        prepare(s, c.iotaDeg, c.latLines);
        s.Eta = c.etaDeg * Pi / 180;
        DrawStar(s);  // solves every radius
        const std::vector<double> first = projectionOf(s);
        std::vector<std::uint8_t> firstPixels, warmPixels;
        ASSERT_TRUE(s.StarView.ReadPixels(firstPixels));
        (s.Mu > 0 ? lastCellDrawn : lastCellFacingAway) += 1;

        DrawStar(s);  // the same phase with every radius cached
        const std::vector<double> warm = projectionOf(s);
        ASSERT_TRUE(s.StarView.ReadPixels(warmPixels));
        EXPECT_EQ(first, warm) << "iota " << c.iotaDeg << ", eta " << c.etaDeg;
        EXPECT_EQ(firstPixels, warmPixels) << "iota " << c.iotaDeg << ", eta " << c.etaDeg;
    }
    // The cases cover a last cell that is drawn and one that is not.
    EXPECT_GT(lastCellFacingAway, 0);
    EXPECT_GT(lastCellDrawn, 0);
}

}  // namespace
}  // namespace orv
