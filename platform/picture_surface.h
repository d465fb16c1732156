#pragma once
// A picture surface: the persistent 32-bit raster image behind the star view
// (Picture1) and the light-curve plot (PicturePlot). Everything is drawn into
// the image; the window only shows it. There is no antialiasing and no blending:
// each pixel holds exactly the colour drawn on it last, which is what frame
// photometry sums. Coordinates are pixels, origin at the top left, y downwards;
// fractional coordinates are rounded to the nearest pixel (halves to even).
#include <QImage>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/color.h"

namespace orv {

class PictureSurface {
public:
    PictureSurface() = default;
    PictureSurface(const PictureSurface&) = delete;
    PictureSurface& operator=(const PictureSurface&) = delete;

    // Re-creates the image at the new inner size, all background; a call with
    // the current size keeps the image.
    void resize(int width, int height);
    int ScaleWidth() const { return width_; }
    int ScaleHeight() const { return height_; }

    // Drawing state.
    Color FillColor = Black;
    Color ForeColor = Black;
    int DrawWidth = 1;
    int FillStyle = 0;       // 0 solid; 1 transparent (no fill)
    bool AutoRedraw = true;  // always on: drawing goes to the persistent image

    void Clear();
    void DrawLine(double x1, double y1, double x2, double y2, Color c);
    // Rectangle outlined in c, inside filled with FillColor.
    void DrawBox(double x1, double y1, double x2, double y2, Color c);
    // Circle outlined in c, inside filled with FillColor.
    void DrawCircle(double x, double y, double radius, Color c);
    // One closed polygon of count integer points (x, y), filled with FillColor by
    // the even-odd rule and outlined in ForeColor at DrawWidth.
    void FillPolygon(const std::int32_t points[][2], int count);
    // An outline edge of a cell drawn by FillCellHoldingEdge, not drawn yet:
    // from, to in pixels, in the colour argb.
    struct HeldEdge {
        std::int32_t from[2] = {}, to[2] = {};
        std::uint32_t argb = 0;
        bool held = false;
    };
    // The pixels of FillPolygon(points, 5) for cells drawn one after another,
    // with the outline's edge from points[2] to points[3] held back: a band's
    // next cell draws the same edge the other way round last, so that the
    // first copy can often be left out. Draws the edge held from the cell
    // before first, unless this cell's outline is proven to cover it; holds
    // this cell's edge when it is drawn by the short path. Nothing else may
    // draw on or read the image while an edge is held: DrawHeldEdge first.
    void FillCellHoldingEdge(const std::int32_t points[5][2], HeldEdge& held);
    // Draws the held edge, if any, and holds none.
    void DrawHeldEdge(HeldEdge& held);
    // Whether FillPolygon would draw this polygon inside the image, a few rows
    // at most and with a thin pen (every cell of a star on the view), so that
    // it can be drawn band of rows by band of rows with DrawPolygonRows.
    bool DrawsByRows(const std::int32_t points[][2], int count) const;
    // The pixels in rows y0..y1 that FillPolygon sets for such a polygon, with
    // fill and edge for FillColor and ForeColor. Neither the drawing state nor
    // the drawn box changes (markDrawnBox adds the box), so that several
    // threads may draw disjoint bands of rows at once.
    void DrawPolygonRows(const std::int32_t points[][2], int count, Color fill, Color edge, int y0, int y1);

    // The image as ScaleWidth x ScaleHeight pixels, rows top to bottom, four bytes
    // a pixel: blue, green, red and a reserved byte. buf is resized to fit (no
    // allocation when it already has the size). Returns false when there is no
    // image.
    bool ReadPixels(std::vector<std::uint8_t>& buf) const;
    // Writes the image in the format its name asks for: PNG for a name ending
    // in ".png" (any case), else a Windows bitmap. An existing file is
    // replaced only with a complete one; false (with the reason) when it cannot.
    bool SaveBitmap(const std::string& path) const;
    bool SaveBitmap(const std::string& path, std::string& error) const;
    // The same image as a PNG file, encoded in memory first so that a failing
    // encoder or a full disk is caught, then written safely.
    bool SavePng(const std::string& path, std::string& error) const;

    // The vertical cursor line drawn over the plot (not part of the image).
    void MoveCursor(double x);
    double CursorX() const { return cursorX_; }

