#pragma once
#include <cstdint>
#include <string>

namespace orv {

// Writes a Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits per
// pixel, rows bottom-up and padded to 4 bytes, no compression) from 32-bit
// pixels 0xAARRGGBB laid out top row first, strideWords pixels per row. The
// file is composed in memory and written safely (platform/safe_file.h): an
// existing file is replaced only by a complete one. Returns false with the
// reason when the file cannot be written.
bool writeBitmapFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     int strideWords, std::string& error);

// The size in bytes of such a file of width x height pixels: the two headers
// (54 bytes) and the rows of 3 bytes a pixel padded to 4.
double BitmapFileBytes(int width, int height);

}  // namespace orv
