// Frame rendering: DrawStar on the default system at the design size of the
// star view, with the radius caches warm (animation frames) and on the first
// frame after a refresh has re-created them (every radius solved).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/frame_floor.h"
#include "core/sim_state.h"
#include "render/frame.h"
#include "roche/roche_potential.h"

namespace orv {
namespace {

constexpr int ViewWidth = 844, ViewHeight = 373;  // the star view at the window's design size
constexpr double AnimationStep = 5 * Pi / 180;    // the default animation step, 5 degrees a frame

// The default system (q = 0.47, inclination 80 degrees, polar radii 0.422 and
// 0.298, 5250 K both, limb darkening 0.5, "Similar Areas", "Stefan-Boltzmann"
// and "Paint") as a refresh leaves it, without the pixel sum.
std::unique_ptr<SimState> defaultSystem(double latLines, bool tidal, bool neck) {
    auto s = std::make_unique<SimState>();
    s->QratioText = "0.47";
    s->Q = s->QCenter = 0.47;
    s->Iota = 80 * Pi / 180;
    s->R1Pole = 0.422, s->R2Pole = 0.298;
    s->Temp1 = s->Temp2 = s->TempMax = 5250;
    s->Limb1 = s->Limb2 = 0.5;
    s->LatLines = s->LatLines2 = latLines;
    s->NeckSteps = 4 * latLines;
    s->chkSimAreas = true, s->chkStefan = true, s->chkPaint = true;
    s->chkDots = false, s->chkGrid = false, s->chkGran = false;
    s->chkPhotometry = false;
    s->chkSpherical = tidal;
    s->chkNeck = neck;
    s->StarView.resize(ViewWidth, ViewHeight);
    s->StarView.FillStyle = 0, s->StarView.DrawWidth = 1, s->StarView.FillColor = Black;
    s->ZoomScale = 100.0 * ViewHeight / 300;
    RochePot(*s);  // XL1 and Omega for q
    CreateRadiusCaches(*s);
    s->Eta = 0;
    return s;
}

void nextPhase(SimState& s) {
    s.Eta += AnimationStep;
    if (s.Eta >= TwoPi) s.Eta = 0;
}

// Animation frames: the caches were filled by a first frame.
void warmFrames(benchmark::State& state, bool tidal, bool neck, bool photometry) {
    auto s = defaultSystem(static_cast<double>(state.range(0)), tidal, neck);
    s->chkPhotometry = photometry;
    DrawStar(*s);
    const double floor = bench::FrameFloorSeconds(ViewWidth, ViewHeight);
    const bench::Clock::time_point start = bench::Clock::now();
    for (auto _ : state) {
        nextPhase(*s);
        DrawStar(*s);
        benchmark::ClobberMemory();
    }
    bench::ReportAgainstFloor(state, bench::secondsSince(start) / static_cast<double>(state.iterations()), floor);
}

// The frame that follows a refresh: the caches are re-created (outside the
// timing) and every radius of the frame is solved.
void firstFrames(benchmark::State& state, bool tidal, bool neck) {
    auto s = defaultSystem(static_cast<double>(state.range(0)), tidal, neck);
    const double floor = bench::FrameFloorSeconds(ViewWidth, ViewHeight);
    double drawing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateRadiusCaches(*s);
        state.ResumeTiming();
        const bench::Clock::time_point start = bench::Clock::now();
        DrawStar(*s);
        benchmark::ClobberMemory();
        drawing += bench::secondsSince(start);
    }
    bench::ReportAgainstFloor(state, drawing / static_cast<double>(state.iterations()), floor);
}

void BM_RenderWarmFrame(benchmark::State& state) { warmFrames(state, false, false, false); }
void BM_RenderWarmFrameTidal(benchmark::State& state) { warmFrames(state, true, false, false); }
void BM_RenderWarmFrameTidalNeck(benchmark::State& state) { warmFrames(state, true, true, false); }
void BM_RenderWarmFrameWithPhotometry(benchmark::State& state) { warmFrames(state, false, false, true); }
void BM_RenderFirstFrameTidal(benchmark::State& state) { firstFrames(state, true, false); }
void BM_RenderFirstFrameTidalNeck(benchmark::State& state) { firstFrames(state, true, true); }

BENCHMARK(BM_RenderWarmFrame)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWarmFrameTidal)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWarmFrameTidalNeck)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWarmFrameWithPhotometry)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFirstFrameTidal)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFirstFrameTidalNeck)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
