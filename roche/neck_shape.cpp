#include "roche/neck_shape.h"

#include <cassert>
#include <cmath>

#include "core/guard.h"
#include "core/number_format.h"

namespace orv {
namespace {

// The three ways of solving for the neck radius rho at the axial position ZC.
// All put the point on the equipotential through a star's pole; they differ in
// the frame and in which distance the iteration solves for.
enum class NeckForm {
    Star1Frame,         // star 1's frame, solving for the distance r1 from star 1 (ZC <= XL1)
    Star2Frame,         // star 2's frame, solving for the distance r2 from star 2 (ZC > XL1)
    Star1ThroughStar2,  // star 1's frame, solving for the distance r2 from star 2
};

// Mass ratio, polar radius and axial offset of the frame the form works in.
double formQ(const SimState& s, NeckForm f) {
    return f == NeckForm::Star2Frame ? s.NeckQ : s.QEff;
}
double formPole(const SimState& s, NeckForm f) {
    return f == NeckForm::Star2Frame ? s.PoleR2 : s.PoleR;
}
double formZ(const SimState& s, NeckForm f, double ZC) {
    return f == NeckForm::Star2Frame ? s.NeckZ2 : ZC;
}

// OmegaRest and InvDist at the trial radius rho. With q, r_p and z of the frame
// and nu = sin(Phi) (rho nu is the offset in the orbital plane):
//   own-distance forms:  OmegaRest = 1/r_p + q/sqrt(r_p^2 + 1) - q/sqrt((z - 1)^2 + rho^2)
//   Star1ThroughStar2:   OmegaRest = 1/r_p + q/sqrt(r_p^2 + 1) - 1/sqrt(z^2 + rho^2)
//   InvDist = OmegaRest - (1 + q)/2 (z^2 + rho^2 nu^2 - 2 q z/(1 + q))
// InvDist is what 1/r1 (or q/r2) must be for the point to lie on the surface.
// Returns false at the first step that fails.
bool neckTerms(SimState& s, NeckForm f, double ZC, double rho) {
    const double q = formQ(s, f), rp = formPole(s, f), z = formZ(s, f, ZC);
    const double polePotential = 1 / rp + q / std::sqrt(rp * rp + 1);
    const double ownTerm = f == NeckForm::Star1ThroughStar2
                               ? 1 / std::sqrt(z * z + rho * rho)
                               : q / std::sqrt((z - 1) * (z - 1) + rho * rho);
    if (!assignFinite(s.OmegaRest, polePotential - ownTerm)) return false;
    const double centrifugal =
        (1 + q) / 2 * (z * z + rho * rho * s.Nu * s.Nu - 2 * q * z / (1 + q));
    return assignFinite(s.InvDist, s.OmegaRest - centrifugal);
}

// The half-damped update from rho: the distance that InvDist implies (1/InvDist,
// or q/InvDist from star 2) gives the implied radius sqrt(d^2 - offset^2) about
// the axis, and the new iterate is the mean of rho and that radius; 0 when the
// implied distance does not reach beyond the axial offset. False on failure (a
// division by an InvDist of 0, an overflow, the square root of a negative).
bool neckUpdate(const SimState& s, NeckForm f, double ZC, double rho, double& next) {
    const bool fromStar2 = f == NeckForm::Star1ThroughStar2;
    const double implied = (fromStar2 ? s.QEff : 1.0) / s.InvDist;
    const double offset = fromStar2 ? ZC - 1 : formZ(s, f, ZC);
    if (!std::isfinite(implied)) return false;
    if (!(implied > offset)) {
        next = 0;
        return true;
    }
    const double radial2 = implied * implied - offset * offset;
    if (!std::isfinite(radial2) || radial2 < 0) return false;
    next = (rho + std::sqrt(radial2)) / 2;
    return true;
}

// The damped fixed-point solve shared by both procedures, from the start value
// Rho, with the iterate in SurfRadius; tolerance 1e-4 relative, at most 50
// steps, a solve that does not settle giving 0. Rho and the cache slot are
// written only when the solve completes.
bool solveNeck(SimState& s, NeckForm f, double& Rho, double ZC, double& slot) {
    const bool ownDistance = f != NeckForm::Star1ThroughStar2;
    double next = 0;

    // Start step from the caller's value (for the star-2 distance only when
    // InvDist allows it). A start step giving 0 is allowed: the loop goes on from 0.
    if (!neckTerms(s, f, ZC, Rho)) return false;
    if (ownDistance || s.InvDist != 0) {
        if (!neckUpdate(s, f, ZC, Rho, next)) return false;
        s.SurfRadius = next;
    }

    s.IterCount = 0;
    do {
        s.IterCount += 1;
        s.PrevRadius = s.SurfRadius;
        if (!neckTerms(s, f, ZC, s.SurfRadius)) return false;
        // The own-distance forms step only while |InvDist| exceeds the axial
        // offset; otherwise the iterate stands and the loop ends.
        if (!ownDistance || std::fabs(s.InvDist) > formZ(s, f, ZC)) {
            if (!neckUpdate(s, f, ZC, s.SurfRadius, next)) return false;
            s.SurfRadius = next;
        }
        // An iterate of 0 here fails the solve (the relative step divides by it).
        if (!assignFinite(s.RelStep, std::fabs(s.PrevRadius - s.SurfRadius) / s.SurfRadius))
            return false;
    } while (!(s.RelStep < 0.0001 || s.IterCount >= 50));

    if (s.IterCount >= 50) s.SurfRadius = 0;  // not settled: no radius
    if (s.IterCount > s.MaxIter) {
        // The hardest solve so far is shown in the window caption: count, previous iterate, result.
        s.MaxIter = s.IterCount;
        s.Ui->SetWindowCaption(formatGeneral(s.IterCount) + " " + formatGeneral(s.PrevRadius) +
                               " " + formatGeneral(s.SurfRadius));
    }
    Rho = s.SurfRadius;
    slot = s.SurfRadius;  // a 0 is stored too, which leaves the slot to be solved again
    return true;
}

// Which frames a solver may use: NeckShape the nearer star's, NeckShape2 only
// star 1's (through the distance from star 2).
enum class NeckFrames { NearerStar, Star1Only };

// Both solvers: the cache step, the set-up, the choice of form and the solve.
bool neckRadius(SimState& s, NeckFrames frames, double& Rho, double Phi, double ZC, int i, int j,
                int k) {
    // The iterate lives in SurfRadius; were Rho the same variable, a solve that
    // fails half-way would change Rho, which must then keep what it held.
    assert(&Rho != &s.SurfRadius && "the neck radius must not be SurfRadius itself");
    double* slot = s.NeckCache.find(i, j, k);
    if (slot == nullptr) return false;  // no cache yet, or a key outside it
    if (*slot != 0) {
        Rho = *slot;
        return true;
    }
    s.Nu = std::sin(Phi);
    // NeckShape2 uses the mass ratio and polar radius that star 1's last StarShape left.
    if (frames == NeckFrames::Star1Only)
        return solveNeck(s, NeckForm::Star1ThroughStar2, Rho, ZC, *slot);

    s.QEff = ParsedQratio(s);
    s.PoleR = s.R1Pole;
    if (ZC <= s.XL1) return solveNeck(s, NeckForm::Star1Frame, Rho, ZC, *slot);
    // Beyond L1, in star 2's frame: axial position from star 2, inverse mass ratio.
    s.PoleR2 = s.R2Pole;
    s.NeckZ2 = 1 - ZC;
    if (!assignFinite(s.NeckQ, 1 / s.QEff)) return false;
    return solveNeck(s, NeckForm::Star2Frame, Rho, ZC, *slot);
}

}  // namespace

bool NeckShape(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k) {
    return neckRadius(s, NeckFrames::NearerStar, Rho, Phi, ZC, i, j, k);
}

bool NeckShape2(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k) {
    return neckRadius(s, NeckFrames::Star1Only, Rho, Phi, ZC, i, j, k);
}

}  // namespace orv
