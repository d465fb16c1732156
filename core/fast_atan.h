#pragma once
// atan2(y, x) in (-pi, pi] to about one unit in the last place, without the
// library's general path (which guards every case of over- and underflow and
// costs several times more): for the search loops that turn directions into
// grid angles many thousand times per frame.
//
// With t = min(|x|, |y|) / max(|x|, |y|) in [0, 1] and c = k/16 the nearest
// sixteenth,
//   atan(t) = atan(c) + atan(z),  z = (t - c)/(1 + t c),  |z| <= 1/32,
// and atan(z) = z - z^3/3 + ... + z^13/13 leaves out less than z^15/15, below
// 1e-24 there. The octant is restored by pi/2 - a, pi - a and the sign of y.
// The angles here are the nearest doubles to pi, not core/constants.h's
// decimal Pi: this is std::atan2 made cheaper, with the same values to
// rounding. Both arguments zero give 0; a NaN y with a nonzero x gives NaN,
// any other NaN gives 0; a zero y keeps no sign (-0 with x < 0 gives +pi,
// where the library gives -pi); infinities are not handled.
#include <cmath>

namespace orv {

inline double fastAtan2(double y, double x) {
    // atan(k/16), k = 0..16, each the nearest double.
    static constexpr double AtanSixteenths[17] = {
        0.0,
        0.06241880999595735,
        0.12435499454676144,
        0.18534794999569476,
        0.24497866312686414,
        0.3028848683749714,
        0.35877067027057225,
        0.4124104415973873,
        0.4636476090008061,
        0.5123894603107377,
        0.5585993153435624,
        0.6022873461349642,
        0.6435011087932844,
        0.6823165548747481,
        0.7188299996216245,
        0.7531512809621944,
        0.7853981633974483,
    };
    constexpr double NearestPi = 3.141592653589793, NearestHalfPi = 1.5707963267948966;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double num = steep ? ax : ay, den = steep ? ay : ax;
    if (!(den > 0)) return 0;
    if (!(num >= 0)) return num;  // NaN, kept out of the table's index
    const int k = static_cast<int>(num / den * 16 + 0.5);
    const double c = k * 0.0625;
    // c den and c num are exact but for the last bit of a product.
    const double z = (num - c * den) / (den + c * num), z2 = z * z;
    const double series =
        z * (1 - z2 * (1.0 / 3 - z2 * (1.0 / 5 - z2 * (1.0 / 7 - z2 * (1.0 / 9 - z2 * (1.0 / 11 - z2 * (1.0 / 13)))))));
    double a = AtanSixteenths[k] + series;
    if (steep) a = NearestHalfPi - a;
    if (x < 0) a = NearestPi - a;
    return y < 0 ? -a : a;
}

}  // namespace orv
