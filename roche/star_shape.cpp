#include "roche/star_shape.h"

#include <cmath>

#include "core/constants.h"
#include "core/guard.h"

namespace orv {
namespace {

// The iteration function of StarShape at radius rho, in the frame of the star
// being solved (QEff, PoleR, Lambda, Nu already set):
//   OmegaRest = 1/r_p + q/sqrt(r_p^2 + 1) - q/sqrt(rho^2 - 2 lambda rho + 1)
//   InvDist   = OmegaRest + lambda rho q - (1 + q)/2 rho^2 (1 - nu^2)
//   rho      <- 1/InvDist
// i.e. 1/rho = Omega_pole minus the companion and centrifugal terms at rho.
// A failing statement keeps the value it would have replaced; an InvDist of 0
// leaves rho unchanged.
void substituteRadius(SimState& s, double& rho) {
    const double rp = s.PoleR;
    const double q = s.QEff;
    assignFinite(s.OmegaRest, 1 / rp + q / std::sqrt(rp * rp + 1) -
                                  q / std::sqrt(rho * rho - 2 * s.Lambda * rho + 1));
    assignFinite(s.InvDist,
                 s.OmegaRest + s.Lambda * rho * q - rho * rho * (1 - s.Nu * s.Nu) * (1 + q) * 0.5);
    assignFinite(rho, 1 / s.InvDist);
}

}  // namespace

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
    // lambda: direction cosine towards the companion; nu: along the rotation axis.
    const double towardsCompanion = std::sin(Theta + s.ThetaShift);
    assignFinite(s.Lambda, std::cos(Phi) * towardsCompanion);
    assignFinite(s.Nu, std::sin(Phi));

    // Start from the pole radius; its first substitution step is the first estimate.
    double rho = s.PoleR;
    substituteRadius(s, rho);
    s.IterCount = 0;
    do {
        s.IterCount += 1;
        s.PrevRadius = rho;
        substituteRadius(s, rho);
        if (rho < 0) s.IterCount = 20;  // the equipotential is open in this direction
        assignFinite(s.RelStep, std::fabs(s.PrevRadius - rho) / rho);
    } while (!(s.RelStep < 0.001 || s.IterCount >= 20));

    // Not settled, or open towards the companion: put the point at L1's distance.
    const double l1Distance = StarNum == 1 ? s.XL1 : 1 - s.XL1;
    if (s.IterCount >= 20) rho = l1Distance;
    // On the hemisphere facing the companion a radius beyond L1's distance is
    // limited to L1's distance / cos(Phi). The limit only ever shortens a
    // radius: near the pole cos(Phi) tends to 0 and the bound to infinity, and
    // a star whose polar radius exceeds L1's distance keeps its own radius there
    // instead of being thrown out to 1e15 separations.
    if (towardsCompanion > 0 && std::fabs(rho) > l1Distance) {
        double limited = rho;
        if (assignFinite(limited, l1Distance / std::cos(Phi)) && std::fabs(limited) < std::fabs(rho))
            rho = limited;
    }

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
