// The picture surface at pixel level, and the bitmap file it writes.
#include "platform/picture_surface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "photometry/channel_sum.h"

namespace orv {
namespace {

constexpr Color Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255);

int countPixels(const PictureSurface& s, Color c) {
    int n = 0;
    for (int y = 0; y < s.ScaleHeight(); ++y)
        for (int x = 0; x < s.ScaleWidth(); ++x) n += s.pixel(x, y) == c;
    return n;
}

// A five-point polygon filled by definition: on each row the pixels whose
// centres lie inside by the even-odd rule, edges half-open (a crossing at x
// fills from ceil(x)), clipped to the view.
void fillByDefinition(PictureSurface& s, const std::int32_t (&pts)[5][2], int width, int height, Color c) {
    for (int y = 0; y < height; ++y) {
        std::vector<int> xs;
        for (int k = 0; k < 5; ++k) {
            const std::int32_t* a = pts[k];
            const std::int32_t* b = pts[(k + 1) % 5];
            if (a[1] == b[1] || y < std::min(a[1], b[1]) || y >= std::max(a[1], b[1])) continue;
            const double x = a[0] + static_cast<double>(y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            xs.push_back(static_cast<int>(std::ceil(x)));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const int x0 = std::max(xs[k], 0), x1 = std::min(xs[k + 1] - 1, width - 1);
            if (x0 <= x1) s.DrawLine(x0, y, x1, y, c);
        }
    }
}

TEST(Colour, ComponentsAboveFullCountAsFull) {
    EXPECT_EQ(Rgb(255, 0, 0), 255u);
    EXPECT_EQ(Rgb(0, 255, 0), 65280u);
    EXPECT_EQ(Rgb(0, 0, 255), 16711680u);
    EXPECT_EQ(Rgb(300, 1, 2), Rgb(255, 1, 2));
}

TEST(PictureSurface, BoxIsOutlinedInItsColourAndFilledWithFillColor) {
    PictureSurface s;
    s.resize(20, 20);
    s.FillColor = Blue;
    s.DrawBox(3, 4, 7, 8, White);  // the observed-point square: 5 x 5
    EXPECT_EQ(countPixels(s, White), 16);
    EXPECT_EQ(countPixels(s, Blue), 9);
    EXPECT_EQ(s.pixel(5, 6), Blue);
    EXPECT_EQ(s.pixel(3, 4), White);
    EXPECT_EQ(s.pixel(7, 8), White);
    EXPECT_EQ(s.pixel(8, 8), Black);
    s.Clear();
    EXPECT_EQ(countPixels(s, Black), 400);
}

TEST(PictureSurface, PolygonFilledWithFillColorAndOutlinedInForeColor) {
    PictureSurface s;
    s.resize(30, 30);
    s.FillColor = Green;
    s.ForeColor = Red;
    const std::int32_t square[5][2] = {{5, 5}, {5, 15}, {15, 15}, {15, 5}, {15, 5}};
    s.FillPolygon(square, 5);
    EXPECT_EQ(countPixels(s, Red), 40);  // the 11 x 11 boundary ring
    EXPECT_EQ(countPixels(s, Green), 81);
    EXPECT_EQ(s.pixel(10, 10), Green);
    EXPECT_EQ(s.pixel(5, 10), Red);
    EXPECT_EQ(s.pixel(16, 10), Black);
}

TEST(PictureSurface, SelfIntersectingStarIsFilledByTheEvenOddRule) {
    PictureSurface s;
    s.resize(101, 101);
    s.FillColor = Green;
    s.ForeColor = Red;
    // A five-pointed star drawn as one polygon through every second vertex.
    const std::int32_t star[5][2] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    s.FillPolygon(star, 5);
    EXPECT_EQ(s.pixel(50, 55), Black);  // the central pentagon is crossed twice: outside
    EXPECT_EQ(s.pixel(50, 15), Green);  // a point of the star: inside
    EXPECT_EQ(s.pixel(15, 38), Green);
    EXPECT_EQ(s.pixel(50, 100), Black);
}

TEST(PictureSurface, CircleInsideIsFilledWithFillColor) {
    PictureSurface s;
    s.resize(40, 40);
    s.FillColor = White;
    s.DrawCircle(20, 20, 5, Red);
    EXPECT_EQ(s.pixel(20, 20), White);
    EXPECT_EQ(s.pixel(22, 21), White);
    EXPECT_EQ(s.pixel(25, 20), Red);  // rim on the axes at the radius
    EXPECT_EQ(s.pixel(20, 15), Red);
    EXPECT_EQ(s.pixel(26, 20), Black);
    int inside = countPixels(s, White), rim = countPixels(s, Red);
    EXPECT_NEAR(inside + rim, 3.14159 * 5.5 * 5.5, 8);  // a disc of radius r + 1/2
    // A radius-1 circle is a solid dot of its outline colour.
    s.Clear();
    s.FillColor = Black;
    s.DrawCircle(10, 10, 1, White);
    EXPECT_EQ(countPixels(s, White), 9);
    EXPECT_EQ(s.pixel(10, 10), White);
    // Drawing past the edges is clipped, not an error.
    s.DrawCircle(0, 0, 3, Red);
    s.DrawLine(-10, -10, 100, 100, Blue);
    EXPECT_EQ(s.pixel(39, 39), Blue);
}

// The fill of a polygon against its definition: on scanline y every edge
// with ylo <= y < yhi crosses at x0 + (y - y0) dx / dy, pixels from the
// rounded-up crossing of one pair to before the next are filled. Five-point
// polygons as the cells draw them (convex, with a tooth, self-crossing), near
// the view and with vertices far outside it; and long flat polygons on a
// wide view, whose edges step up to thousands of pixels a scanline; and
// degenerate ones.
TEST(PictureSurface, PolygonFillMatchesTheScanlineDefinition) {
    struct View {
        int width, height, trials, spreadX, spreadY;
    };
    // The last: five points within a few pixels, so that vertices coincide,
    // edges lie flat and whole polygons fit in one or two rows.
    constexpr View views[] = {{200, 150, 400, 0, 0}, {4100, 140, 150, 4000, 60}, {200, 150, 300, 4, 2}};
    std::uint32_t seed = 12345;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (const View& v : views)
        for (int trial = 0; trial < v.trials; ++trial) {
            std::int32_t pts[5][2];
            if (v.spreadX == 0) {
                const int spread = trial % 3 == 0 ? 300 : 40;
                const int cx = next(-20, 220), cy = next(-20, 170);
                for (auto& p : pts) p[0] = cx + next(-spread, spread), p[1] = cy + next(-spread, spread);
                // Twice, one vertex millions of pixels away (the outline then runs
                // that far, which is why it is only twice).
                if (trial % 200 == 199) pts[trial % 5][0] = -4500000, pts[trial % 5][1] = 4300000 + trial;
            } else {
                for (auto& p : pts) p[0] = next(0, v.spreadX), p[1] = next(0, v.spreadY) + trial % 70;
            }

            PictureSurface fast, reference;
            for (PictureSurface* s : {&fast, &reference}) {
                s->resize(v.width, v.height);
                s->FillColor = Red;
                s->ForeColor = Blue;
            }
            fast.FillPolygon(pts, 5);

            fillByDefinition(reference, pts, v.width, v.height, Red);
            reference.FillStyle = 1;  // the outline alone, over the reference fill
            reference.FillPolygon(pts, 5);

            int differing = 0;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) differing += fast.pixel(x, y) != reference.pixel(x, y);
            ASSERT_EQ(differing, 0) << v.width << " x " << v.height << " view, trial " << trial << ", first vertex "
                                    << pts[0][0] << ", " << pts[0][1];
        }
}

// Cells of a pixel or two, on the view and over its edges, against the fill
// by definition (pixel centres inside, by the even-odd rule, edges half-open)
// and the classic line for the outline.
TEST(PictureSurface, TinyPolygonsAreFilledAndOutlinedAsByDefinition) {
    std::uint32_t seed = 77;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const int spread = trial % 3;  // vertices within 1, 2 or 3 pixels
        const int cx = next(-1, 12), cy = next(-1, 10);
        std::int32_t pts[5][2];
        for (auto& p : pts) p[0] = cx + next(0, spread), p[1] = cy + next(0, spread);
        PictureSurface fast, reference;
        for (PictureSurface* s : {&fast, &reference}) s->resize(12, 10);
        fast.FillColor = Red, fast.ForeColor = Blue;
        fast.FillPolygon(pts, 5);
        fillByDefinition(reference, pts, 12, 10, Red);
        for (int k = 0; k < 5; ++k)
            reference.DrawLine(pts[k][0], pts[k][1], pts[(k + 1) % 5][0], pts[(k + 1) % 5][1], Blue);
        int differing = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) differing += fast.pixel(x, y) != reference.pixel(x, y);
        ASSERT_EQ(differing, 0) << "trial " << trial << ", first vertex " << pts[0][0] << ", " << pts[0][1];
    }
}

