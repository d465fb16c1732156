#pragma once
#include <cstdint>
#include <string>

namespace orv {

// Writes a Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits per
// pixel, rows bottom-up and padded to 4 bytes, no compression) from 32-bit
// pixels 0xAARRGGBB laid out top row first, strideWords pixels per row. An
// existing file is replaced. Returns false when the file cannot be written.
bool writeBitmapFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     int strideWords);

}  // namespace orv
