#include "roche/roche_potential.h"

#include <cmath>

#include "core/constants.h"
#include "core/guard.h"
#include "core/number_format.h"

namespace orv {
namespace {

// One Newton step towards L1 on the line of centres (lambda = 1, nu = 0), from
// x = XL1:
//   F  = dOmega/dx   = -1/x^2 - q ((x - 1)/|x - 1|^3 + 1) + (1 + q) x
//   DF = d2Omega/dx2 =  2/x^3 + 2q/|x - 1|^3 + (1 + q)
// (|x - 1|^3 is written (x^2 - 2x + 1)^1.5). Each statement that fails keeps
// the value it would have replaced. Returns the step F/DF, non-finite when it
// could not be formed.
double newtonStepToL1(SimState& s, double q) {
    const double x = s.XL1;
    const double dist3 = std::pow(x * x - 2 * x + 1, 1.5);
    assignFinite(s.RocheF, -1 / (x * x) - q * ((x - 1) / dist3 + 1) + x * (1 + q));
    assignFinite(s.RocheDF, 2 / (x * x * x) + 2 * q / dist3 + (1 + q));
    const double step = s.RocheF / s.RocheDF;
    assignFinite(s.XL1, s.XL1 - step);
    return step;
}

// One successive-substitution step of StarRadius at radius r: the potential
// left for the 1/r term, W = Omega - q (1/r2 - lambda r) - (1 + q)/2 r^2 (1 - nu^2),
// goes into QWERTY and is then inverted in place.
void starRadiusStep(SimState& s, double Omega, double QQ, double r, double& QWERTY) {
    const double W = Omega - (1 / std::sqrt(r * r - s.Lambda * r * 2 + 1) - s.Lambda * r) * QQ -
                     r * r * (1 - s.Nu * s.Nu) * (1 + QQ) * 0.5;
    assignFinite(QWERTY, W);
    assignFinite(QWERTY, 1 / QWERTY);
}

}  // namespace

void RochePot(SimState& s) {
    const double q = s.Q;
    s.XL1 = 0.5;
    double step = newtonStepToL1(s, q);
    // Newton converges quadratically from the midpoint for any q > 0; stop once
    // the step is below 5e-4 (the error is then of the order of the step squared).
    s.IterCount = 0;
    while (true) {
        s.IterCount += 1;
        step = newtonStepToL1(s, q);
        if (!std::isfinite(step)) break;  // a stop test that cannot be evaluated ends the loop
        if (s.IterCount >= 50 || std::fabs(step) < 0.0005) break;
    }
    // Omega at L1: 1/x + q (1/(1 - x) - x) + (1 + q)/2 x^2.
    const double x = s.XL1;
    assignFinite(s.Omega,
                 1 / x + (1 / std::sqrt(x * x - 2 * x + 1) - x) * q + x * x * (1 + q) * 0.5);
}

void StarRadius(SimState& s, double Omega, double QQ, double ShiftAngle, double Phi, double Theta,
                double& QWERTY) {
    s.CurRadius = 0.5;
    assignFinite(s.Lambda, std::cos(Phi) * std::sin(Theta + ShiftAngle));
    assignFinite(s.Nu, std::sin(Phi));
    starRadiusStep(s, Omega, QQ, s.CurRadius, QWERTY);
    // Plain substitution, relative tolerance 1e-3, at most 20 steps; the result
    // is used as it stands, converged or not.
    s.IterCount = 0;
    do {
        s.IterCount += 1;
        s.PrevRadius = QWERTY;
        starRadiusStep(s, Omega, QQ, QWERTY, QWERTY);
        assignFinite(s.RelStep, std::fabs(s.PrevRadius - QWERTY) / QWERTY);
    } while (!(s.IterCount >= 20 || s.RelStep < 0.001));
}

void EvaluateOmega1(SimState& s, double q) {
    // The pole of star 1 lies at distance R1Pole from star 1 and sqrt(1 + R1Pole^2)
    // from star 2, on the rotation axis (no centrifugal term).
    assignFinite(s.Omega1, q / std::sqrt(1 + s.R1Pole * s.R1Pole) + 1 / s.R1Pole);
}

void EvaluateOmega2(SimState& s, double q) {
    // The pole of star 2, (x, z) = (1, R2Pole) about star 1, through the general
    // potential; the closed form is 1/sqrt(1 + R2Pole^2) + q (1/R2Pole - 1) + (1 + q)/2.
    assignFinite(s.R2Dist, std::sqrt(s.R2Pole * s.R2Pole + 1));
    assignFinite(s.Lambda, 1 / s.R2Dist);
    assignFinite(s.Nu, s.R2Pole / s.R2Dist);
    double d2 = 0;  // distance of the pole from star 2's centre
    assignFinite(d2, std::sqrt(1 + (s.R2Dist * s.R2Dist - 2 * s.R2Dist * s.Lambda)));
    assignFinite(s.Omega2, (1 / d2 - s.Lambda * s.R2Dist) * q + 1 / s.R2Dist +
                               s.R2Dist * s.R2Dist * (1 - s.Nu * s.Nu) * (q + 1) * 0.5);
}

bool Star1FillsLobe(const SimState& s) {
    return s.Omega1 < s.Omega;
}
bool Star2FillsLobe(const SimState& s) {
    return s.Omega2 < s.Omega;
}

std::string EquatorReport(SimState& s) {
    static const std::string crlf = "\r\n";
    assignFinite(s.Q, ParsedQratio(s));
    RochePot(s);
    // StarLon is only ever written by a mesh build, and a band always has at
    // least one cell: 0 means that no mesh exists, and it prints as a member
    // that was never written (empty).
    const bool haveMesh = s.StarLon != 0;
    std::string text = (haveMesh ? formatGeneral(s.StarLon) : std::string()) + crlf;
    text += formatGeneral(s.XL1) + crlf;
    text += formatGeneral(s.Omega) + crlf;
    if (!haveMesh) return text + "No mesh has been built yet" + crlf;

    // Star 1's equator (latitude 0) on the critical surface, with star 1's
    // longitude shift of -Pi/2, so that CurTheta = Pi faces star 2.
    for (s.CellJ = 0; s.CellJ <= 2 * s.StarLon; s.CellJ += 1) {
        assignFinite(s.CurTheta, s.CellJ * TwoPi / (s.StarLon * 2) - HalfPi);
        s.CurPhi = 0;
        StarRadius(s, s.Omega, s.Q, -HalfPi, s.CurPhi, s.CurTheta, s.SurfRadius);
        text += formatGeneral(s.IterCount) + "," + formatPattern(180 * s.CurTheta / Pi, "#0.#") +
                "," + formatPattern(s.SurfRadius, "0.####") + crlf;
    }
    return text;
}

}  // namespace orv