// Polygons drawn band of rows by band of rows, the bands cut anywhere
// (through the middle of a polygon, one row high), leave the pixels that
// FillPolygon leaves, in both fill styles and with polygons drawn one over
// the other; DrawsByRows holds only for polygons inside the view.
TEST(PictureSurface, PolygonsDrawnByBandsOfRowsAreThePolygonsDrawnWhole) {
    std::uint32_t seed = 2026;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int fillStyle : {0, 1}) {
        PictureSurface whole, banded;
        for (PictureSurface* s : {&whole, &banded}) s->resize(60, 40), s->FillStyle = fillStyle;
        struct Drawn {
            std::int32_t pts[5][2];
            Color fill, edge;
        };
        std::vector<Drawn> polygons;
        for (int trial = 0; trial < 3000; ++trial) {
            const int spread = trial % 4 == 0 ? 12 : 2;  // sub-pixel cells and a few larger ones
            const int cx = next(-3, 62), cy = next(-3, 42);
            Drawn d{};
            for (auto& p : d.pts) p[0] = cx + next(-spread, spread), p[1] = cy + next(-spread, spread);
            d.fill = static_cast<Color>(next(0, 0xFFFFFF)), d.edge = trial % 3 == 0 ? d.fill : static_cast<Color>(next(0, 0xFFFFFF));
            bool inside = true;
            for (const auto& p : d.pts) inside = inside && p[0] >= 0 && p[1] >= 0 && p[0] < 60 && p[1] < 40;
            ASSERT_EQ(banded.DrawsByRows(d.pts, 5), inside) << "trial " << trial;
            if (!inside) continue;
            whole.FillColor = d.fill, whole.ForeColor = d.edge;
            whole.FillPolygon(d.pts, 5);
            polygons.push_back(d);
        }
        for (int first = 0; first < 40;) {
            const int last = std::min(39, first + next(0, 6));
            for (const Drawn& d : polygons) banded.DrawPolygonRows(d.pts, 5, d.fill, d.edge, first, last);
            first = last + 1;
        }
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) differing += whole.pixel(x, y) != banded.pixel(x, y);
        EXPECT_EQ(differing, 0) << "fill style " << fillStyle;
    }
}

