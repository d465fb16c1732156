// Frame photometry on a default-size star view (838 x 362) holding a typical
// frame: two limb-darkened discs, as the renderer leaves them.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/animation.h"
#include "photometry/filters.h"
#include "photometry/photometry.h"

namespace orv {
namespace {

// A star as concentric discs darkening towards the limb.
void paintStar(PictureSurface& v, double cx, double cy, double radius, int r, int g, int b) {
    for (int ring = 0; ring < 12; ++ring) {
        const double f = 1 - ring / 12.0;
        const double shade = 0.4 + 0.6 * (ring + 1) / 12.0;
        const Color c = Rgb(static_cast<int>(r * shade), static_cast<int>(g * shade),
                            static_cast<int>(b * shade));
        v.FillColor = c;
        v.DrawCircle(cx, cy, radius * f, c);
    }
}

std::unique_ptr<SimState> typicalState(const char* filter) {
    auto s = std::make_unique<SimState>();
    s->StarView.resize(838, 362);
    s->PlotView.resize(838, 272);
    s->PlotView.FillColor = White;
    paintStar(s->StarView, 330, 181, 150, 255, 214, 170);
    paintStar(s->StarView, 560, 181, 105, 255, 190, 130);
    ApplyFilter(*s, filter);
    ResetLightCurve(*s, 838);
    return s;
}

// One measurement per 5 degree step of the orbit. After the first revolution
// the extremes stop moving, so this is the steady live path: read-back, sum,
// store, one mark and one link.
void BM_PhotometryClick(benchmark::State& state) {
    auto s = typicalState(state.range(0) ? "LRGB" : "L");
    for (int tick = 0; tick < 72; ++tick) {  // the first revolution, with its redraws
        AdvancePhase(*s, 5);
        Photometry_Click(*s);
    }
    for (auto _ : state) {
        AdvancePhase(*s, 5);
        Photometry_Click(*s);
        benchmark::DoNotOptimize(s->FrameLight);
    }
}
BENCHMARK(BM_PhotometryClick)->Arg(0)->Arg(1)->ArgName("lrgb")->Unit(benchmark::kMicrosecond);

// The full redraw that a new extreme asks for: four channels of 839 samples.
void BM_Replot(benchmark::State& state) {
    auto s = typicalState("LRGB");
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 838; ++k)
            s->LightCurve(c, k) = 1000 + 100 * std::sin(k * TwoPi / 838) + 10 * c;
    s->LCMin = 890;
    s->LCMax = 1130;
    for (auto _ : state) {
        Replot(*s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Replot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
