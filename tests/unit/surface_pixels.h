#pragma once
// Every pixel of a picture surface, row by row, for comparing two drawings.
#include <cstdint>
#include <vector>

#include "platform/picture_surface.h"

namespace orv {

inline std::vector<std::uint32_t> pixelsOf(const PictureSurface& view) {
    std::vector<std::uint32_t> all;
    for (int y = 0; y < view.ScaleHeight(); ++y) {
        const std::uint32_t* row = view.scanLine(y);
        all.insert(all.end(), row, row + view.ScaleWidth());
    }
    return all;
}

}  // namespace orv
