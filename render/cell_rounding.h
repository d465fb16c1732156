#pragma once
// The two roundings a painted cell goes through, shared by the cell shader
// and its fast paths (the walked star meshes and the looks worked out ahead
// on threads), so that all give the same pixels.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/guard.h"

namespace orv {

// |floor(Shade x c)| as the cell shader takes a colour component (0..255):
// kept at c when not finite, drawn as 0 outside 0..255.
inline double shadedComponent(double c, double shade) {
    const double v = std::fabs(std::floor(shade * c));
    if (std::isfinite(v)) c = v;
    return (c < 0 || c > 255) ? 0 : c;
}

// A pixel coordinate rounded to a vertex (halves to even, the current
// rounding mode); false when the rounding lies outside the 32-bit range or
// the value is not a number, where the cell shader would keep the vertex
// the cell before left.
inline bool roundedVertex(double value, std::int32_t& vertex) {
    if (!(value >= -2147483648.5 && value < 2147483647.5)) return false;
#if defined(__SSE2__)
    vertex = _mm_cvtsd_si32(_mm_set_sd(value));
#else
    vertex = static_cast<std::int32_t>(roundHalfEven(value));
#endif
    return true;
}

}  // namespace orv