    // Pixel access for tests and for the window's display.
    Color pixel(int x, int y) const;
    // Row y of the image, ScaleWidth pixels of 0xFFRRGGBB; nullptr when there is
    // no image or y lies outside it. Frame photometry sums it in place.
    const std::uint32_t* scanLine(int y) const {
        if (!bits_ || y < 0 || y >= height_) return nullptr;
        return bits_ + static_cast<std::size_t>(y) * stride_;
    }
    // The image itself, for painting and saving. The surface draws through a
    // pointer into its pixels and never detaches them, so a QImage copied from
    // this goes on showing later drawing: keep a picture with image().copy().
    const QImage& image() const { return image_; }

    // The pixels drawn since the last Clear lie within columns x0..x1 and rows
    // y0..y1 (inclusive, inside the image); every pixel outside is background.
    // Empty (x0 > x1) when nothing has been drawn. Clear resets only this
    // box, and the channel sum reads only this box: a frame whose stars cover
    // a third of the view then touches a third of its memory.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool empty() const { return x0 > x1 || y0 > y1; }
    };
    PixelBox drawnBox() const { return drawn_; }
    // The columns x0..x1 of row y within which the pixels drawn in that row
    // since the last Clear lie (inside the drawn box; empty when nothing has
    // been drawn there). The rows are kept in bands of DrawnBandRows: a
    // band's columns are those of every row drawn in it. Two stars seen side
    // by side are discs, and the drawn box's corners are background: Clear
    // and the channel sum then touch only the bands' columns.
    static constexpr int DrawnBandRows = 16;
    struct ColumnSpan {
        int x0 = std::numeric_limits<int>::max(), x1 = -1;  // empty: any columns added are its columns
        bool empty() const { return x0 > x1; }
    };
    ColumnSpan drawnSpan(int y) const {
        if (drawn_.empty() || y < drawn_.y0 || y > drawn_.y1) return {};
        return bands_[static_cast<std::size_t>(y >> DrawnBandShift)];
    }
    // Adds the box to the drawn box, as drawing polygons with a thin pen whose
    // vertices span it does.
    void markDrawnBox(const PixelBox& box);
    // DrawsByRows for a polygon of at most eight points whose vertices span
    // the box.
    bool DrawsBoxByRows(const PixelBox& vertices) const;

    // Called after operations that change what the window shows, so that it can
    // schedule a repaint.
    std::function<void()> onChange;

private:
    void notify() {
        if (onChange) onChange();
    }
    void plot(int x, int y, std::uint32_t argb) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[static_cast<std::size_t>(y) * stride_ + x] = argb;
    }
    // Adds the pixels x0..x1, y0..y1 (cut to the image) to the drawn box.
    void markDrawn(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // Adds columns x0..x1 of rows y0..y1 (inside the image, not empty) to
    // the drawn box and to the columns of their bands.
    void markDrawnInside(int x0, int y0, int x1, int y1);
    // Adds the bounding box of a pen line or outline through points whose
    // coordinates span x0..x1, y0..y1: the pen reaches (DrawWidth - 1) / 2
    // pixels up and left of a point and DrawWidth / 2 down and right.
    void markPenBox(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // Skip >= 0: the edge held from the polygon before is drawn first (or
    // left out, see FillCellHoldingEdge) and edge Skip is left out.
    template <int N, int Skip = -1>
    bool fillSmallPolygon(const std::int32_t points[][2], int count, HeldEdge* held = nullptr);
    void hline(int x0, int x1, int y, std::uint32_t argb);
    void penDot(int x, int y, std::uint32_t argb);
    void penLine(int x0, int y0, int x1, int y1, std::uint32_t argb);

    QImage image_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    PixelBox drawn_;
    // The drawn columns of each band of DrawnBandRows rows; a band outside
    // the drawn box's rows is empty.
    static constexpr int DrawnBandShift = 4;
    static_assert(DrawnBandRows == 1 << DrawnBandShift);
    std::vector<ColumnSpan> bands_;
    double cursorX_ = 0;
};

// Converts a colour value to the image's 0xFFRRGGBB pixel.
constexpr std::uint32_t toArgb(Color c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(c)) << 8) | static_cast<std::uint32_t>(BlueOf(c));
}

}  // namespace orv
