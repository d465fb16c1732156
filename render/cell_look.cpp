/*
 * Works out one cell's polygon and colours, giving up as early as it can. The result is Hidden
 * until the cell proves to face the observer, then Irregular until the vertices, shade and spot
 * distance have passed their checks, and Visible only at the end. The colour starts from the
 * temperature, may be dimmed in the neck, and is multiplied by the shade last.
 */
#include "render/cell_look.h"

#include <cmath>

#include "render/cell_rounding.h"
#include "render/cell_shade.h"
#include "render/star_color.h"

namespace orv {
namespace {

void scaleFinite(double& c, double f) {
    const double v = c * f;
    if (std::isfinite(v)) c = v;
}

}  // namespace

CellLook LookOfCell(const SimState& s, const CellCorners& c, double WW, double T, int TB, int granA, int granB,
                    int starNum, double phi, double theta, bool neckBlend) {
    CellLook look;
    const auto& P = c.p;
    const CellNormal<double> n =
        NormalOfCell(P[0][0], P[0][1], P[0][2], P[1][0], P[1][1], P[1][2], P[2][0], P[2][1], P[2][2], P[3][0], P[3][1], P[3][2]);
    if (!MayFaceObserver(n.nx, TB)) return look;  // about half the cells
    double area2 = 0, mu = 0;
    const double unsignedMu = ViewingCosine(n, area2);
    // The full test is still needed: a tiny nx can square to zero, leaving area2 at 0.
    if (!SignedViewingCosine(area2, unsignedMu, TB, mu) || !(mu > 0)) return look;

    look.kind = CellLook::Kind::Irregular;
    for (int k = 0; k < 5; ++k)
        if (!roundedVertexPair(P[k][1], P[k][2], look.points[k])) return look;

    double shade = limbDarkenedShade(WW, mu);
    if (!std::isfinite(shade)) return look;
    if (s.chkGran) granulateShade(s.GranTable, granA, granB, shade);

    bool inSpot = false;
    if (starNum == s.SpotStar && s.chkSpot1) {
        const double dist = SpotDistance(phi, theta, s.SpotPhi, s.SpotTheta);
        if (!std::isfinite(dist)) return look;
        inSpot = dist < s.SpotRadius;
    }
    double R = 0, G = 0, B = 0;
    StarColorTemp(s, inSpot ? s.SpotTemp : T, R, G, B);
    if (neckBlend && T != s.Temp1 && T != s.Temp2 && s.chkStefan) {
        if (s.Temp1 <= s.Temp2) {
            // With Temp1 5000, Temp2 6000 and T 5400, f is 0.9^4, about 0.656.
            const double f = std::pow(T / s.Temp2, 4);
            scaleFinite(R, f), scaleFinite(G, f), scaleFinite(B, f);
        }
        if (s.Temp2 <= s.Temp1) {
            const double f = std::pow(T / s.Temp1, 4);
            scaleFinite(R, f), scaleFinite(G, f), scaleFinite(B, f);
        }
    }
    // Each component is already whole here, so the casts below drop nothing: 201 at shade 0.75
    // gives 150.
    R = shadedComponent(R, shade), G = shadedComponent(G, shade), B = shadedComponent(B, shade);
    const Color colour = Rgb(static_cast<int>(R), static_cast<int>(G), static_cast<int>(B));
    look.kind = CellLook::Kind::Visible;
    look.fill = s.chkGrid ? Black : colour;
    look.edge = colour;
    return look;
}

}  // namespace orv