// Cells drawn with each one's edge from corner 3 to 4 held back leave the
// pixels, and the drawn box, of the same cells drawn by FillPolygon: for two
// cells sharing an edge of every short slope and direction (the later one's
// outline may or may not cover the held edge pixel for pixel: a Bresenham
// line and its reverse part at ties), and for bands of jittered cells, tiny
// and large, some culled, some past the image's edge, fill and edge colours
// apart so that any pixel left in the wrong colour shows.
TEST(PictureSurface, CellsDrawnWithAnEdgeHeldBackAreTheCellsDrawnWhole) {
    std::uint32_t seed = 1223;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    struct Cell {
        std::int32_t pts[5][2];
        Color fill, edge;
    };
    const auto expectSame = [](const std::vector<Cell>& cells, int width, int height, int fillStyle,
                               const char* what) {
        PictureSurface whole, held;
        for (PictureSurface* s : {&whole, &held}) s->resize(width, height), s->FillStyle = fillStyle;
        PictureSurface::HeldEdge edge;
        for (const Cell& c : cells) {
            whole.FillColor = held.FillColor = c.fill;
            whole.ForeColor = held.ForeColor = c.edge;
            whole.FillPolygon(c.pts, 5);
            held.FillCellHoldingEdge(c.pts, edge);
        }
        held.DrawHeldEdge(edge);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) differing += whole.pixel(x, y) != held.pixel(x, y);
        EXPECT_EQ(differing, 0) << what;
        const PictureSurface::PixelBox a = whole.drawnBox(), b = held.drawnBox();
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) << what;
    };
    const Color colours[4] = {Red, Green, Blue, White};
    for (int fillStyle : {0, 1})
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy) {
                // The shared edge from s + d to s; each cell's other corners
                // on its own side of it.
                const int sx = 20, sy = 20, nx = -dy, ny = dx;  // a normal of the edge
                Cell a{{{sx - nx, sy - ny}, {sx + dx - nx, sy + dy - ny}, {sx + dx, sy + dy}, {sx, sy}, {sx, sy}},
                       Red, Green};
                // The later cell's first edge: the held one reversed, then
                // the held one itself, then with one end moved by a pixel.
                const int ends[][4] = {{0, 0, dx, dy}, {dx, dy, 0, 0}, {1, 0, dx, dy}, {0, 1, dx, dy},
                                       {0, 0, dx + 1, dy}, {0, 0, dx, dy - 1}};
                for (const auto& e : ends) {
                    Cell b{{{sx + e[0], sy + e[1]},
                            {sx + e[2], sy + e[3]},
                            {sx + dx + nx, sy + dy + ny},
                            {sx + nx, sy + ny},
                            {sx, sy}},
                           Blue,
                           White};
                    expectSame({a, b}, 48, 48, fillStyle, "shared edge");
                }
            }
    for (int band = 0; band < 400; ++band) {
        const int w = next(0, 7), h = next(1, 6), jitter = band % 3;
        const int x0 = next(-10, 4), y0 = next(-2, 30);
        const int n = next(1, 14);
        std::vector<std::array<std::int32_t, 2>> low, high;
        for (int x = 0; x <= n; ++x) {
            low.push_back({x0 + x * w + next(-jitter, jitter), y0 + next(-jitter, jitter)});
            high.push_back({x0 + x * w + next(-jitter, jitter), y0 + h + next(-jitter, jitter)});
        }
        std::vector<Cell> cells;
        for (int x = 0; x < n; ++x) {
            if (next(0, 5) == 0) continue;  // facing away
            Cell c{{{low[x][0], low[x][1]},
                    {high[x][0], high[x][1]},
                    {high[x + 1][0], high[x + 1][1]},
                    {low[x + 1][0], low[x + 1][1]},
                    {(low[x][0] + low[x + 1][0]) / 2, low[x][1] - next(0, 1)}},
                   colours[next(0, 3)], colours[next(0, 3)]};
            if (c.fill == c.edge && band % 2) c.edge = static_cast<Color>(next(0, 0xFFFFFF));
            cells.push_back(c);
        }
        expectSame(cells, 50, 40, band % 5 == 0 ? 1 : 0, "band");
    }
}

