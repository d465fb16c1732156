#include "render/ordered_cells.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orv {
namespace {

// Cells worked out in one piece, and pieces kept in flight per thread: small
// enough that the looks stay in the caches between the helper that writes
// them and the thread that paints them.
constexpr long ChunkCells = 256;
constexpr int SlotsPerThread = 2;

}  // namespace

void DrawCellsInOrder(PictureSurface& view, long n, int threads, const CellLooks& looks,
                      const std::function<void(long from)>& inOrder) {
    const long chunks = (n + ChunkCells - 1) / ChunkCells;
    const int helpers = static_cast<int>(std::min<long>(threads - 1, chunks - 1));
    if (n <= 0 || helpers < 1) {
        inOrder(0);
        return;
    }
    const int slotCount = SlotsPerThread * (helpers + 1);
    // Reused from frame to frame: no allocation once the first frame has run.
    thread_local std::vector<CellLook> store;
    store.resize(static_cast<std::size_t>(slotCount) * ChunkCells);
    CellLook* const base = store.data();  // the calling thread's store, which the helpers fill
    // ready[slot]: the piece whose looks the slot holds (-1: none yet).
    std::unique_ptr<std::atomic<long>[]> ready(new std::atomic<long>[static_cast<std::size_t>(slotCount)]);
    for (int k = 0; k < slotCount; ++k) ready[k].store(-1, std::memory_order_relaxed);
    std::atomic<long> next{0};   // the next piece to work out
    std::atomic<long> drawn{0};  // pieces painted (their slotCount free again)
    std::atomic<bool> stop{false};

    const auto workOut = [&](long c) {
        const long first = c * ChunkCells, last = std::min(n, first + ChunkCells);
        const int slot = static_cast<int>(c % slotCount);
        looks(first, last, base + static_cast<std::size_t>(slot) * ChunkCells);
        ready[slot].store(c, std::memory_order_release);
        ready[slot].notify_all();
    };
    const auto helper = [&] {
        for (;;) {
            const long c = next.fetch_add(1);
            if (c >= chunks || stop.load(std::memory_order_acquire)) return;
            // The slot is free once the piece it held before has been painted.
            for (long d = drawn.load(std::memory_order_acquire); c - d >= slotCount; d = drawn.load(std::memory_order_acquire))
                drawn.wait(d);
            if (stop.load(std::memory_order_acquire)) return;
            workOut(c);
        }
    };

    long from = 0;  // where the cell shader takes over
    {
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<std::size_t>(helpers));
        for (int h = 0; h < helpers; ++h) pool.emplace_back(helper);

        long lastPainted = -1, irregular = -1;
        for (long c = 0; c < chunks && irregular < 0; ++c) {
            const int slot = static_cast<int>(c % slotCount);
            if (ready[slot].load(std::memory_order_acquire) != c) {
                // Not worked out yet: by this thread when no helper has taken it.
                long expected = c;
                if (next.compare_exchange_strong(expected, c + 1)) {
                    workOut(c);
                } else {
                    for (long v = ready[slot].load(std::memory_order_acquire); v != c;
                         v = ready[slot].load(std::memory_order_acquire))
                        ready[slot].wait(v);
                }
            }
            const CellLook* look = base + static_cast<std::size_t>(slot) * ChunkCells;
            const long first = c * ChunkCells, last = std::min(n, first + ChunkCells);
            for (long cell = first; cell < last; ++cell, ++look) {
                if (look->kind == CellLook::Kind::Hidden) continue;
                if (look->kind == CellLook::Kind::Irregular) {
                    irregular = cell;
                    break;
                }
                view.FillColor = look->fill;
                view.ForeColor = look->edge;
                view.FillPolygon(look->points, 5);
                lastPainted = cell;
            }
            drawn.store(c + 1, std::memory_order_release);
            drawn.notify_all();
        }
        // Helpers waiting for a slot are let go; those working finish their piece.
        stop.store(true, std::memory_order_release);
        drawn.store(chunks + slotCount, std::memory_order_release);
        drawn.notify_all();
        from = lastPainted >= 0 ? lastPainted : 0;
    }  // the helpers join here, before the cell shader writes the record
    inOrder(from);
}

}  // namespace orv
