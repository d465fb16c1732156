#include "platform/picture_surface.h"

#include <QBuffer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bitmap_file.h"
#include "platform/safe_file.h"
#include "platform/small_quotient.h"

namespace orv {
namespace {

// A name ending in ".png", in any case.
bool namesPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

int px(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0e6, 1.0e6);  // far outside any view; keeps int conversion defined
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

void PictureSurface::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_ && !image_.isNull()) return;
    image_ = QImage(width, height, QImage::Format_RGB32);
    bits_ = reinterpret_cast<std::uint32_t*>(image_.bits());
    width_ = width;
    height_ = height;
    stride_ = static_cast<int>(image_.bytesPerLine() / 4);
    // A new image holds no known pixels.
    drawn_ = {0, 0, width_ - 1, height_ - 1};
    bands_.assign(static_cast<std::size_t>((height_ + DrawnBandRows - 1) >> DrawnBandShift), ColumnSpan{0, width_ - 1});
    Clear();
}

void PictureSurface::Clear() {
    if (bits_ && !drawn_.empty()) {
        const std::uint32_t black = toArgb(Black);
        for (int b = drawn_.y0 >> DrawnBandShift, last = drawn_.y1 >> DrawnBandShift; b <= last; ++b) {
            ColumnSpan& span = bands_[static_cast<std::size_t>(b)];
            if (span.empty()) continue;
            const int y0 = std::max(b << DrawnBandShift, drawn_.y0);
            const int y1 = std::min((b << DrawnBandShift) + DrawnBandRows - 1, drawn_.y1);
            const int n = span.x1 - span.x0 + 1;
            for (int y = y0; y <= y1; ++y) {
                std::uint32_t* row = bits_ + static_cast<std::size_t>(y) * stride_ + span.x0;
                std::fill(row, row + n, black);
            }
            span = ColumnSpan{};
        }
    }
    drawn_ = PixelBox{};
    notify();
}

[[gnu::always_inline]] inline void PictureSurface::markDrawnInside(int x0, int y0, int x1, int y1) {
    if (drawn_.empty()) {
        drawn_ = PixelBox{x0, y0, x1, y1};
    } else {
        drawn_.x0 = std::min(drawn_.x0, x0), drawn_.y0 = std::min(drawn_.y0, y0);
        drawn_.x1 = std::max(drawn_.x1, x1), drawn_.y1 = std::max(drawn_.y1, y1);
    }
    // The first band, the last and the one half way (all of them for rows
    // within three bands, as most cells' are), then any others.
    const int first = y0 >> DrawnBandShift, last = y1 >> DrawnBandShift;
    ColumnSpan* const bands = bands_.data();
    const auto add = [bands, x0, x1](int b) {
        bands[b].x0 = std::min(bands[b].x0, x0), bands[b].x1 = std::max(bands[b].x1, x1);
    };
    add(first), add((first + last) >> 1), add(last);
    if (last - first > 2) [[unlikely]]
        for (int b = first + 1; b < last; ++b) add(b);
}

