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
        w->txtLCName->setText(QString::fromStdString(path));
        w->cmdLoadLight_Click();
    }
};

// One grid point: the parameters applied, the curve loaded with a rendered and
// measured frame per observed point and compared, and the two reloads.
void BM_ObservedGridPoint(benchmark::State& state) {
    LoadedWindow lw;
    MainWindow& w = *lw.w;
    if (w.s.ObsCount != 200) state.SkipWithError("the observed curve did not load");
    for (auto _ : state) {
        w.Refresh_Click();
        w.chkError->setChecked(true);
        w.chkError_Click();
        benchmark::DoNotOptimize(w.s.RelError);
    }
    if (!w.RelErrorComputed) state.SkipWithError("no relative error");
}
BENCHMARK(BM_ObservedGridPoint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole default search: Inclination 80..85 by Mass Ratio 0.2..0.3, 10
// steps each, 121 points.
void BM_ObservedDefaultGrid(benchmark::State& state) {
    LoadedWindow lw;
    MainWindow& w = *lw.w;
    for (auto _ : state) {
        w.chkDC->setChecked(true);
        benchmark::DoNotOptimize(w.s.RelError);
    }
}
BENCHMARK(BM_ObservedDefaultGrid)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orv
