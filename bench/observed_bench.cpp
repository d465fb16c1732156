// The comparison with an observed curve and the grid search, on the started
// window at its default settings (atlas entry 5, 10 latitude lines, the
// window's design size) with a 200-point curve: every fourth point of the
// Kepler sample KIC 6048106.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

#include "bench/frame_floor.h"
#include "bench/quiet_window.h"

namespace orv {
namespace {

// The started window with the 200-point curve loaded.
struct LoadedWindow : QuietWindow {
    LoadedWindow() {
        std::ifstream sample(std::string(ORVANDE_SOURCE_DIR) + "/samples/KIC_6048106.csv");
        const std::string path = dir.path().toStdString() + "/observed200.csv";
        std::ofstream observed(path);
        int n = 0;
        for (std::string line; std::getline(sample, line); ++n)
            if (n % 4 == 0) observed << line << "\n";
        observed.close();
        w->box("txtLCName")->setText(QString::fromStdString(path));
        w->runClick("cmdLoadLight");
    }
};

// One grid point: the parameters applied, the curve loaded with a rendered and
// measured frame per observed point and compared, and the two reloads. Arg 1:
// headless (the window's updates off, as the command line runs it); 0: in the
// shown window. The floor is that of the 200 frames.
void BM_ObservedGridPoint(benchmark::State& state) {
    LoadedWindow lw;
    WindowDriver w = *lw.w;
    const bool headless = state.range(0) != 0;
    w.window().setUpdatesEnabled(!headless);
    if (w.state().ObsCount != 200) state.SkipWithError("the observed curve did not load");
    const double floor = bench::FrameFloorSeconds(w.state().StarView.ScaleWidth(), w.state().StarView.ScaleHeight());
    const bench::Clock::time_point start = bench::Clock::now();
    for (auto _ : state) {
        w.refresh();
        w.check("chkError")->setChecked(true);
        w.runClick("chkError");
        benchmark::DoNotOptimize(w.state().RelError);
    }
    bench::ReportAgainstFloor(state, bench::secondsSince(start) / static_cast<double>(state.iterations()), floor,
                              200);
    state.SetLabel(headless ? "headless" : "in the window");
    if (!w.relativeErrorComputed()) state.SkipWithError("no relative error");
}
BENCHMARK(BM_ObservedGridPoint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The whole default search: Inclination 80..85 by Mass Ratio 0.2..0.3, 10
// steps each, 121 points.
void BM_ObservedDefaultGrid(benchmark::State& state) {
    LoadedWindow lw;
    WindowDriver w = *lw.w;
    for (auto _ : state) {
        w.check("chkDC")->setChecked(true);
        benchmark::DoNotOptimize(w.state().RelError);
    }
}
BENCHMARK(BM_ObservedDefaultGrid)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orv
