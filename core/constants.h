#pragma once
// Angle constants. The program uses the decimal 3.14159265358979 for pi, not the
// double nearest to pi: every angle (phase, inclination, mesh longitudes) is
// computed with it, and results such as the phase at which the animation wraps
// or the integer angle of an eclipse frame depend on that choice.
namespace orv {
inline constexpr double Pi = 3.14159265358979;
inline constexpr double TwoPi = 6.28318530717958;     // 2 x Pi, exactly in decimal
inline constexpr double HalfPi = 1.570796326794895;   // Pi / 2, exactly in decimal
}  // namespace orv
