#include "roche/neck_solver.h"

#include <cmath>

namespace orv {
namespace {

// The parts of OmegaRest, InvDist and the update that do not change with the
// iterate, each the same expression as in the formulas (so the same double).
struct NeckTerms {
    bool throughStar2 = false;
    double polePotential = 0;  // 1/r_p + q/sqrt(r_p^2 + 1)
    double ownNumerator = 0;   // q (own distance) or 1 (through star 2)
    double axial2 = 0;         // (z - 1)^2 (own distance) or z^2 (through star 2)
    double halfMass = 0;       // (1 + q)/2
    double z2 = 0;             // z^2
    double centreShift = 0;    // 2 q z/(1 + q)
    double nu = 0;
    double impliedNumerator = 0;  // 1, or the pair's q from star 2
    double offset = 0, offset2 = 0;
    double stepBound = 0;      // |InvDist| must exceed it for an own-distance step (z)
};

NeckTerms termsOf(const NeckSolveInput& in) {
    NeckTerms t;
    const double q = in.q, rp = in.poleR, z = in.z;
    t.throughStar2 = in.form == NeckForm::Star1ThroughStar2;
    t.polePotential = 1 / rp + q / std::sqrt(rp * rp + 1);
    t.ownNumerator = t.throughStar2 ? 1 : q;
    t.axial2 = t.throughStar2 ? z * z : (z - 1) * (z - 1);
    t.halfMass = (1 + q) / 2;
    t.z2 = z * z;
    t.centreShift = 2 * q * z / (1 + q);
    t.nu = in.nu;
    t.impliedNumerator = t.throughStar2 ? in.qPair : 1.0;
    t.offset = t.throughStar2 ? in.zc - 1 : z;
    t.offset2 = t.offset * t.offset;
    t.stepBound = z;
    return t;
}

// OmegaRest and InvDist at rho; false at the first that is not finite.
bool evaluate(const NeckTerms& t, double rho, NeckWork& w) {
    const double omegaRest = t.polePotential - t.ownNumerator / std::sqrt(t.axial2 + rho * rho);
    if (!std::isfinite(omegaRest)) return false;
    w.omegaRest = omegaRest;
    const double invDist = w.omegaRest - t.halfMass * (t.z2 + rho * rho * t.nu * t.nu - t.centreShift);
    if (!std::isfinite(invDist)) return false;
    w.invDist = invDist;
    return true;
}

// The half-damped update from rho into next; false on failure.
bool update(const NeckTerms& t, const NeckWork& w, double rho, double& next) {
    const double implied = t.impliedNumerator / w.invDist;
    if (!std::isfinite(implied)) return false;
    if (!(implied > t.offset)) {
        next = 0;
        return true;
    }
    const double radial2 = implied * implied - t.offset2;
    if (!std::isfinite(radial2) || radial2 < 0) return false;
    next = (rho + std::sqrt(radial2)) / 2;
    return true;
}

}  // namespace

bool NeckPointInput(const NeckPair& pair, double Phi, double ZC, NeckSolveInput& in) {
    return NeckPointInputWithSine(pair, std::sin(Phi), ZC, in);
}

bool NeckPointInputWithSine(const NeckPair& pair, double sinPhi, double ZC, NeckSolveInput& in) {
    in.nu = sinPhi;
    in.qPair = pair.q;
    in.zc = ZC;
    if (ZC <= pair.xl1) {
        in.form = NeckForm::Star1Frame;
        in.q = pair.q, in.poleR = pair.r1Pole, in.z = ZC;
        return true;
    }
    // Beyond L1, in star 2's frame: axial position from star 2, inverse mass ratio.
    in.form = NeckForm::Star2Frame;
    in.q = 1 / pair.q, in.poleR = pair.r2Pole, in.z = 1 - ZC;
    return std::isfinite(in.q);
}

bool SolveNeckRadius(const NeckSolveInput& in, double rhoStart, NeckWork& w) {
    const NeckTerms t = termsOf(in);
    double next = 0;

    // Start step from the caller's value (through star 2 only when InvDist
    // allows it). A start step giving 0 is allowed: the loop goes on from 0.
    if (!evaluate(t, rhoStart, w)) return false;
    if (!t.throughStar2 || w.invDist != 0) {
        if (!update(t, w, rhoStart, next)) return false;
        w.surfRadius = next;
    }

    w.iterCount = 0;
    do {
        w.iterCount += 1;
        w.prevRadius = w.surfRadius;
        if (!evaluate(t, w.surfRadius, w)) return false;
        // The own-distance forms step only while |InvDist| exceeds the axial
        // offset; otherwise the iterate stands and the loop ends.
        if (t.throughStar2 || std::fabs(w.invDist) > t.stepBound) {
            if (!update(t, w, w.surfRadius, next)) return false;
            w.surfRadius = next;
        }
        // An iterate of 0 here fails the solve (the relative step divides by it).
        const double relStep = std::fabs(w.prevRadius - w.surfRadius) / w.surfRadius;
        if (!std::isfinite(relStep)) return false;
        w.relStep = relStep;
    } while (!(w.relStep < 0.0001 || w.iterCount >= 50));

    if (w.iterCount >= 50) w.surfRadius = 0;  // not settled: no radius
    return true;
}

}  // namespace orv
