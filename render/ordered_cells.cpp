#include "render/ordered_cells.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <thread>
#include <vector>

namespace orv {
namespace {

// Cells worked out in one piece: a few hundred, so that the threads share
// the work evenly and the first cell that needs the record is found early.
constexpr long ChunkCells = 512;

// A Visible cell as the bands paint it: its rows, colours and vertices (on
// the view, so they fit in 16 bits).
struct RowCell {
    std::int16_t ymin = 0, ymax = 0;
    Color fill = Black, edge = Black;
    std::int16_t points[5][2] = {};
};

// What the looks of one piece hold for the painting, up to its first
// Irregular cell (or its end).
struct PieceSummary {
    long irregular = -1;    // the first Irregular cell, or -1
    long lastVisible = -1;  // the last Visible cell before it, or -1
    bool byRows = true;     // every Visible cell before it can be drawn band by band: kept as RowCells
    int rowCells = 0;       // how many
    PictureSurface::PixelBox box;  // the vertices' bounding box of those cells
};

void addToBox(PictureSurface::PixelBox& box, const PictureSurface::PixelBox& more) {
    if (box.empty()) {
        box = more;
        return;
    }
    box.x0 = std::min(box.x0, more.x0), box.x1 = std::max(box.x1, more.x1);
    box.y0 = std::min(box.y0, more.y0), box.y1 = std::max(box.y1, more.y1);
}

void paint(PictureSurface& view, Color fill, Color edge, const std::int32_t (&points)[5][2]) {
    view.FillColor = fill;
    view.ForeColor = edge;
    view.FillPolygon(points, 5);
}

void widen(const RowCell& c, std::int32_t (&points)[5][2]) {
    for (int k = 0; k < 5; ++k) points[k][0] = c.points[k][0], points[k][1] = c.points[k][1];
}

// The rows of the view cut into start.size() - 1 bands holding about the
// same number of cells each, by the cells' top rows (counts[y] cells start
// on row y): band b is rows start[b] .. start[b + 1] - 1.
void bandStarts(const std::vector<long>& counts, std::vector<int>& start) {
    const long bands = static_cast<long>(start.size()) - 1;
    long total = 0;
    for (long c : counts) total += c;
    std::fill(start.begin(), start.end(), static_cast<int>(counts.size()));
    start[0] = 0;
    long seen = 0, b = 1;
    for (std::size_t y = 0; y < counts.size() && b < bands; ++y) {
        seen += counts[y];
        while (b < bands && seen * bands >= total * b) start[static_cast<std::size_t>(b++)] = static_cast<int>(y) + 1;
    }
}

}  // namespace

void DrawCellsInOrder(PictureSurface& view, long n, int threads, const CellLooks& looks,
                      const std::function<void(long from)>& inOrder) {
    const long pieces = (n + ChunkCells - 1) / ChunkCells;
    const int workers = static_cast<int>(std::min<long>(threads, pieces));
    if (n <= 0) {
        inOrder(0);
        return;
    }
    if (workers < 2) {
        // On this thread alone: a piece's looks, then its cells painted, up
        // to the first Irregular cell.
        CellLook piece[ChunkCells];
        long lastVisible = -1;
        for (long first = 0; first < n; first += ChunkCells) {
            const long last = std::min(n, first + ChunkCells);
            looks(first, last, piece);
            for (long cell = first; cell < last; ++cell) {
                const CellLook& look = piece[cell - first];
                if (look.kind == CellLook::Kind::Hidden) continue;
                if (look.kind == CellLook::Kind::Irregular) {
                    inOrder(lastVisible >= 0 ? lastVisible : 0);
                    return;
                }
                paint(view, look.fill, look.edge, look.points);
                lastVisible = cell;
            }
        }
        inOrder(lastVisible >= 0 ? lastVisible : 0);
        return;
    }
    const int height = view.ScaleHeight();
    // The vertices of the cells painted by bands are kept in 16 bits.
    const bool rowsFit = view.ScaleWidth() <= 32767 && height <= 32767;
    // The calling thread's stores, reused from frame to frame (no allocation
    // once the first frame has run) and bound here: inside the workers a
    // thread_local name would be the worker's own.
    thread_local std::vector<CellLook> looksOfThread;  // the looks of the pieces not kept as RowCells
    thread_local std::vector<RowCell> rowCellsOfThread;
    thread_local std::vector<PieceSummary> summariesOfThread;
    thread_local std::vector<long> topRowsOfThread, countsOfThread;
    thread_local std::vector<int> bandsOfThread;
    // Grown only: the meshes of a frame differ in size, and growing back
    // would clear the cells again.
    if (looksOfThread.size() < static_cast<std::size_t>(n)) looksOfThread.resize(static_cast<std::size_t>(n));
    if (rowCellsOfThread.size() < static_cast<std::size_t>(n)) rowCellsOfThread.resize(static_cast<std::size_t>(n));
    CellLook* const fullLooks = looksOfThread.data();
    RowCell* const rowCells = rowCellsOfThread.data();
    std::vector<PieceSummary>& summaries = summariesOfThread;
    std::vector<long>& topRows = topRowsOfThread;  // per worker and row: the Visible cells whose top row it is
    std::vector<long>& counts = countsOfThread;
    std::vector<int>& bands = bandsOfThread;
    summaries.assign(static_cast<std::size_t>(pieces), PieceSummary{});
    topRows.assign(static_cast<std::size_t>(workers) * static_cast<std::size_t>(height), 0);
    counts.assign(static_cast<std::size_t>(height), 0);
    bands.assign(static_cast<std::size_t>(workers) + 1, 0);

    std::atomic<long> next{0};            // the next piece to work out
    std::atomic<long> firstIrregular{n};  // no piece after it needs working out
    long stop = n, lastVisible = -1;      // set between the two stages
    bool byRows = rowsFit;
    PictureSurface::PixelBox box;

    // Stage 1: every piece's looks, on all the workers, kept as RowCells
    // where the piece's cells can be painted by bands. A piece that starts
    // after an Irregular cell already found is not painted by the threads,
    // so it is skipped.
    const auto workOut = [&](int worker) {
        long* rows = topRows.data() + static_cast<std::size_t>(worker) * static_cast<std::size_t>(height);
        CellLook piece[ChunkCells];
        for (long c = next.fetch_add(1); c < pieces; c = next.fetch_add(1)) {
            const long first = c * ChunkCells, last = std::min(n, first + ChunkCells);
            if (first > firstIrregular.load(std::memory_order_relaxed)) continue;
            looks(first, last, piece);
            PieceSummary& sum = summaries[static_cast<std::size_t>(c)];
            sum.byRows = rowsFit;
            RowCell* kept = rowCells + first;
            for (long cell = first; cell < last; ++cell) {
                const CellLook& look = piece[cell - first];
                if (look.kind == CellLook::Kind::Hidden) continue;
                if (look.kind == CellLook::Kind::Irregular) {
                    sum.irregular = cell;
                    for (long seen = firstIrregular.load(); cell < seen && !firstIrregular.compare_exchange_weak(seen, cell);) {
                    }
                    break;
                }
                sum.lastVisible = cell;
                if (!sum.byRows) continue;
                const auto& p = look.points;
                PictureSurface::PixelBox vertices{p[0][0], p[0][1], p[0][0], p[0][1]};
                for (int k = 1; k < 5; ++k) {
                    vertices.x0 = std::min(vertices.x0, p[k][0]), vertices.x1 = std::max(vertices.x1, p[k][0]);
                    vertices.y0 = std::min(vertices.y0, p[k][1]), vertices.y1 = std::max(vertices.y1, p[k][1]);
                }
                if (!view.DrawsBoxByRows(vertices)) {
                    sum.byRows = false;
                    continue;
                }
                addToBox(sum.box, vertices);
                RowCell& r = kept[sum.rowCells++];
                r.fill = look.fill, r.edge = look.edge;
                for (int k = 0; k < 5; ++k)
                    r.points[k][0] = static_cast<std::int16_t>(p[k][0]), r.points[k][1] = static_cast<std::int16_t>(p[k][1]);
                r.ymin = static_cast<std::int16_t>(vertices.y0), r.ymax = static_cast<std::int16_t>(vertices.y1);
                ++rows[vertices.y0];
            }
            if (!sum.byRows) std::copy(piece, piece + (last - first), fullLooks + first);
        }
    };
    // Between the stages, on one thread: where the threads stop, whether the
    // cells can be painted band by band, and the bands.
    const auto settle = [&]() noexcept {
        for (long c = 0; c < pieces && c * ChunkCells < stop; ++c) {
            const PieceSummary& sum = summaries[static_cast<std::size_t>(c)];
            if (sum.lastVisible >= 0) lastVisible = sum.lastVisible;
            byRows = byRows && sum.byRows;
            if (!sum.box.empty()) addToBox(box, sum.box);
            if (sum.irregular >= 0) stop = sum.irregular;
        }
        if (!byRows) return;
        for (int w = 0; w < workers; ++w)
            for (int y = 0; y < height; ++y)
                counts[static_cast<std::size_t>(y)] += topRows[static_cast<std::size_t>(w) * height + y];
        bandStarts(counts, bands);
    };
    // Stage 2: worker w paints band w of the rows, every cell before stop in
    // order, each clipped to the band: every pixel is written by the same
    // cells in the same order as by the plain loop.
    const auto paintBand = [&](int worker) {
        const int y0 = bands[static_cast<std::size_t>(worker)], y1 = bands[static_cast<std::size_t>(worker) + 1] - 1;
        if (y0 > y1) return;
        for (long c = 0; c < pieces && c * ChunkCells < stop; ++c) {
            const PieceSummary& sum = summaries[static_cast<std::size_t>(c)];
            if (sum.box.empty() || sum.box.y0 > y1 || sum.box.y1 < y0) continue;
            const RowCell* r = rowCells + c * ChunkCells;
            for (const RowCell* end = r + sum.rowCells; r < end; ++r) {
                if (r->ymin > y1 || r->ymax < y0) continue;
                std::int32_t points[5][2];
                widen(*r, points);
                view.DrawPolygonRows(points, 5, r->fill, r->edge, y0, y1);
            }
        }
    };

    {
        std::barrier settled(workers, settle);
        const auto work = [&](int worker) {
            workOut(worker);
            settled.arrive_and_wait();
            if (byRows) paintBand(worker);
        };
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<std::size_t>(workers) - 1);
        for (int w = 1; w < workers; ++w) pool.emplace_back(work, w);
        work(0);
    }  // the helpers join here, before the cell shader writes the record

    if (byRows) {
        view.markDrawnBox(box);
    } else {
        // One by one on this thread, piece by piece as kept.
        for (long c = 0; c < pieces && c * ChunkCells < stop; ++c) {
            const PieceSummary& sum = summaries[static_cast<std::size_t>(c)];
            if (sum.byRows) {
                const RowCell* r = rowCells + c * ChunkCells;
                for (const RowCell* end = r + sum.rowCells; r < end; ++r) {
                    std::int32_t points[5][2];
                    widen(*r, points);
                    paint(view, r->fill, r->edge, points);
                }
                continue;
            }
            const long first = c * ChunkCells, last = std::min({n, first + ChunkCells, stop});
            for (long cell = first; cell < last; ++cell)
                if (fullLooks[cell].kind == CellLook::Kind::Visible)
                    paint(view, fullLooks[cell].fill, fullLooks[cell].edge, fullLooks[cell].points);
        }
    }
    inOrder(lastVisible >= 0 ? lastVisible : 0);
}

}  // namespace orv
