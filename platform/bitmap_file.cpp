/*
 * Composes a 24-bit bitmap in memory, headers first and then the rows, and hands it to
 * writeFileSafely in one piece. The put helpers append the low byte first, so the headers come out
 * little-endian whatever the host's byte order or struct padding. BitmapFileBytes repeats the
 * writer's row formula; a change to one must be made in the other.
 */
#include "platform/bitmap_file.h"

#include <vector>

#include "platform/safe_file.h"

namespace orv {
namespace {

void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

double BitmapFileBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const double rowBytes = static_cast<double>((static_cast<std::uint32_t>(width) * 3 + 3) & ~3u);
    return 54 + rowBytes * height;
}

bool writeBitmapFile(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     int strideWords, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "cannot write " + path + ": there is no image";
        return false;
    }
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 gives 15, then
    // 18, then 16, so one byte of padding; width 4 gives 12 and none.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t offset = 14 + 40;

    std::vector<unsigned char> out;
    out.reserve(offset + imageBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageBytes);  // file size
    put32(out, 0);                    // reserved
    put32(out, offset);               // offset of the pixel data
    // BITMAPINFOHEADER
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
    put16(out, 1);                                   // planes
    put16(out, 24);                                  // bits per pixel
    put32(out, 0);                                   // BI_RGB
    put32(out, imageBytes);
    put32(out, 3780);  // 96 dots per inch, in pixels per metre
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    // The pixels have their top row first, so y runs downwards to put the bottom row first, as the
    // positive height announces. The stride may exceed the width; the surplus pixels are passed
    // over, and the top byte of each pixel is dropped.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * strideWords;
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<unsigned char>(row[x] & 0xFF));          // blue
            out.push_back(static_cast<unsigned char>((row[x] >> 8) & 0xFF));   // green
            out.push_back(static_cast<unsigned char>((row[x] >> 16) & 0xFF));  // red
        }
        for (std::uint32_t p = static_cast<std::uint32_t>(width) * 3; p < rowBytes; ++p) out.push_back(0);
    }

    return writeFileSafely(
        path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), error);
}

}  // namespace orv
