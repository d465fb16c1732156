// Radii of a fine mesh solved ahead of the drawing on several threads: the
// cache and the shared working values must end as the mesh's own one-by-one
// solves leave them, whatever the thread count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sim_state.h"
#include "render/meshes.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"

namespace orv {
namespace {

constexpr int Lines = 30;  // fine enough for the meshes to solve ahead

// A tidal pair in contact as a refresh leaves it, on a small view.
void prepare(SimState& s, const char* qratio) {
    s.StarView.resize(160, 120);
    s.StarView.FillColor = Black;
    s.ZoomScale = 30;
    s.QratioText = qratio;
    s.Q = s.QCenter = ParsedQratio(s);
    s.R1Pole = 0.45, s.R2Pole = 0.33;
    s.Temp1 = s.Temp2 = s.TempMax = 5800;
    s.Limb1 = s.Limb2 = 0.5;
    s.LatLines = s.LatLines2 = Lines;
    s.NeckSteps = 4 * Lines;
    s.Iota = 1.3, s.Eta = 0.4, s.Gamma = 0;
    s.chkSpherical = s.TwoStarsCheck = s.chkNeck = s.chkSimAreas = s.chkStefan = s.chkPaint = true;
    s.chkGrid = s.chkDots = s.chkGran = s.chkSpot1 = s.chkPhotometry = false;
    RochePot(s);
    CreateRadiusCaches(s);
}

std::vector<double> cacheOf(SimState& s) {
    std::vector<double> all;
    const auto& u = s.ShapeCache.upper();
    for (int i = 0; i <= u[0]; ++i)
        for (int j = 0; j <= u[1]; ++j)
            for (int k = 0; k <= u[2]; ++k)
                for (int n = 0; n <= u[3]; ++n) all.push_back(*s.ShapeCache.find(i, j, k, n));
    return all;
}

struct Working {
    double CurRadius, PoleR, QEff, ThetaShift, Lambda, Nu, OmegaRest, InvDist, PrevRadius, RelStep, IterCount;
    bool operator==(const Working&) const = default;
};

Working workingOf(const SimState& s) {
    return {s.CurRadius, s.PoleR, s.QEff,      s.ThetaShift, s.Lambda,   s.Nu,
            s.OmegaRest, s.InvDist, s.PrevRadius, s.RelStep, s.IterCount};
}

// Star 1's contact half solved one by one as its mesh draws: its first point
// (the polar band's first corner, at longitude -Pi/2) is solved here, which
// tells the mesh that this is not a first frame, and the mesh solves the rest.
void solveOneByOne(SimState& s) {
    double r = 0;
    StarShape(s, 1, Pi * (Lines - 1) / (2.0 * Lines), 0.0 - HalfPi, r, Lines - 1, 0, 1, true);
    MakeStarContact(s, 1);
}

TEST(RadiusPrefill, EveryThreadCountLeavesTheCacheAndWorkingValuesOfTheOneByOneSolves) {
    SimState reference;
    prepare(reference, "0.5");
    solveOneByOne(reference);
    const std::vector<double> expectedCache = cacheOf(reference);
    const Working expectedWorking = workingOf(reference);

    for (int threads : {1, 2, 3, 8}) {
        SimState s;
        prepare(s, "0.5");
        PrefillStarRadii(s, 1, true, threads);
        EXPECT_EQ(cacheOf(s), expectedCache) << threads << " threads";
        EXPECT_EQ(workingOf(s), expectedWorking) << threads << " threads";
    }
}

// A solve that would read a value left by the solve before it (here star 2's
// mass ratio 1/q with q = 0, which keeps the mass ratio of the last solve; or
// an L1 at the centre, which gives unsettled directions a radius of 0, solved
// again on every call) cannot be made out of order: the cache stays unsolved
// and the mesh solves as it draws.
TEST(RadiusPrefill, RadiiThatDependOnTheSolveBeforeAreLeftToTheMesh) {
    struct Case {
        const char* name;
        const char* qratio;
        int starNum;
        bool l1AtCentre;
    } cases[] = {{"q of 0 for star 2", "0", 2, false}, {"L1 at star 1's centre", "0.5", 1, true}};
    for (const Case& c : cases) {
        SimState s;
        prepare(s, c.qratio);
        if (c.l1AtCentre) s.XL1 = 0, s.R1Pole = 0.6;  // over its lobe: directions towards star 2 do not settle
        const Working before = workingOf(s);
        PrefillStarRadii(s, c.starNum, true, 3);
        for (double r : cacheOf(s)) ASSERT_EQ(r, 0) << c.name;
        EXPECT_EQ(workingOf(s), before) << c.name;
    }
}

struct CaptionRecorder : UiPort {
    std::vector<std::string> captions;
    void SetWindowCaption(const std::string& text) override { captions.push_back(text); }
};

std::vector<double> neckCacheOf(SimState& s) {
    std::vector<double> all;
    const auto& u = s.NeckCache.upper();
    for (int i = 0; i <= u[0]; ++i)
        for (int j = 0; j <= u[1]; ++j)
            for (int k = 0; k <= u[2]; ++k) all.push_back(*s.NeckCache.find(i, j, k));
    return all;
}

struct NeckWorking {
    double Nu, QEff, PoleR, PoleR2, NeckZ2, NeckQ, OmegaRest, InvDist, SurfRadius, PrevRadius, RelStep,
        IterCount, MaxIter, NeckRho;
    bool operator==(const NeckWorking&) const = default;
};

NeckWorking neckWorkingOf(const SimState& s) {
    return {s.Nu,         s.QEff,    s.PoleR,      s.PoleR2,     s.NeckZ2,  s.NeckQ,   s.OmegaRest,
            s.InvDist,    s.SurfRadius, s.PrevRadius, s.RelStep, s.IterCount, s.MaxIter, s.NeckRho};
}

// The neck's radii are one chain, each solve starting from the radius of the
// point before it; solved ahead in parts, they must end exactly as the
// one-by-one solves leave them: the cache, the working values and the window
// captions (each new largest iteration count, in order). The reference solves
// the chain's first point itself, which makes the mesh solve the rest one by
// one as it draws. The largest count before the frame decides whether the
// frame's own counts may need a caption (0: the first neck frame of a run).
TEST(RadiusPrefill, NeckChainSolvedInPartsEndsAsTheOneByOneSolves) {
    constexpr int NeckLines = 25;
    constexpr int M = 4 * NeckLines;
    for (double eta : {0.4, 3.5}) {        // the rings drawn from star 1's end, and from star 2's
        for (double maxIter : {0.0, 50.0}) {
            auto run = [&](int threads, CaptionRecorder& ui, SimState& s) {
                prepare(s, "0.5");
                s.LatLines = s.LatLines2 = NeckLines;
                s.NeckSteps = M;
                CreateRadiusCaches(s);
                s.Ui = &ui;
                s.Eta = eta;
                s.MaxIter = maxIter;
                if (threads == 0) {
                    const bool fromStar2 = std::cos(eta + HalfPi) >= 0;
                    const int j = fromStar2 ? M - 1 : 0;
                    double rho = s.R1Pole;
                    NeckShape(s, rho, TwoPi * 1 / M, (j + 1.1) / M, 0, j, 1);
                    MakeNeck(s, 8);
                } else {
                    MakeNeck(s, threads);
                }
            };
            CaptionRecorder referenceUi;
            SimState reference;
            run(0, referenceUi, reference);
            for (int threads : {1, 3, 8}) {
                CaptionRecorder ui;
                SimState s;
                run(threads, ui, s);
                const std::string name = "eta " + std::to_string(eta) + ", largest count before " +
                                         std::to_string(maxIter) + ", " + std::to_string(threads) + " threads";
                EXPECT_EQ(neckCacheOf(s), neckCacheOf(reference)) << name;
                EXPECT_EQ(neckWorkingOf(s), neckWorkingOf(reference)) << name;
                EXPECT_EQ(ui.captions, referenceUi.captions) << name;
            }
        }
    }
}

}  // namespace
}  // namespace orv
