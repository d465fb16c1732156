#include "roche/neck_shape.h"

#include <cassert>
#include <cmath>

#include "core/guard.h"
#include "core/number_format.h"
#include "roche/neck_solver.h"

namespace orv {
namespace {

// The solve of input in from Rho with the working values in the shared state:
// they are read into the solver's working record and written back as the
// solve left them, a failed solve included. Rho and the cache slot are written
// only when the solve completes; the hardest solve so far is shown in the
// window caption.
bool solveNeck(SimState& s, const NeckSolveInput& in, double& Rho, double& slot) {
    NeckWork w{s.OmegaRest, s.InvDist, s.SurfRadius, s.PrevRadius, s.RelStep, s.IterCount};
    const bool solved = SolveNeckRadius(in, Rho, w);
    s.OmegaRest = w.omegaRest, s.InvDist = w.invDist, s.SurfRadius = w.surfRadius;
    s.PrevRadius = w.prevRadius, s.RelStep = w.relStep, s.IterCount = w.iterCount;
    if (!solved) return false;

    CaptionHardestNeckSolve(s, s.IterCount, s.PrevRadius, s.SurfRadius);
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
    if (frames == NeckFrames::Star1Only) {
        NeckSolveInput in;
        in.form = NeckForm::Star1ThroughStar2;
        in.q = in.qPair = s.QEff;
        in.poleR = s.PoleR;
        in.z = in.zc = ZC;
        in.nu = s.Nu;
        return solveNeck(s, in, Rho, *slot);
    }

    // In the nearer star's frame; beyond L1 star 2's, with its axial position
    // and the inverse mass ratio.
    NeckSolveInput in;
    const bool formed = NeckPointInput({ParsedQratio(s), s.R1Pole, s.R2Pole, s.XL1}, Phi, ZC, in);
    s.QEff = in.qPair;
    s.PoleR = s.R1Pole;
    if (in.form == NeckForm::Star2Frame) {
        s.PoleR2 = in.poleR;
        s.NeckZ2 = in.z;
        if (!formed) return false;  // 1/q is not finite: NeckQ keeps its value
        s.NeckQ = in.q;
    }
    return solveNeck(s, in, Rho, *slot);
}

}  // namespace

void CaptionHardestNeckSolve(SimState& s, double iterCount, double prevRadius, double radius) {
    if (!(iterCount > s.MaxIter)) return;
    s.MaxIter = iterCount;
    s.Ui->SetWindowCaption(formatGeneral(iterCount) + " " + formatGeneral(prevRadius) + " " + formatGeneral(radius));
}

bool NeckShape(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k) {
    return neckRadius(s, NeckFrames::NearerStar, Rho, Phi, ZC, i, j, k);
}

bool NeckShape2(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k) {
    return neckRadius(s, NeckFrames::Star1Only, Rho, Phi, ZC, i, j, k);
}

}  // namespace orv
