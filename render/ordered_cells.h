#pragma once
// A mesh's cells drawn in their order, with the work of each cell before its
// pixels (projection, facing test, shading, colour) done first on several
// threads, then the pixels painted on the same threads, each thread a band of
// the view's rows: every thread goes through all the cells in order and draws
// the part of each that lies in its band. Every pixel is thus written by the
// same cells in the same order as by the plain loop, so the image is the same
// whatever the thread count.
#include <functional>

#include "platform/picture_surface.h"
#include "render/cell_look.h"

namespace orv {

// Fills out[0 .. last - first - 1] with the looks of cells first .. last - 1.
// It is called on any thread, for any range, at once with other calls: it may
// read the shared record but never write it.
using CellLooks = std::function<void(long first, long last, CellLook* out)>;

// Draws cells 0 .. n - 1 on view: the looks are worked out on `threads`
// threads and painted up to the first Irregular cell (or the end), in bands
// of rows on the same threads when every cell painted lies on the view as
// DrawsByRows asks, else one by one on the calling thread; then inOrder(from)
// is called to draw cells from .. n - 1 through the cell shader, as the plain
// loop does, from the last cell painted (painting it once more changes
// nothing: nothing was drawn after it), so that the shared record ends as the
// plain loop leaves it. With fewer than two threads, or a mesh of one piece,
// the looks are worked out and painted piece by piece on the calling thread.
void DrawCellsInOrder(PictureSurface& view, long n, int threads, const CellLooks& looks,
                      const std::function<void(long from)>& inOrder);

}  // namespace orv