// Clear resets, and the channel sum reads, only the box of the pixels drawn
// since the last Clear; a pixel drawn outside that box would survive the
// Clear and be missed by the sum. Every operation, with thin and wide pens,
// on the fast cell path, the general path and past the edges: no lit pixel
// may lie outside the box, and after Clear the whole image is black again.
TEST(PictureSurface, EveryDrawnPixelLiesInTheDrawnBoxAndClearRemovesIt) {
    struct Case {
        const char* name;
        int drawWidth;
        void (*draw)(PictureSurface&);
    };
    const Case cases[] = {
        {"cell polygon inside", 1,
         [](PictureSurface& s) {
             const std::int32_t p[5][2] = {{10, 10}, {10, 14}, {16, 15}, {17, 9}, {13, 7}};
             s.FillPolygon(p, 5);
         }},
        {"polygon across the corner", 1,
         [](PictureSurface& s) {
             const std::int32_t p[5][2] = {{-5, -3}, {-4, 6}, {7, 8}, {8, -2}, {2, -9}};
             s.FillPolygon(p, 5);
         }},
        {"wide polygon outline at the edge", 4,
         [](PictureSurface& s) {
             const std::int32_t p[4][2] = {{0, 0}, {0, 39}, {3, 39}, {3, 0}};
             s.FillPolygon(p, 4);
         }},
        {"polygon far outside", 3,
         [](PictureSurface& s) {
             const std::int32_t p[3][2] = {{-4000000, 20}, {4000000, 22}, {30, 4000000}};
             s.FillPolygon(p, 3);
         }},
        {"wide lines", 3,
         [](PictureSurface& s) {
             s.DrawLine(20, 0, 20, 0, White);
             s.DrawLine(59, 39, 40, 30, White);
         }},
        {"boxes", 2,
         [](PictureSurface& s) {
             s.DrawBox(55, 35, 70, 50, White);
             s.DrawBox(5, 5, 1, 1, White);
         }},
        {"circles", 1,
         [](PictureSurface& s) {
             s.DrawCircle(30, 20, 6, White);
             s.DrawCircle(0.4, 39.6, 2, White);
         }},
    };
    for (const Case& c : cases) {
        PictureSurface s;
        s.resize(60, 40);
        s.DrawWidth = c.drawWidth;
        s.FillColor = Green;
        s.ForeColor = Red;
        c.draw(s);
        const PictureSurface::PixelBox box = s.drawnBox();
        int lit = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                if (s.pixel(x, y) == Black) continue;
                ++lit;
                outside += x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1;
            }
        EXPECT_GT(lit, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
        s.Clear();
        EXPECT_EQ(countPixels(s, Black), 60 * 40) << c.name;
        EXPECT_TRUE(s.drawnBox().empty()) << c.name;
    }
}

