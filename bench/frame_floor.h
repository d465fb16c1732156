#pragma once
// The floor a frame is measured against, on this machine and in the same run:
// clearing the star view, drawing the two discs of the default system (polar
// radii 0.422 and 0.298 separations, filled in their colour) and summing one
// channel over the view. No frame of the default system can cost less than
// that: it clears the same view, covers at least the same pixels and sums
// the same channel. Benchmarks print their time per iteration beside it,
// as floor_ms (the floor times the frames an iteration draws) and x_floor
// (the ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "photometry/channel_sum.h"
#include "platform/picture_surface.h"

namespace orv::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A disc of radius r pixels about (x, y) as a 64-sided polygon, filled in
// spans (the cheapest way the surface fills an area).
inline void fillDisc(PictureSurface& view, double x, double y, double r) {
    std::int32_t points[64][2];
    for (int k = 0; k < 64; ++k) {
        points[k][0] = static_cast<std::int32_t>(std::lround(x + r * std::cos(k * 6.283185307179586 / 64)));
        points[k][1] = static_cast<std::int32_t>(std::lround(y + r * std::sin(k * 6.283185307179586 / 64)));
    }
    view.FillPolygon(points, 64);
}

// The median of 301 floors of a view of width x height pixels.
inline double FrameFloorSeconds(int width, int height) {
    PictureSurface view;
    view.resize(width, height);
    const double zoomScale = 100.0 * std::min(width, height) / 300;  // pixels per half separation
    const double separation = 2 * zoomScale;
    std::vector<double> samples;
    for (int n = 0; n < 301; ++n) {
        const Clock::time_point start = Clock::now();
        view.Clear();
        view.FillColor = view.ForeColor = Rgb(255, 236, 220);
        fillDisc(view, width / 2.0 - 0.32 * separation, height / 2.0, 0.422 * separation);
        fillDisc(view, width / 2.0 + 0.68 * separation, height / 2.0, 0.298 * separation);
        benchmark::DoNotOptimize(ChannelSum(view, 0));
        samples.push_back(secondsSince(start));
    }
    std::nth_element(samples.begin(), samples.begin() + 150, samples.end());
    return samples[150];
}

// Puts the floor of `frames` frames and the ratio of the measured time per
// iteration to it beside the benchmark's own figures.
inline void ReportAgainstFloor(benchmark::State& state, double secondsPerIteration, double frameFloor,
                               double frames = 1) {
    state.counters["floor_ms"] = frameFloor * frames * 1e3;
    state.counters["x_floor"] = secondsPerIteration / (frameFloor * frames);
}

}  // namespace orv::bench
