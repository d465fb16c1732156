#include "roche/star_shape.h"

#include <cmath>

#include "core/constants.h"
#include "core/guard.h"
#include "roche/star_shape_solver.h"

namespace orv {

void StarShape(SimState& s, int StarNum, double Phi, double Theta, double& QWERTY, int i, int j,
               int k, bool bForce) {
    // Without a cache, or for a key outside it, the cache test itself fails and
    // nothing is solved: QWERTY keeps its value.
    double* slot = s.ShapeCache.find(i, j, k, StarNum);
    if (slot == nullptr) return;
    if (!bForce && *slot != 0) {
        QWERTY = *slot;
        return;
    }

    // Each star is solved in its own frame: seen from star 2 the companion is
    // star 1, so the mass ratio is inverted and the longitude turned by Pi.
    const double q = ParsedQratio(s);
    if (StarNum == 1) {
        s.CurRadius = s.R1Pole;
        s.PoleR = s.R1Pole;
        s.QEff = q;
        s.ThetaShift = -HalfPi;
    } else {
        s.CurRadius = s.R2Pole;
        s.PoleR = s.R2Pole;
        assignFinite(s.QEff, 1 / q);
        s.ThetaShift = HalfPi;
    }
    const StarShapeInput in{s.PoleR, s.QEff, s.ThetaShift, StarNum == 1 ? s.XL1 : 1 - s.XL1};
    StarShapeWork w{s.Lambda, s.Nu, s.OmegaRest, s.InvDist, s.PrevRadius, s.RelStep, s.IterCount, false};
    const double rho = SolveStarRadius(in, Phi, Theta, w);
    s.Lambda = w.lambda, s.Nu = w.nu, s.OmegaRest = w.omegaRest, s.InvDist = w.invDist;
    s.PrevRadius = w.prevRadius, s.RelStep = w.relStep, s.IterCount = w.iterCount;

    *slot = rho;
    QWERTY = rho;
}

void StarSpinRadius(SimState& s, double Phi, double& QWERTY) {
    // Surface through the pole of a rigidly rotating star, in units of its polar
    // radius R:  1/x + K x^2 cos^2(Phi) = 1,  K = omega^2 R^3 / (2 G M) with
    // omega = 2 Pi / P, solved by substitution x <- 1 / (1 - K x^2 cos^2(Phi)).
    constexpr double SolarRadius = 6.95e8;      // m
    constexpr double SolarMass = 1.989e30;      // kg
    constexpr double GravConstant = 6.672e-11;  // m^3 kg^-1 s^-2
    const double P = s.SpinPeriod;              // s
    const double K =
        2 * Pi * Pi * SolarRadius * SolarRadius * SolarRadius / (GravConstant * SolarMass * P * P);
    const bool haveK = std::isfinite(K);  // a period of 0 fails every step that uses K
    const double cos2 = std::cos(Phi) * std::cos(Phi);

    double& x = QWERTY;
    if (haveK) assignFinite(x, 1 / (1 - K * cos2));
    s.IterCount = 0;
    do {
        s.IterCount += 1;
        s.PrevRadius = x;
        if (haveK) assignFinite(x, 1 / (1 - K * x * x * cos2));
        assignFinite(s.RelStep, std::fabs(s.PrevRadius - x) / x);
    } while (!(s.RelStep < 0.01 || s.IterCount >= 10));

    // No equatorial solution exists for K > 4/27: the star spins too fast to hold together.
    if (s.IterCount >= 10)
        s.Ui->SetFrameCaption(StarFrame::FrameStar1, " Star 1 - Unstable ", Rgb(255, 0, 0));
}

}  // namespace orv
