#pragma once
// What one projected cell puts on the star view, worked out without touching
// the shared record: the facing test, the rounded polygon, linear limb
// darkening I(Mu)/I(1) = 1 - WW (1 - Mu), granulation, the temperature colour
// (with the spot) and, in the neck's temperature blend, the Stefan-Boltzmann
// dimming (T / Thot)^4. The arithmetic is the cell shader's, step for step, so
// the colours and vertices are the same doubles and the same integers.
//
// A cell whose result would depend on what the cell before it left in the
// record (a vertex outside the 32-bit range, a shade or a spot distance that
// is not finite, each of which keeps the earlier value) is marked Irregular:
// it can only be drawn in order by the cell shader itself.
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/sim_state.h"
#include "render/cell_rounding.h"
#include "render/viewing_transform.h"

namespace orv {

// The facing test of a projected cell, from its corners 1 to 4 as depth X,
// horizontal Y and vertical Z (pixels): their centre, and the viewing cosine
//   mu = (a x b)_depth / |a x b|,  a = P1 - centre, b = P4 - centre,
// the depth component of the unit normal spanned by the two half-diagonals
// (positive towards the observer in the southern pass). V is a double, or
// Double2 for two cells at once with the same operations lane by lane.
template <class V>
struct CellNormal {
    V cenX{}, cenY{}, cenZ{};  // the centre of corners 1 to 4
    V nx{}, ny{}, nz{};        // a x b, nx its depth component
};

template <class V>
inline CellNormal<V> NormalOfCell(V x1, V y1, V z1, V x2, V y2, V z2, V x3, V y3, V z3, V x4, V y4, V z4) {
    CellNormal<V> n;
    n.cenX = (x1 + x2 + x3 + x4) / 4;
    n.cenY = (y1 + y2 + y3 + y4) / 4;
    n.cenZ = (z1 + z2 + z3 + z4) / 4;
    const V ax = x1 - n.cenX, ay = y1 - n.cenY, az = z1 - n.cenZ;
    const V bx = x4 - n.cenX, by = y4 - n.cenY, bz = z4 - n.cenZ;
    n.nx = ay * bz - az * by;
    n.ny = az * bx - ax * bz;
    n.nz = ax * by - ay * bx;
    return n;
}

inline double sqrtLanes(double v) { return std::sqrt(v); }
inline Double2 sqrtLanes(Double2 v) { return Double2{std::sqrt(v[0]), std::sqrt(v[1])}; }

// mu = nx / |a x b|, before the hemisphere's sign; area2 = |a x b|.
template <class V>
inline V ViewingCosine(const CellNormal<V>& n, V& area2) {
    area2 = sqrtLanes(n.nx * n.nx + n.ny * n.ny + n.nz * n.nz);
    return n.nx / area2;
}

// The viewing cosine of a cell of hemisphere TB: the corners of the northern
// pass (TB = 0) turn the other way round, so mu's sign is flipped there. False,
// with signedMu untouched, for a degenerate cell (a x b = 0: the division
// fails) or a mu that is not finite; a cell seen edge-on gives mu = +-0,
// which is written. The cell faces the observer when signedMu > 0.
inline bool SignedViewingCosine(double area2, double mu, int TB, double& signedMu) {
    if (!(area2 > 0) || !std::isfinite(mu)) return false;
    signedMu = TB == 0 ? -mu : mu;
    return true;
}

// A point's horizontal and vertical coordinates rounded to a vertex
// together, each as roundedVertex rounds it (two at once with SSE2, to
// nearest with halves to even): false, with the vertex unchanged, when
// either rounding lies outside the 32-bit range or is not a number.
inline bool roundedVertexPair(double y, double z, std::int32_t (&vertex)[2]) {
#if defined(__SSE2__)
    const __m128d v = _mm_set_pd(z, y);
    const __m128d inside =
        _mm_and_pd(_mm_cmpge_pd(v, _mm_set1_pd(-2147483648.5)), _mm_cmplt_pd(v, _mm_set1_pd(2147483647.5)));
    if (_mm_movemask_pd(inside) != 3) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(vertex), _mm_cvtpd_epi32(v));
    return true;
#else
    std::int32_t rounded[2];
    if (!roundedVertex(y, rounded[0]) || !roundedVertex(z, rounded[1])) return false;
    vertex[0] = rounded[0], vertex[1] = rounded[1];
    return true;
#endif
}

// Whether a cell can face the observer, judged by nx alone: mu takes the
// sign of nx, so a cell whose nx has the wrong sign (or is 0 or not a
// number) faces away whatever the norm, without the root and the division.
inline bool MayFaceObserver(double nx, int TB) { return TB == 0 ? nx < 0 : nx > 0; }

struct CellLook {
    enum class Kind : std::uint8_t { Hidden, Visible, Irregular };
    Kind kind = Kind::Hidden;
    Color fill = Black, edge = Black;  // the polygon's fill and outline colours
    std::int32_t points[5][2] = {};    // points 1 to 5, rounded to whole pixels
};

// The cell's five projected points as depth X, horizontal Y and vertical Z
// (pixels), in the order of P1..P5.
struct CellCorners {
    double p[5][3] = {};
};

// One cell, seen in the "Paint" or "Grid" display (not "Dots"). WW is the
// limb-darkening coefficient, T the temperature (K), TB the hemisphere (0
// north, which turns the corners the other way round), granA and granB the
// granulation indexes, starNum, phi and theta the point tested against the
// spot; neckBlend applies the neck's Stefan-Boltzmann dimming of a temperature
// that is neither star's.
CellLook LookOfCell(const SimState& s, const CellCorners& c, double WW, double T, int TB, int granA, int granB,
                    int starNum, double phi, double theta, bool neckBlend);

}  // namespace orv