// Clear resets, and the channel sum reads, only the drawn columns of each
// band of rows. Frames of random drawings (cells alone and in bands with an
// edge held, cells drawn by rows, pen lines, boxes, circles; inside the view,
// over its edges and all outside; on a view whose last band is cut short),
// each checked before its Clear: every lit pixel lies in its row's drawn
// span, and each channel's sum is the sum over every pixel; after the Clear
// the whole view is black with nothing drawn. A span, band or row left out
// shows as a lit pixel outside, a wrong sum, or light left over into the next
// frame.
TEST(PictureSurface, DrawnSpansHoldEveryLitPixelSoClearAndTheSumMissNone) {
    constexpr int W = 61, H = 77;  // five bands of rows, the last cut short
    std::uint32_t seed = 4242;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    auto colour = [&next] { return Rgb(next(0, 255), next(0, 255), next(1, 255)); };
    auto cellAround = [&next](int cx, int cy, int spread, std::int32_t (&pts)[5][2]) {
        for (auto& p : pts) p[0] = cx + next(-spread, spread), p[1] = cy + next(-spread, spread);
    };
    PictureSurface s;
    s.resize(W, H);
    {
        // The spans are those of what was drawn: a cell in columns 40..47 and
        // rows 12..20 (across two bands), and nothing in the other rows.
        const std::int32_t cell[5][2] = {{40, 12}, {40, 20}, {47, 20}, {47, 12}, {44, 13}};
        s.FillPolygon(cell, 5);
        for (int y = 0; y < H; ++y) {
            const PictureSurface::ColumnSpan span = s.drawnSpan(y);
            if (y >= 12 && y <= 20)
                EXPECT_TRUE(span.x0 == 40 && span.x1 == 47) << "row " << y;
            else
                EXPECT_TRUE(span.empty()) << "row " << y;
        }
        s.Clear();
    }
    for (int frame = 0; frame < 300; ++frame) {
        const int operations = frame % 10 == 0 ? 0 : next(1, 6);
        for (int op = 0; op < operations; ++op) {
            s.DrawWidth = next(0, 3) == 0 ? next(2, 4) : 1;
            s.FillStyle = next(0, 4) == 0 ? 1 : 0;
            s.FillColor = colour(), s.ForeColor = colour();
            const int cx = next(-8, W + 8), cy = next(-8, H + 8);
            std::int32_t pts[5][2];
            switch (next(0, 5)) {
                case 0:
                    cellAround(cx, cy, next(1, 20), pts);
                    s.FillPolygon(pts, 5);
                    break;
                case 1: {
                    s.DrawWidth = 1;
                    PictureSurface::HeldEdge held;
                    const int h = next(1, 9), w = next(1, 9);
                    for (int k = 0, n = next(1, 6); k < n; ++k) {
                        const int x0 = cx + k * w, x1 = x0 + w;
                        const std::int32_t cell[5][2] = {{x0, cy}, {x0, cy + h}, {x1, cy + h}, {x1, cy}, {x0 + w / 2, cy - 1}};
                        s.ForeColor = colour();
                        s.FillCellHoldingEdge(cell, held);
                    }
                    s.DrawHeldEdge(held);
                    break;
                }
                case 2: {
                    s.DrawWidth = 1;
                    cellAround(next(10, W - 10), next(8, H - 8), 6, pts);
                    if (!s.DrawsByRows(pts, 5)) break;
                    PictureSurface::PixelBox box{pts[0][0], pts[0][1], pts[0][0], pts[0][1]};
                    for (const auto& p : pts)
                        box.x0 = std::min(box.x0, p[0]), box.x1 = std::max(box.x1, p[0]),
                        box.y0 = std::min(box.y0, p[1]), box.y1 = std::max(box.y1, p[1]);
                    const int split = next(box.y0, box.y1);
                    s.DrawPolygonRows(pts, 5, colour(), colour(), box.y0, split);
                    s.DrawPolygonRows(pts, 5, colour(), colour(), split + 1, box.y1);
                    s.markDrawnBox(box);
                    break;
                }
                case 3:
                    s.DrawLine(cx, cy, cx + next(-60, 60), cy + next(-60, 60), colour());
                    break;
                case 4:
                    s.DrawBox(cx, cy, cx + next(-12, 12), cy + next(-12, 12), colour());
                    break;
                default:
                    s.DrawCircle(cx + 0.3, cy - 0.4, next(0, 9), colour());
                    break;
            }
        }
        std::int64_t sums[4] = {};
        int outside = 0;
        for (int y = 0; y < H; ++y) {
            const PictureSurface::ColumnSpan span = s.drawnSpan(y);
            for (int x = 0; x < W; ++x) {
                const Color c = s.pixel(x, y);
                sums[1] += BlueOf(c), sums[2] += GreenOf(c), sums[3] += RedOf(c);
                if (c != Black) outside += span.empty() || x < span.x0 || x > span.x1;
            }
        }
        sums[0] = sums[1] + sums[2] + sums[3];
        ASSERT_EQ(outside, 0) << "frame " << frame;
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_EQ(ChannelSum(s, channel), sums[channel]) << "frame " << frame << ", channel " << channel;
        s.Clear();
        ASSERT_EQ(countPixels(s, Black), W * H) << "frame " << frame;
        ASSERT_TRUE(s.drawnBox().empty()) << "frame " << frame;
    }
}

