#pragma once
#include <cstdint>

namespace orv {

// A 24-bit colour value: red + 256 x green + 65536 x blue, each component 0..255.
using Color = std::uint32_t;

// Builds a colour; a component above 255 counts as 255 (and one below 0 as 0).
constexpr Color Rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<Color>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return c(r) + 256u * c(g) + 65536u * c(b);
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFFu); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFFu); }

inline constexpr Color Black = Rgb(0, 0, 0);
inline constexpr Color White = Rgb(255, 255, 255);

}  // namespace orv
