#pragma once
// The exact sum of one colour channel over a picture surface, read in place.
//
// A pixel of the surface is 0xFFRRGGBB. Channel 0 (luminance) counts
// blue + green + red of every pixel with equal weights, channels 1, 2, 3 the
// blue, green or red byte alone; any other channel has no pixel value and sums
// to 0. The result is exact integer arithmetic: a view of W x H pixels can
// reach W x H x 765.
#include <cstdint>

#include "platform/picture_surface.h"

namespace orv {

std::int64_t ChannelSum(const PictureSurface& view, int channel);

}  // namespace orv