// Outlines of polygons inside the view take a short path of their own; its
// pixels must be those of the classic line (DrawLine) for every slope and
// direction (Bresenham's ties fall differently each way): each segment of
// up to 12 pixels either way from a centre, as the first edge of an unfilled
// right triangle whose other two edges are vertical and horizontal.
TEST(PictureSurface, InsideOutlineDrawsThePixelsOfTheClassicLine) {
    int differing = 0, segments = 0;
    for (int dx = -12; dx <= 12; ++dx)
        for (int dy = -12; dy <= 12; ++dy) {
            PictureSurface fast, classic;
            for (PictureSurface* s : {&fast, &classic}) s->resize(32, 32);
            fast.ForeColor = Red;
            fast.FillStyle = 1;
            const std::int32_t triangle[3][2] = {{15, 16}, {15 + dx, 16 + dy}, {15 + dx, 16}};
            fast.FillPolygon(triangle, 3);
            for (int k = 0; k < 3; ++k) {
                const std::int32_t* a = triangle[k];
                const std::int32_t* b = triangle[(k + 1) % 3];
                classic.DrawLine(a[0], a[1], b[0], b[1], Red);
            }
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) differing += fast.pixel(x, y) != classic.pixel(x, y);
            ++segments;
        }
    EXPECT_EQ(segments, 625);
    EXPECT_EQ(differing, 0);
}

