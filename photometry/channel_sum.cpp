#include "photometry/channel_sum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {
namespace {

// The bytes of a 0xFFRRGGBB pixel that a channel counts.
std::uint32_t channelMask(int channel) {
    switch (channel) {
        case 0: return 0x00FFFFFFu;  // blue, green, red
        case 1: return 0x000000FFu;  // blue
        case 2: return 0x0000FF00u;  // green
        case 3: return 0x00FF0000u;  // red
        default: return 0;
    }
}

// Sum of the masked bytes of n pixels. With SSE2 four pixels are masked at a
// time and their bytes added by the sum of absolute differences against zero,
// which adds eight bytes into each 64-bit lane exactly; the tail, and machines
// without SSE2, take the bytes one pixel at a time.
std::uint64_t maskedByteSum(const std::uint32_t* p, int n, std::uint32_t mask) {
    std::uint64_t total = 0;
    int x = 0;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
    const __m128i zero = _mm_setzero_si128();
    // Two accumulators, eight pixels a step: the additions of one group do
    // not wait for those of the other (integer sums, so the order is free).
    __m128i acc = _mm_setzero_si128(), acc2 = _mm_setzero_si128();
    for (; x + 8 <= n; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + 4));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(v, m), zero));
        acc2 = _mm_add_epi64(acc2, _mm_sad_epu8(_mm_and_si128(w, m), zero));
    }
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_and_si128(v, m), zero));
    }
    acc = _mm_add_epi64(acc, acc2);
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    total = lanes[0] + lanes[1];
#endif
    for (; x < n; ++x) {
        const std::uint32_t v = p[x] & mask;
        total += (v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF);
    }
    return total;
}

}  // namespace

std::int64_t ChannelSum(const PictureSurface& view, int channel) {
    const std::uint32_t mask = channelMask(channel);
    if (mask == 0) return 0;
    // Only the drawn columns of each row can hold light: every pixel outside
    // them is black.
    const PictureSurface::PixelBox box = view.drawnBox();
    std::uint64_t total = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        const std::uint32_t* row = view.scanLine(y);
        if (row == nullptr) return 0;
        const PictureSurface::ColumnSpan span = view.drawnSpan(y);
        if (!span.empty()) total += maskedByteSum(row + span.x0, span.x1 - span.x0 + 1, mask);
    }
    return static_cast<std::int64_t>(total);
}

}  // namespace orv
