#include "render/cell_shading.h"

#include <cmath>
#include <cstdint>

#include "core/random.h"
#include "render/cell_look.h"
#include "render/cell_rounding.h"
#include "render/cell_shade.h"
#include "render/star_color.h"

namespace orv {
namespace {

constexpr Color DotVisible = Rgb(0xFF, 0xFF, 0xFF);  // the dot of a visible cell in "Dots" mode
constexpr Color DotHidden = Rgb(0x55, 0x55, 0x55);   // never drawn: hidden cells are culled

// Rounds a pixel coordinate into a polygon vertex, halves to even. A value
// whose rounding lies outside the 32-bit range (or a NaN) fails the
// statement and the vertex keeps its previous content: the rounding lies
// inside exactly for values from -2^31 - 1/2 (which rounds to the even
// -2^31) up to, not including, 2^31 - 1/2 (which rounds to the even 2^31).
void assignVertex(std::int32_t& target, double value) { (void)roundedVertex(value, target); }

// The facing test (render/cell_look.h) on the record's corners 1 to 4: their
// centre and the viewing cosine Mu, positive towards the observer. False for
// a cell that faces away or is seen edge-on (Mu +-0), and for a degenerate
// cell (a x b = 0) or a Mu that is not finite, with Mu left as it was.
bool cellFacesObserver(SimState& s, int TB) {
    const CellNormal<double> n =
        NormalOfCell(s.P1X, s.P1Y, s.P1Z, s.P2X, s.P2Y, s.P2Z, s.P3X, s.P3Y, s.P3Z, s.P4X, s.P4Y, s.P4Z);
    s.CenX = n.cenX, s.CenY = n.cenY, s.CenZ = n.cenZ;
    double area2 = 0;
    const double mu = ViewingCosine(n, area2);
    if (!SignedViewingCosine(area2, mu, TB, s.Mu)) return false;
    s.CellColor = s.Mu > 0 ? DotVisible : DotHidden;
    return s.Mu > 0;
}

// The drawn polygon: points 1 to 5 on the view, rounded to whole pixels.
void setCellPolygon(SimState& s) {
    const double xy[5][2] = {{s.P1Y, s.P1Z}, {s.P2Y, s.P2Z}, {s.P3Y, s.P3Z}, {s.P4Y, s.P4Z}, {s.P5Y, s.P5Z}};
    for (int k = 0; k < 5; ++k) {
        assignVertex(s.CellPoints[k][0], xy[k][0]);
        assignVertex(s.CellPoints[k][1], xy[k][1]);
    }
    s.CellPolyCounts[0] = 5;
}

// Linear limb darkening and granulation (render/cell_shade.h); a shade that
// is not finite keeps the cell before's.
void limbDarken(SimState& s, double WW) { assignFinite(s.Shade, limbDarkenedShade(WW, s.Mu)); }
void granulate(SimState& s, int a, int b) { granulateShade(s.GranTable, a, b, s.Shade); }

// A colour component after shading: |floor(Shade x c)|; anything outside
// 0..255 is drawn as 0 (not as 255).
void shadeComponent(double& c, double Shade) { c = shadedComponent(c, Shade); }

// Shades the colour in CellR/G/B and paints the polygon in the display mode:
// "Paint" fills and outlines in the cell's colour, "Grid" outlines a black
// cell in it, "Dots" draws a black cell with a white dot at its centre.
void paintCell(SimState& s) {
    shadeComponent(s.CellR, s.Shade);
    shadeComponent(s.CellG, s.Shade);
    shadeComponent(s.CellB, s.Shade);
    const Color colour = Rgb(static_cast<int>(s.CellR), static_cast<int>(s.CellG), static_cast<int>(s.CellB));

    PictureSurface& view = s.StarView;
    view.FillColor = s.chkGrid ? Black : colour;
    if (s.chkDots) {
        view.FillColor = Black;
        view.ForeColor = Black;
    } else {
        view.ForeColor = colour;
    }
    view.FillPolygon(s.CellPoints, s.CellPolyCounts[0]);
    if (s.chkDots)
        view.DrawCircle(static_cast<float>(s.CenY), static_cast<float>(s.CenZ), 1, s.CellColor);
}

}  // namespace

// One star cell whose five points P1..P5 have just been projected: culled
// when it faces away, else limb-darkened, granulated, coloured by its
// temperature (and the spot, tested at Phi, Theta) and painted. R, the polar
// radius, takes no part; i and j only pick the granulation factor, with the
// southern hemisphere (TB = 1) 111 columns further on.
void DrawCell(SimState& s, double R, double WW, double T, int TB, int i, int j, int StarNum, double Phi,
              double Theta) {
    (void)R;
    if (CellFacesObserver(s, TB)) DrawFacingCell(s, WW, T, TB, i, j, StarNum, Phi, Theta);
}

bool CellFacesObserver(SimState& s, int TB) { return cellFacesObserver(s, TB); }

void DrawFacingCell(SimState& s, double WW, double T, int TB, int i, int j, int StarNum, double Phi, double Theta) {
    setCellPolygon(s);
    limbDarken(s, WW);
    if (s.chkGran) granulate(s, i, j + 111 * TB);
    StarColor(s, T, s.CellR, s.CellG, s.CellB, StarNum, Phi, Theta);
    paintCell(s);
}

// One neck cell. As a star cell, but never spotted (its star number is
// neither 1 nor 2) and, inside the temperature blend around L1, dimmed once
// more by Stefan-Boltzmann against the hotter star, (T / Thot)^4.
void DrawNeckCell(SimState& s, double R, double WW, double T, int TB, int i, int j) {
    (void)R;
    if (!cellFacesObserver(s, TB)) return;
    setCellPolygon(s);
    limbDarken(s, WW);
    if (s.chkGran) granulate(s, i, j);
    StarColor(s, T, s.CellR, s.CellG, s.CellB, static_cast<int>(s.NeckStarNum), s.CurPhi, s.CurTheta);
    if (T != s.Temp1 && T != s.Temp2 && s.chkStefan) {
        if (s.Temp1 <= s.Temp2) {
            const double f = std::pow(T / s.Temp2, 4);
            assignFinite(s.CellR, s.CellR * f), assignFinite(s.CellG, s.CellG * f), assignFinite(s.CellB, s.CellB * f);
        }
        if (s.Temp2 <= s.Temp1) {
            const double f = std::pow(T / s.Temp1, 4);
            assignFinite(s.CellR, s.CellR * f), assignFinite(s.CellG, s.CellG * f), assignFinite(s.CellB, s.CellB * f);
        }
    }
    paintCell(s);
}

// A new granulation pattern: every element of GranTable from the process-wide
// generator, first index fastest.
void FillGranTable(SimState& s) {
    for (int j = 0; j < GranSize; ++j)
        for (int i = 0; i < GranSize; ++i) s.GranTable(i, j) = nextRandom();
}

}  // namespace orv
