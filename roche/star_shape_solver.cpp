#include "roche/star_shape_solver.h"

#include <cmath>

namespace orv {
namespace {

// target = value when value is finite; else target stays and the solve is
// marked as one that kept a value.
void assignOrKeep(double& target, double value, StarShapeWork& w) {
    if (std::isfinite(value))
        target = value;
    else
        w.keptValue = true;
}

}  // namespace

double SolveStarRadius(const StarShapeInput& in, double Phi, double Theta, StarShapeWork& w) {
    return SolveStarRadiusInDirection(in, {std::cos(Phi), std::sin(Phi), std::sin(Theta + in.thetaShift)}, w);
}

double SolveStarRadiusInDirection(const StarShapeInput& in, const StarDirection& d, StarShapeWork& w) {
    const double rp = in.poleR, q = in.q;
    // lambda: direction cosine towards the companion; nu: along the rotation axis.
    const double towardsCompanion = d.towardsCompanion;
    assignOrKeep(w.lambda, d.cosPhi * towardsCompanion, w);
    assignOrKeep(w.nu, d.sinPhi, w);

    // The parts of the substitution that stay fixed during the solve, each the
    // same expression as in the formula.
    const double polePotential = 1 / rp + q / std::sqrt(rp * rp + 1);
    const double twoLambda = 2 * w.lambda;
    const double lambda = w.lambda;
    const double sky = 1 - w.nu * w.nu;  // 1 - nu^2
    const double massSum = 1 + q;
    auto substitute = [&](double& rho) {
        assignOrKeep(w.omegaRest, polePotential - q / std::sqrt(rho * rho - twoLambda * rho + 1), w);
        assignOrKeep(w.invDist, w.omegaRest + lambda * rho * q - rho * rho * sky * massSum * 0.5, w);
        assignOrKeep(rho, 1 / w.invDist, w);
    };

    // Start from the pole radius; its first substitution step is the first estimate.
    double rho = rp;
    substitute(rho);
    w.iterCount = 0;
    do {
        w.iterCount += 1;
        w.prevRadius = rho;
        substitute(rho);
        if (rho < 0) w.iterCount = 20;  // the equipotential is open in this direction
        assignOrKeep(w.relStep, std::fabs(w.prevRadius - rho) / rho, w);
    } while (!(w.relStep < 0.001 || w.iterCount >= 20));

    // Not settled, or open towards the companion: put the point at L1's distance.
    if (w.iterCount >= 20) rho = in.l1Distance;
    // On the hemisphere facing the companion a radius beyond L1's distance is
    // limited to L1's distance / cos(Phi). The limit only ever shortens a
    // radius: near the pole cos(Phi) tends to 0 and the bound to infinity, and
    // a star whose polar radius exceeds L1's distance keeps its own radius there
    // instead of being thrown out to 1e15 separations.
    if (towardsCompanion > 0 && std::fabs(rho) > in.l1Distance) {
        const double limited = in.l1Distance / d.cosPhi;
        if (std::isfinite(limited) && std::fabs(limited) < std::fabs(rho)) rho = limited;
    }
    return rho;
}

}  // namespace orv