// The classic line by definition: Bresenham's walk from end to end, each
// step a pen dot of DrawWidth pixels square, clipped to the view.
void classicLine(std::vector<Color>& view, int w, int h, int pen, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                 std::int64_t y1, Color c) {
    const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int lo = pen <= 1 ? 0 : -(pen - 1) / 2, hi = pen <= 1 ? 0 : pen / 2;
    std::int64_t err = dx + dy;
    for (;;) {
        for (std::int64_t y = y0 + lo; y <= y0 + hi; ++y)
            for (std::int64_t x = x0 + lo; x <= x0 + hi; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h) view[static_cast<std::size_t>(y * w + x)] = c;
        if (x0 == x1 && y0 == y1) break;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// A line is walked only where its dots reach the view (at a large zoom a
// cell's outline runs billions of pixels off it), with the pixels of the walk
// from end to end: lines in every direction across, along and beside a small
// view, for pens of 1 to 4 pixels, against the classic line.
TEST(PictureSurface, LinesWalkedOnlyOverTheViewKeepTheClassicLinesPixels) {
    constexpr int W = 40, H = 30;
    std::uint32_t seed = 2026;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int trial = 0; trial < 4000; ++trial) {
        const int pen = 1 + trial % 4;
        const int spread = trial % 3 == 0 ? 400 : 80;
        const int x0 = next(-spread, W + spread), y0 = next(-spread, H + spread);
        const int x1 = next(-spread, W + spread), y1 = next(-spread, H + spread);
        PictureSurface s;
        s.resize(W, H);
        s.DrawWidth = pen;
        s.DrawLine(x0, y0, x1, y1, Red);
        std::vector<Color> want(W * H, Black);
        classicLine(want, W, H, pen, x0, y0, x1, y1, Red);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(s.pixel(x, y), want[static_cast<std::size_t>(y * W + x)])
                    << "line " << x0 << ", " << y0 << " to " << x1 << ", " << y1 << ", pen " << pen << ", pixel " << x
                    << ", " << y;
    }
}

// Vertices anywhere in the 32-bit range, as a large zoom gives them: a band
// whose edges run from one end of the range to the other is outlined on rows
// 10 and 20 and filled between; the diagonal x = y from end to end is drawn
// on the view's diagonal (worked out by hand: at step k the walk is at
// offsets (k, k)); a triangle far off draws nothing. Walked whole, each
// outline would be billions of pixel steps.
TEST(PictureSurface, PolygonsReachingTheEndsOfTheCoordinateRangeDrawTheirPartOnTheView) {
    constexpr std::int32_t Far = 2'000'000'000;
    PictureSurface s;
    s.resize(40, 30);
    s.FillColor = Red;
    s.ForeColor = Blue;
    const std::int32_t band[4][2] = {{-Far, 10}, {Far, 10}, {Far, 20}, {-Far, 20}};
    s.FillPolygon(band, 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(s.pixel(x, y), y == 10 || y == 20 ? Blue : y > 10 && y < 20 ? Red : Black) << x << ", " << y;
    s.Clear();
    s.FillStyle = 1;
    const std::int32_t diagonal[3][2] = {{-Far, -Far}, {Far, Far}, {Far, Far}};
    s.FillPolygon(diagonal, 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(s.pixel(x, y), x == y ? Blue : Black) << x << ", " << y;
    s.Clear();
    const std::int32_t away[3][2] = {{Far, Far}, {-Far, Far}, {Far, 100}};
    s.FillPolygon(away, 3);
    EXPECT_EQ(countPixels(s, Black), 40 * 30);
    EXPECT_TRUE(s.drawnBox().empty());
}

TEST(PictureSurface, ReadPixelsGivesBlueGreenRedReservedTopRowFirst) {
    PictureSurface s;
    s.resize(3, 2);
    s.DrawLine(0, 0, 0, 0, Rgb(10, 20, 30));
    s.DrawLine(2, 1, 2, 1, Rgb(40, 50, 60));
    std::vector<std::uint8_t> buf;
    ASSERT_TRUE(s.ReadPixels(buf));
    ASSERT_EQ(buf.size(), 3u * 2 * 4);
    EXPECT_EQ(buf[0], 30);
    EXPECT_EQ(buf[1], 20);
    EXPECT_EQ(buf[2], 10);
    EXPECT_EQ(buf[4 * 5 + 0], 60);
    EXPECT_EQ(buf[4 * 5 + 1], 50);
    EXPECT_EQ(buf[4 * 5 + 2], 40);
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(PictureSurface, SavesAWindowsBitmapAndReplacesAnExistingFile) {
    PictureSurface s;
    s.resize(5, 3);
    s.DrawLine(0, 0, 0, 0, Rgb(1, 2, 3));  // top-left
    s.DrawLine(4, 2, 4, 2, Rgb(7, 8, 9));  // bottom-right
    auto path = std::filesystem::temp_directory_path() / "orvande_surface_test.bmp";
    { std::ofstream(path) << std::string(1000, 'x'); }
    ASSERT_TRUE(s.SaveBitmap(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    const std::size_t rowBytes = 16;  // 5 x 3 bytes padded to 4
    ASSERT_EQ(b.size(), 54 + rowBytes * 3);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), 5u);
    EXPECT_EQ(le32(b, 22), 3u);  // positive height: bottom row first
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    // Bottom row first: pixel (4, 2) is the fifth pixel of the first stored row.
    EXPECT_EQ(b[54 + 12], 9);
    EXPECT_EQ(b[54 + 13], 8);
    EXPECT_EQ(b[54 + 14], 7);
    // Top-left pixel starts the last stored row.
    EXPECT_EQ(b[54 + 2 * rowBytes], 3);
    EXPECT_EQ(b[54 + 2 * rowBytes + 2], 1);
    std::filesystem::remove(path);
    EXPECT_FALSE(s.SaveBitmap("/nonexistent-folder/x.bmp"));
}

// A name ending in .png asks for PNG: the file starts with the PNG signature
// and holds the same pixels.
TEST(PictureSurface, SaveBitmapToAPngNameWritesPng) {
    PictureSurface s;
    s.resize(5, 3);
    s.DrawLine(0, 0, 0, 0, Rgb(1, 2, 3));
    s.DrawLine(4, 2, 4, 2, Rgb(7, 8, 9));
    const auto path = std::filesystem::temp_directory_path() / "orvande_surface_test.PNG";
    ASSERT_TRUE(s.SaveBitmap(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(b.size(), 8u);
    EXPECT_TRUE(std::equal(signature, signature + 8, b.begin()));
    const QImage read(QString::fromStdString(path.string()));
    ASSERT_EQ(read.size(), QSize(5, 3));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), s.image());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace orv