void PictureSurface::markDrawn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    x0 = std::max<std::int64_t>(x0, 0), y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, width_ - 1), y1 = std::min<std::int64_t>(y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    markDrawnInside(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
}

void PictureSurface::markPenBox(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t lo = DrawWidth <= 1 ? 0 : -(DrawWidth - 1) / 2;
    const std::int64_t hi = DrawWidth <= 1 ? 0 : DrawWidth / 2;
    markDrawn(x0 + lo, y0 + lo, x1 + hi, y1 + hi);
}

void PictureSurface::hline(int x0, int x1, int y, std::uint32_t argb) {
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    if (x0 > x1) return;
    std::uint32_t* row = bits_ + static_cast<std::size_t>(y) * stride_;
    std::fill(row + x0, row + x1 + 1, argb);
}

void PictureSurface::penDot(int x, int y, std::uint32_t argb) {
    if (DrawWidth <= 1) {
        plot(x, y, argb);
        return;
    }
    int lo = -(DrawWidth - 1) / 2, hi = DrawWidth / 2;
    for (int dy = lo; dy <= hi; ++dy) hline(x + lo, x + hi, y + dy, argb);
}

// Bresenham's line, both end points included. With A = |x1 - x0| and
// B = |y1 - y0|, the walk takes one pixel per step along the longer side
// (N = max(A, B) steps, k = 0..N) and the other coordinate moves by
// floor((2 k m + N) / 2N) at step k (m = min(A, B): the rounding of k m / N,
// halves up); its error term at offsets (i, j) from the start is
// (j + 1) A - (i + 1) B. So the walk can start at the first step whose dot
// reaches the image and stop after the last, with the same pixels: at a large
// zoom a cell's outline runs billions of pixels off the view. Vertices may
// lie anywhere in the 32-bit range, hence the 64- and 128-bit terms.
void PictureSurface::penLine(int x0, int y0, int x1, int y1, std::uint32_t argb) {
    const int lo = DrawWidth <= 1 ? 0 : -(DrawWidth - 1) / 2, hi = DrawWidth <= 1 ? 0 : DrawWidth / 2;
    // A dot at (x, y) reaches the image when x + hi >= 0 and x + lo < width
    // (likewise in y): the coordinates whose dots do.
    const std::int64_t xMin = -std::int64_t{hi}, xMax = std::int64_t{width_} - 1 - lo;
    const std::int64_t yMin = -std::int64_t{hi}, yMax = std::int64_t{height_} - 1 - lo;
    if (std::max(x0, x1) < xMin || std::min(x0, x1) > xMax || std::max(y0, y1) < yMin || std::min(y0, y1) > yMax)
        return;
    const std::int64_t A = std::abs(std::int64_t{x1} - x0), B = std::abs(std::int64_t{y1} - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = A >= B;
    const std::int64_t N = xMajor ? A : B, m = xMajor ? B : A;
    // The other coordinate's offset at step k, never decreasing in k.
    const auto minorAt = [N, m](std::int64_t k) -> std::int64_t {
        if (N == 0) return 0;
        return static_cast<std::int64_t>((2 * static_cast<__int128>(k) * m + N) / (2 * static_cast<__int128>(N)));
    };
    std::int64_t first = 0, last = N;
    const bool inside = std::min(x0, x1) >= xMin && std::max(x0, x1) <= xMax && std::min(y0, y1) >= yMin &&
                        std::max(y0, y1) <= yMax;
    if (!inside) {
        // The offsets along a side, from start c0 in direction sc, that keep
        // the coordinate within [cMin, cMax].
        const auto offsets = [](std::int64_t c0, int sc, std::int64_t cMin, std::int64_t cMax, std::int64_t& from,
                                std::int64_t& to) {
            from = sc > 0 ? cMin - c0 : c0 - cMax;
            to = sc > 0 ? cMax - c0 : c0 - cMin;
        };
        std::int64_t majorFrom, majorTo, minorFrom, minorTo;
        offsets(xMajor ? x0 : y0, xMajor ? sx : sy, xMajor ? xMin : yMin, xMajor ? xMax : yMax, majorFrom, majorTo);
        offsets(xMajor ? y0 : x0, xMajor ? sy : sx, xMajor ? yMin : xMin, xMajor ? yMax : xMax, minorFrom, minorTo);
        first = std::max(first, majorFrom);
        last = std::min(last, majorTo);
        // The first step whose offset reaches minorFrom, the last within minorTo.
        std::int64_t l = 0, h = N + 1;
        while (l < h) {
            const std::int64_t k = l + (h - l) / 2;
            if (minorAt(k) >= minorFrom)
                h = k;
            else
                l = k + 1;
        }
        first = std::max(first, l);
        l = -1, h = N;
        while (l < h) {
            const std::int64_t k = h - (h - l) / 2;
            if (minorAt(k) <= minorTo)
                l = k;
            else
                h = k - 1;
        }
        last = std::min(last, l);
        if (first > last) return;
    }
    const std::int64_t minorFirst = minorAt(first);
    const std::int64_t iOff = xMajor ? first : minorFirst, jOff = xMajor ? minorFirst : first;
    int x = static_cast<int>(x0 + sx * iOff), y = static_cast<int>(y0 + sy * jOff);
    const std::int64_t dx = A, dy = -B;
    std::int64_t err = static_cast<std::int64_t>(static_cast<__int128>(jOff + 1) * A - static_cast<__int128>(iOff + 1) * B);
    for (std::int64_t k = first;; ++k) {
        penDot(x, y, argb);
        if (k == last) break;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void PictureSurface::DrawLine(double x1, double y1, double x2, double y2, Color c) {
    if (!bits_) return;
    const int ax = px(x1), ay = px(y1), bx = px(x2), by = px(y2);
    markPenBox(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    penLine(ax, ay, bx, by, toArgb(c));
    notify();
}

void PictureSurface::DrawBox(double x1, double y1, double x2, double y2, Color c) {
    if (!bits_) return;
    int l = px(x1), t = px(y1), r = px(x2), b = px(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    markPenBox(l, t, r, b);
    if (FillStyle == 0)
        for (int y = t + 1; y < b; ++y) hline(l + 1, r - 1, y, toArgb(FillColor));
    std::uint32_t a = toArgb(c);
    penLine(l, t, r, t, a);
    penLine(r, t, r, b, a);
    penLine(r, b, l, b, a);
    penLine(l, b, l, t, a);
    notify();
}

// The disc is the set of pixels within radius + 1/2 of the centre (so that a
// radius-r circle spans 2r + 1 pixels); its rim, the pixels of the disc with a
// horizontal or vertical neighbour outside it, is the outline. The dots of the
// "Dots" display (radius 1) are thus solid 3 x 3 dots.
void PictureSurface::DrawCircle(double x, double y, double radius, Color c) {
    if (!bits_ || !std::isfinite(radius)) return;
    int cx = px(x), cy = px(y);
    double r = std::fabs(radius);
    if (r > 1.0e5) return;
    double lim = (r + 0.5) * (r + 0.5) - 0.25;  // r*r + r: keeps the four axis tips
    auto inside = [&](std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy <= lim; };
    int n = static_cast<int>(std::ceil(r)) + 1;
    std::uint32_t fill = toArgb(FillColor), edge = toArgb(c);
    markDrawn(std::int64_t{cx} - n, std::int64_t{cy} - n, std::int64_t{cx} + n, std::int64_t{cy} + n);
    for (int dy = -n; dy <= n; ++dy) {
        for (int dx = -n; dx <= n; ++dx) {
            if (!inside(dx, dy)) continue;
            // A circle under two pixels in radius is all rim: a dot of its colour.
            bool rim = r < 2 || !inside(dx + 1, dy) || !inside(dx - 1, dy) || !inside(dx, dy + 1) ||
                       !inside(dx, dy - 1);
            if (rim)
                plot(cx + dx, cy + dy, edge);
            else if (FillStyle == 0)
                plot(cx + dx, cy + dy, fill);
        }
    }
    notify();
}

// Scanline fill by the even-odd rule. Vertex coordinates are pixel centres; a
// pixel is filled when its centre lies inside (edges counted half-open in y
// and x, so shared edges are not filled twice); the outline then covers the
// boundary pixels.
//
// The star view draws one small polygon per visible cell, tens of thousands a
// frame. The pixels filled on scanline y start at the crossing
//   x = ceil(x0 + (y - y0) dx / dy)
// of each edge, evaluated in double precision as written. For an edge whose
// coordinates stay below 2^22 in size (every edge of a cell on or near the
// view) the same whole number is stepped from one scanline to the next in
// exact integer arithmetic, quotient and remainder of (y - y0) dx / dy, with
// one division per edge instead of one per scanline. The two agree: when the
// exact value is a whole number the double quotient is exact too; otherwise
// it lies at least 1/|dy| > 2^-22 from any whole number, while the double
// evaluation is off by less than 2^-28, so both round up to the same integer.
// Larger edges (vertices far off the view) keep the double formula.
namespace {

constexpr std::int64_t ExactLimit = std::int64_t{1} << 22;

struct FillEdge {
    std::int64_t x0, y0, dx, dy;  // start vertex and the step to the end vertex (any 32-bit vertices)
    int ylo, yhi;                 // scanlines crossed: ylo <= y < yhi
    bool exact;                   // stepped in integers (coordinates below ExactLimit)
    // Exact stepping: the crossing on the current scanline is x0 + q, with
    // (y - y0) dx / dy = q - r / D, 0 <= r < D; each scanline adds
    // dx / dy = sq + sr / D (floor division) to it.
    std::int64_t q, r, D, sq, sr;
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t d = a / b;
    if (a % b != 0 && a < 0) --d;
    return d;
}

// An edge from a to b that crosses scanlines, set up for its first scanline
// at or below yFirst.
FillEdge makeEdge(const std::int32_t* a, const std::int32_t* b, int yFirst) {
    FillEdge e{};
    e.x0 = a[0], e.y0 = a[1], e.dx = std::int64_t{b[0]} - a[0], e.dy = std::int64_t{b[1]} - a[1];
    e.ylo = std::min(a[1], b[1]), e.yhi = std::max(a[1], b[1]);
    const auto small = [](std::int64_t v) { return v > -ExactLimit && v < ExactLimit; };
    e.exact = small(a[0]) && small(a[1]) && small(std::int64_t{b[0]} - a[0]) && small(std::int64_t{b[1]} - a[1]);
    if (!e.exact) return e;
    // (y - y0) dx / dy with a positive denominator.
    e.D = e.dy > 0 ? e.dy : -static_cast<std::int64_t>(e.dy);
    const std::int64_t S = e.dy > 0 ? e.dx : -static_cast<std::int64_t>(e.dx);
    const int y = std::max(e.ylo, yFirst);
    const std::int64_t num = static_cast<std::int64_t>(y - e.y0) * S;
    e.q = -floorDiv(-num, e.D);  // ceil(num / D)
    e.r = e.q * e.D - num;
    e.sq = floorDiv(S, e.D);
    e.sr = S - e.sq * e.D;
    return e;
}

// The first pixel at or right of the edge's crossing with scanline y (an
// exact edge must be asked for its scanlines in order, one after another).
int crossing(FillEdge& e, int y) {
    if (!e.exact) {
        const double x = e.x0 + static_cast<double>(y - e.y0) * e.dx / e.dy;
        return static_cast<int>(std::ceil(x));
    }
    const int cx = static_cast<int>(e.x0 + e.q);
    e.q += e.sq;
    e.r -= e.sr;
    if (e.r < 0) e.r += e.D, e.q += 1;
    return cx;
}

// Insertion into the sorted crossings of a scanline (two to four for a cell).
// The spans depend only on the sorted set, not on the order of insertion.
void insertSorted(int* xs, int& n, int cx) {
    int m = n++;
    while (m > 0 && xs[m - 1] > cx) xs[m] = xs[m - 1], --m;
    xs[m] = cx;
}

// Polygons of at most BucketRows scanlines and BucketWidth edges (every cell)
// are filled edge by edge: each edge drops its crossings into the rows it
// spans, then each row is sorted and filled. The pixels are those of the
// scanline-by-scanline loop; the work per row and edge test is gone.
constexpr int BucketRows = 128, BucketWidth = 8;

// The pixels x0..x1 of row y (which lies in the image), cut to the image.
void fillSpan(std::uint32_t* bits, int stride, int width, int x0, int x1, int y, std::uint32_t argb) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 > x1) return;
    // A cell's spans are a few pixels to a few tens long: a plain loop beats
    // the set-up of a vectorised fill there.
    std::uint32_t* p = bits + static_cast<std::size_t>(y) * stride + x0;
    for (int n = x1 - x0 + 1; n > 0; --n) *p++ = argb;
}

// Rows ymin..ymax (inside the image, fewer than BucketRows) of a polygon of at
// most BucketWidth edges.
void fillByEdges(std::uint32_t* bits, int stride, int width, FillEdge* edges, int nEdges, int ymin, int ymax,
                 std::uint32_t fill) {
    int rowXs[BucketRows][BucketWidth];
    int rowCount[BucketRows] = {};
    for (int k = 0; k < nEdges; ++k) {
        FillEdge& e = edges[k];
        const int first = std::max(e.ylo, ymin), last = std::min(e.yhi - 1, ymax);
        for (int y = first; y <= last; ++y) {
            const int row = y - ymin;
            insertSorted(rowXs[row], rowCount[row], crossing(e, y));
        }
    }
    for (int y = ymin; y <= ymax; ++y) {
        const int* xs = rowXs[y - ymin];
        const int n = rowCount[y - ymin];
        for (int k = 0; k + 1 < n; k += 2) fillSpan(bits, stride, width, xs[k], xs[k + 1] - 1, y, fill);
    }
}

// Bresenham's line with width 1, both end points included, for end points
// inside the image (so every pixel of the line is): the pixels of the classic
// loop (penLine), in the same order. With e the error term and 2e compared
// with dy <= 0 (x steps when 2e >= dy) and dx >= 0 (y steps when 2e <= dx):
// on a line with dx >= -dy, e >= dy/2 holds at every step (it holds for the
// first, e = dx + dy >= 0; after both steps e' = e + dx + dy >= e; after an x
// step alone e' = e + dy > dx/2 + dy >= dy/2), so x steps every time and the
// line is dx steps long; on a steeper line e <= dx/2 holds likewise, y steps
// every time and the line is -dy steps long. Both cases are one loop: with
// M the major and m the minor length (M >= m), the x-major case runs
// e = dx - |dy| = M - m, minor step when 2e <= M, e += -m (+ M on a minor
// step); the y-major case runs the same on f = -e (f starts at |dy| - dx =
// M - m, and 2e >= dy is 2f <= M). The loop takes the major step always and
// the minor one on the error term, so a cell's five edges take one loop with
// no branch on their slope.
void thinLineInside(std::uint32_t* bits, int stride, int x0, int y0, int x1, int y1, std::uint32_t argb) {
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const std::ptrdiff_t stepX = x0 < x1 ? 1 : -1;
    const std::ptrdiff_t stepY = (y0 < y1 ? 1 : -1) * static_cast<std::ptrdiff_t>(stride);
    const bool xMajor = adx >= ady;
    const int M = xMajor ? adx : ady, m = xMajor ? ady : adx;
    const std::ptrdiff_t majorStep = xMajor ? stepX : stepY, minorStep = xMajor ? stepY : stepX;
    std::uint32_t* p = bits + static_cast<std::size_t>(y0) * stride + x0;
    *p = argb;
    // The minor step is taken by a mask, not a branch: its pattern changes
    // from one short edge to the next, so a branch there is often
    // mispredicted. 2e <= M is t = floor(M / 2) - e >= 0, so the sign of t
    // (shifted arithmetically) is the mask of the steps without a minor step;
    // a minor step adds M - m to e, the others -m. Kept as t, the error term
    // waits on three simple operations a pixel.
    // All in pointer-sized integers, so that the mask needs no widening.
    const std::ptrdiff_t onMinor = M - m, major = M;
    std::ptrdiff_t t = (M >> 1) - onMinor;  // e starts at M - m
    const std::ptrdiff_t diagonalStep = majorStep + minorStep;
    for (int n = M; n > 0; --n) {
        // All ones when the minor step is not taken (digits: the bits below the sign).
        const std::ptrdiff_t straight = t >> std::numeric_limits<std::ptrdiff_t>::digits;
        t = t - onMinor + (major & straight);
        p += diagonalStep - (minorStep & straight);
        *p = argb;
    }
}

// Pixels p[0 .. n-1] set to argb. With SSE2 a span of four or more is set
// four pixels at a time, the last group ending at the span's last pixel (it
// may overlap the one before): a short span costs a few stores and one
// well-predicted loop instead of a loop and a tail of single pixels.
// Built into each row loop that calls it: a cell's rows are a few pixels
// long, and a call a row costs about as much as the row's stores.
[[gnu::always_inline]] inline void fillPixels(std::uint32_t* p, int n, std::uint32_t argb) {
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(argb));
        std::uint32_t* const last = p + n - 4;
        if (n <= 16) {
            // A cell's span: four groups at min(4 i, n - 4), the later ones
            // repeating the span's last pixels, and no loop whose end moves
            // from row to row.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + std::min(4, n - 4)), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + std::min(8, n - 4)), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), v);
            return;
        }
        for (; p < last; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), v);
        return;
    }
    if (n > 0) {
        p[0] = argb;
        p[std::min(1, n - 1)] = argb;
        p[std::min(2, n - 1)] = argb;
    }
#else
    for (; n > 0; --n) *p++ = argb;
#endif
}

// The pixels of thinLineInside(x0, y0, x1, y1) that lie in rows rowLo ..
// rowHi: Bresenham's loop as penLine runs it (the same pixels), each pixel
// kept or skipped by its row.
void thinLineInRows(std::uint32_t* bits, int stride, int x0, int y0, int x1, int y1, std::uint32_t argb, int rowLo,
                    int rowHi) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (y0 >= rowLo && y0 <= rowHi) bits[static_cast<std::size_t>(y0) * stride + x0] = argb;
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// The widest image the short path draws in: the quotients of its edges' set-up
// (|dx| below the width over dy below BucketRows) stay within smallQuotient's
// limits.
constexpr int SmallWidth = SmallQuotientLimit / 2;
static_assert(BucketRows <= SmallDivisorLimit);

// The crossings of edge a-b (not horizontal) with its scanlines, top to
// bottom, handed to put(row, x) with row counted from ymin. The edge is taken
// from its upper vertex, where the crossing is that vertex's own x (the
// exact value of the scanline formula at y = ylo, whichever way the edge was
// given), and stepped in 32-bit integers (coordinates below the image size,
// at most SmallWidth), with one quotient per edge.
template <class Put>
void edgeCrossings(const std::int32_t* a, const std::int32_t* b, int ymin, Put put) {
    const std::int32_t* top = a[1] < b[1] ? a : b;
    const std::int32_t* bottom = a[1] < b[1] ? b : a;
    // Crossing on scanline y: top x + ceil((y - ylo) S / D), D > 0,
    // kept as cx with (y - ylo) S / D = (cx - top x) - r / D, 0 <= r < D.
    const int D = bottom[1] - top[1], S = bottom[0] - top[0];
    // floor(S / D) and the remainder, from the quotient of |S|.
    const int absS = S < 0 ? -S : S;
    const int qa = smallQuotient(absS, D), ra = absS - qa * D;
    const int sq = S < 0 ? -qa - (ra != 0) : qa, sr = S - sq * D;
    int cx = top[0], r = 0;
    for (int row = top[1] - ymin, end = bottom[1] - ymin; row < end; ++row) {
        put(row, cx);
        cx += sq;
        r -= sr;
        const int borrow = r >> 31;  // -1 when r went below zero
        r += D & borrow;
        cx -= borrow;
    }
}

// Whether the rows of the vertices, followed round the polygon, go down once
// and up once (horizontal steps aside): a y-monotone polygon, such as every
// cell seen as a convex quadrilateral and most cells with their tooth. Round
// a closed polygon the rows go down as far as they go up, at least from ymin
// to ymax and back; exactly that far when they turn only at the two ends. So
// the polygon is monotone when its steps down add up to ymax - ymin. (A
// polygon all in one row passes too: it crosses no scanline, and either fill
// sets no pixel of it.)
template <int N>
bool monotoneInY(const std::int32_t points[][2], int count, int ymin, int ymax) {
    if constexpr (N > 0) count = N;
    int descent = 0;
    for (int k = 0; k < count; ++k) descent += std::max(points[k + 1 < count ? k + 1 : 0][1] - points[k][1], 0);
    return descent == ymax - ymin;
}

// An edge of a monotone polygon's chain, from its upper end at row start
// (counted from ymin) and x, to row end: its crossings stepped as in
// edgeCrossings.
struct ChainEdge {
    int x, start, end, D, sq, sr;
};

ChainEdge chainEdge(const std::int32_t* top, const std::int32_t* bottom, int ymin) {
    const int D = bottom[1] - top[1], S = bottom[0] - top[0];
    const int absS = S < 0 ? -S : S;
    const int qa = smallQuotient(absS, D), ra = absS - qa * D;
    const int sq = S < 0 ? -qa - (ra != 0) : qa;
    return ChainEdge{top[0], top[1] - ymin, bottom[1] - ymin, D, sq, S - sq * D};
}

// The fill of a y-monotone polygon (rows ymin .. ymax - 1) walked down both
// chains at once, a row's span set as soon as its two crossings are known:
// one loop over the rows instead of one an edge and one more for the spans.
// The edges going down follow one another round the polygon from the one
// leaving row ymin; those going up, the other way round from the one that
// reaches it.
template <int N>
void fillMonotoneByChains(std::uint32_t* bits, int stride, const std::int32_t points[][2], int count, int ymin,
                          int ymax, std::uint32_t fill) {
    if constexpr (N > 0) count = N;
    if (ymax == ymin) return;  // no row to fill, and no edge going down or up
    ChainEdge downs[BucketWidth], ups[BucketWidth];
    int nDown = 0, nUp = 0, d = 0, u = 0;
    for (int k = 0; k < count; ++k) {
        const std::int32_t* a = points[k];
        const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
        if (a[1] < b[1]) {
            if (a[1] == ymin) d = nDown;
            downs[nDown++] = chainEdge(a, b, ymin);
        } else if (a[1] > b[1]) {
            if (b[1] == ymin) u = nUp;
            ups[nUp++] = chainEdge(b, a, ymin);
        }
    }
    ChainEdge down = downs[d], up = ups[u];
    int cxDown = down.x, rDown = 0, cxUp = up.x, rUp = 0;
    std::uint32_t* line = bits + static_cast<std::size_t>(ymin) * stride;
    for (int row = 0; row < ymax - ymin; ++row, line += stride) {
        if (row == down.end) {
            d = d + 1 < nDown ? d + 1 : 0;
            down = downs[d], cxDown = down.x, rDown = 0;
        }
        if (row == up.end) {
            u = u > 0 ? u - 1 : nUp - 1;
            up = ups[u], cxUp = up.x, rUp = 0;
        }
        const int lo = std::min(cxDown, cxUp), hi = std::max(cxDown, cxUp);
        fillPixels(line + lo, hi - lo, fill);
        cxDown += down.sq, rDown -= down.sr;
        const int borrowDown = rDown >> 31;  // -1 when r went below zero
        rDown += down.D & borrowDown, cxDown -= borrowDown;
        cxUp += up.sq, rUp -= up.sr;
        const int borrowUp = rUp >> 31;
        rUp += up.D & borrowUp, cxUp -= borrowUp;
    }
}

// A polygon of at most BucketWidth points, every vertex inside the image
// and fewer than BucketRows scanlines tall (every cell of a star on the
// view): filled and outlined with the pixels of the general path, with the
// work per polygon cut down.
// N > 0 is the point count known at compile time (a cell's five), so that
// the loops over the points unroll; N = 0 takes count.
// Only rows rowLo .. rowHi are written (ymin .. ymax for the whole polygon),
// so that bands of rows can be drawn on several threads at once.
// Banded false draws the whole polygon (rowLo = ymin, rowHi = ymax) without
// the tests for the band.
// Skip >= 0 leaves the outline's edge from point Skip to the next one out of
// the general loop (the caller draws it, or proves it drawn over); polygons
// within two columns and two rows still set all their vertices, which are
// every pixel of their edges.
template <int N, bool Banded, int Skip = -1>
[[gnu::always_inline]] inline void fillSmallInside(std::uint32_t* bits, int stride, const std::int32_t points[][2], int count, int ymin,
                     int ymax, std::uint32_t fill, bool filled, bool outlined, std::uint32_t edge, int rowLo,
                     int rowHi) {
    if constexpr (N > 0) count = N;
    if (outlined) {
        // Vertices within two columns and two rows (most cells of a fine
        // mesh): each edge is at most one step long, so the outline is the
        // vertices; the only row filled is ymin, from the crossing of one
        // edge leaving it to before the other's, and those crossings are the
        // x of vertices on that row, so a filled pixel is a vertex too. The
        // polygon is its vertices in the outline's colour.
        int xmin = points[0][0], xmax = points[0][0];
        for (int k = 1; k < count; ++k) xmin = std::min(xmin, points[k][0]), xmax = std::max(xmax, points[k][0]);
        if (xmax - xmin <= 1 && ymax - ymin <= 1) {
            for (int k = 0; k < count; ++k)
                if (!Banded || (points[k][1] >= rowLo && points[k][1] <= rowHi))
                    bits[static_cast<std::size_t>(points[k][1]) * stride + points[k][0]] = edge;
            return;
        }
    }
    // The filled rows of the band, counted from ymin.
    const int bandFirst = Banded ? std::max(rowLo, ymin) - ymin : 0;
    const int bandLast = Banded ? std::min(rowHi, ymax) - ymin : ymax - ymin;
    if (!Banded && filled && monotoneInY<N>(points, count, ymin, ymax)) {
        fillMonotoneByChains<N>(bits, stride, points, count, ymin, ymax, fill);
    } else if (filled && monotoneInY<N>(points, count, ymin, ymax)) {
        // The edges going down tile the rows ymin .. ymax - 1 (edges are
        // half-open in y), and so do the edges going up: each of those rows
        // has exactly two crossings, one of each chain, and its span runs
        // from the smaller to before the larger. Row ymax has none.
        int down[BucketRows], up[BucketRows];
        for (int k = 0; k < count; ++k) {
            const std::int32_t* a = points[k];
            const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
            if (a[1] == b[1]) continue;  // horizontal edges cross no scanline
            int* xs = a[1] < b[1] ? down : up;
            edgeCrossings(a, b, ymin, [xs](int row, int x) { xs[row] = x; });
        }
        std::uint32_t* line = bits + static_cast<std::size_t>(ymin + bandFirst) * stride;
        const int rowEnd = std::min(bandLast + 1, ymax - ymin);
        for (int row = bandFirst; row < rowEnd; ++row, line += stride) {
            const int lo = std::min(down[row], up[row]), hi = std::max(down[row], up[row]);
            fillPixels(line + lo, hi - lo, fill);
        }
    } else if (filled) {
        int rowXs[BucketRows][BucketWidth];
        int rowCount[BucketRows];
        const int rows = ymax - ymin + 1;
        for (int k = 0; k < rows; ++k) rowCount[k] = 0;
        for (int k = 0; k < count; ++k) {
            const std::int32_t* a = points[k];
            const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
            if (a[1] == b[1]) continue;  // horizontal edges cross no scanline
            edgeCrossings(a, b, ymin, [&rowXs, &rowCount](int row, int x) { insertSorted(rowXs[row], rowCount[row], x); });
        }
        for (int row = bandFirst; row <= bandLast && row < rows; ++row) {
            const int* xs = rowXs[row];
            const int n = rowCount[row];
            std::uint32_t* line = bits + static_cast<std::size_t>(ymin + row) * stride;
            for (int k = 0; k + 1 < n; k += 2) fillPixels(line + xs[k], xs[k + 1] - xs[k], fill);
        }
    }
    if (outlined)
        for (int k = 0; k < count; ++k) {
            if (k == Skip) continue;
            const std::int32_t* a = points[k];
            const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
            const int top = std::min(a[1], b[1]), bottom = std::max(a[1], b[1]);
            if (!Banded || (top >= rowLo && bottom <= rowHi))
                thinLineInside(bits, stride, a[0], a[1], b[0], b[1], edge);
            else if (bottom >= rowLo && top <= rowHi)
                thinLineInRows(bits, stride, a[0], a[1], b[0], b[1], edge, rowLo, rowHi);
        }
}

}  // namespace

// Bresenham's line from a to b and from b to a: with M the longer and m the
// shorter side, the pixel k steps along the long side is n_k = floor((k m +
// floor(M/2)) / M) steps along the short side one way and M - n_{M-k} the other.
// The two agree unless k m = M/2 (mod M) for some k (a tie, broken towards
// the start both ways), which has a solution exactly when M is even and
// gcd(m, M) divides M/2: when m has fewer factors two than M. So the pixels
// are the same when m has no set bit below M's lowest (m = 0 included).
namespace {
bool reversedLineSamePixels(const std::int32_t a[2], const std::int32_t b[2]) {
    const int adx = std::abs(b[0] - a[0]), ady = std::abs(b[1] - a[1]);
    const int M = std::max(adx, ady), m = std::min(adx, ady);
    return (m & ((M & -M) - 1)) == 0;
}
}  // namespace

// Marks the polygon's box as drawn and, for the short path (a polygon of at
// most BucketWidth points, every vertex inside the image, fewer than
// BucketRows rows, a thin pen), fills and outlines it; false when the
// general path must draw it. N as for fillSmallInside.
template <int N, int Skip>
bool PictureSurface::fillSmallPolygon(const std::int32_t points[][2], int count, HeldEdge* held) {
    if constexpr (N > 0) count = N;
    // The fill lies within the vertices' bounding box, the outline within it
    // widened by the pen.
    int xmin = points[0][0], xmax = points[0][0], ymin = points[0][1], ymax = points[0][1];
    for (int k = 1; k < count; ++k) {
        xmin = std::min(xmin, points[k][0]);
        xmax = std::max(xmax, points[k][0]);
        ymin = std::min(ymin, points[k][1]);
        ymax = std::max(ymax, points[k][1]);
    }
    const bool inside = xmin >= 0 && ymin >= 0 && xmax < width_ && ymax < height_;
    const bool small =
        inside && count <= BucketWidth && DrawWidth <= 1 && ymax - ymin < BucketRows && width_ <= SmallWidth;
    if (Skip >= 0 && held->held) {
        // The held edge is every pixel of this polygon's first edge when
        // that edge is the same two points the other way round with the same
        // pixels, and the short path draws this polygon (its outline comes
        // last): this polygon sets them all after anything the held edge
        // could have changed. Otherwise it is drawn now, before this one.
        // (All parts worked out, with no branch between them: the outcome
        // varies from cell to cell and would often be mispredicted.)
        const bool drawnOver = small & (points[0][0] == held->to[0]) & (points[0][1] == held->to[1]) &
                               (points[1][0] == held->from[0]) & (points[1][1] == held->from[1]) &
                               reversedLineSamePixels(held->from, held->to);
        if (!drawnOver)
            thinLineInside(bits_, stride_, held->from[0], held->from[1], held->to[0], held->to[1], held->argb);
        held->held = false;
    }
    if (!small) {
        markPenBox(xmin, ymin, xmax, ymax);
        return false;
    }
    // A thin pen inside the image: the box needs no widening or cutting.
    markDrawnInside(xmin, ymin, xmax, ymax);
    fillSmallInside<N, false, Skip>(bits_, stride_, points, count, ymin, ymax, toArgb(FillColor),
                              FillStyle == 0 && count >= 3, true, toArgb(ForeColor), ymin, ymax);
    return true;
}

bool PictureSurface::DrawsByRows(const std::int32_t points[][2], int count) const {
    if (count < 2 || count > BucketWidth) return false;
    PixelBox box{points[0][0], points[0][1], points[0][0], points[0][1]};
    for (int k = 1; k < count; ++k) {
        box.x0 = std::min(box.x0, points[k][0]), box.x1 = std::max(box.x1, points[k][0]);
        box.y0 = std::min(box.y0, points[k][1]), box.y1 = std::max(box.y1, points[k][1]);
    }
    return DrawsBoxByRows(box);
}

bool PictureSurface::DrawsBoxByRows(const PixelBox& vertices) const {
    return bits_ && DrawWidth <= 1 && width_ <= SmallWidth && vertices.x0 >= 0 && vertices.y0 >= 0 &&
           vertices.x1 < width_ && vertices.y1 < height_ && vertices.y1 - vertices.y0 < BucketRows;
}

void PictureSurface::DrawPolygonRows(const std::int32_t points[][2], int count, Color fill, Color edge, int y0,
                                     int y1) {
    int ymin = points[0][1], ymax = points[0][1];
    for (int k = 1; k < count; ++k) {
        ymin = std::min(ymin, points[k][1]);
        ymax = std::max(ymax, points[k][1]);
    }
    if (ymax < y0 || ymin > y1) return;
    const bool filled = FillStyle == 0 && count >= 3;
    if (count == 5)
        fillSmallInside<5, true>(bits_, stride_, points, count, ymin, ymax, toArgb(fill), filled, true, toArgb(edge), y0,
                                 y1);
    else
        fillSmallInside<0, true>(bits_, stride_, points, count, ymin, ymax, toArgb(fill), filled, true, toArgb(edge), y0,
                                 y1);
}

void PictureSurface::markDrawnBox(const PixelBox& box) {
    if (!box.empty()) markDrawn(box.x0, box.y0, box.x1, box.y1);
}


void PictureSurface::FillCellHoldingEdge(const std::int32_t points[5][2], HeldEdge& held) {
    if (!bits_) return;
    if (!fillSmallPolygon<5, 2>(points, 5, &held)) {
        FillPolygon(points, 5);
        return;
    }
    held = HeldEdge{{points[2][0], points[2][1]}, {points[3][0], points[3][1]}, toArgb(ForeColor), true};
}

void PictureSurface::DrawHeldEdge(HeldEdge& held) {
    if (held.held && bits_)
        thinLineInside(bits_, stride_, held.from[0], held.from[1], held.to[0], held.to[1], held.argb);
    held.held = false;
}

void PictureSurface::FillPolygon(const std::int32_t points[][2], int count) {
    if (!bits_ || count < 2) return;
    // Every cell is a polygon of five points.
    if (count == 5 ? fillSmallPolygon<5>(points, count) : fillSmallPolygon<0>(points, count)) return;
    int ymin = points[0][1], ymax = points[0][1];
    for (int k = 1; k < count; ++k) {
        ymin = std::min(ymin, points[k][1]);
        ymax = std::max(ymax, points[k][1]);
    }
    constexpr int MaxStack = 64;
    if (FillStyle == 0 && count >= 3) {
        FillEdge stackEdges[MaxStack];
        int stackXs[MaxStack];
        std::vector<FillEdge> heapEdges;
        std::vector<int> heapXs;
        FillEdge* edges = stackEdges;
        int* xs = stackXs;
        if (count > MaxStack) {
            heapEdges.resize(static_cast<std::size_t>(count));
            heapXs.resize(static_cast<std::size_t>(count));
            edges = heapEdges.data();
            xs = heapXs.data();
        }
        ymin = std::max(ymin, 0);
        ymax = std::min(ymax, height_ - 1);
        int nEdges = 0;
        for (int k = 0; k < count; ++k) {
            const std::int32_t* a = points[k];
            const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
            if (a[1] == b[1]) continue;  // horizontal edges cross no scanline
            edges[nEdges++] = makeEdge(a, b, ymin);
        }
        const std::uint32_t fill = toArgb(FillColor);
        if (ymax - ymin < BucketRows && nEdges <= BucketWidth) {
            fillByEdges(bits_, stride_, width_, edges, nEdges, ymin, ymax, fill);
        } else {
            for (int y = ymin; y <= ymax; ++y) {
                int n = 0;
                for (int k = 0; k < nEdges; ++k) {
                    FillEdge& e = edges[k];
                    if (y < e.ylo || y >= e.yhi) continue;
                    insertSorted(xs, n, crossing(e, y));
                }
                for (int k = 0; k + 1 < n; k += 2) hline(xs[k], xs[k + 1] - 1, y, fill);
            }
        }
    }

    const std::uint32_t edge = toArgb(ForeColor);
    bool inside = DrawWidth <= 1;
    for (int k = 0; k < count && inside; ++k)
        inside = points[k][0] >= 0 && points[k][1] >= 0 && points[k][0] < width_ && points[k][1] < height_;
    for (int k = 0; k < count; ++k) {
        const std::int32_t* a = points[k];
        const std::int32_t* b = points[k + 1 < count ? k + 1 : 0];
        if (inside)
            thinLineInside(bits_, stride_, a[0], a[1], b[0], b[1], edge);
        else
            penLine(a[0], a[1], b[0], b[1], edge);
    }
}

bool PictureSurface::ReadPixels(std::vector<std::uint8_t>& buf) const {
    if (!bits_) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    buf.resize(rowBytes * height_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(buf.data() + rowBytes * y, bits_ + static_cast<std::size_t>(y) * stride_, rowBytes);
    return true;
}

bool PictureSurface::SaveBitmap(const std::string& path) const {
    std::string error;
    return SaveBitmap(path, error);
}

bool PictureSurface::SaveBitmap(const std::string& path, std::string& error) const {
    if (!bits_) {
        error = "cannot write " + path + ": there is no image";
        return false;
    }
    if (namesPng(path)) return SavePng(path, error);
    return writeBitmapFile(path, bits_, width_, height_, stride_, error);
}

bool PictureSurface::SavePng(const std::string& path, std::string& error) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!bits_ || !buffer.open(QIODevice::WriteOnly) || !image_.save(&buffer, "PNG")) {
        error = "cannot write " + path + ": the image could not be encoded as PNG";
        return false;
    }
    return writeFileSafely(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                           error);
}

void PictureSurface::MoveCursor(double x) {
    cursorX_ = x;
    notify();
}

Color PictureSurface::pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Black;
    std::uint32_t v = bits_[static_cast<std::size_t>(y) * stride_ + x];
    return Rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
}

}  // namespace orv
