// The window's own costs: start-up to the first frame, one refresh, one
// animation tick (frame, photometry and plot) and a whole revolution; and the
// peak memory with the largest meshes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <memory>

#include "bench/frame_floor.h"
#include "bench/quiet_window.h"
#include "platform/message_box_window.h"

namespace orv {
namespace {


// From creating the window to its first rendered frame, and to the end of
// start-up (which renders three frames: the first display and two filter
// selections).
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QuietWindow q;
        state.counters["end_of_startup_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(q.w->framesDrawn());
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        SetMessageAnswerer([](const MessageRecord&) { return MsgAnswer::OK; });
        auto window = std::make_unique<MainWindow>();
        WindowDriver w(*window);
        double firstFrameMs = -1;
        w.setOnFrameDrawn([&] {
            if (firstFrameMs < 0) firstFrameMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        });
        w.start();
        w.timer("Timer1")->stop();
        state.counters["first_frame_ms"] = firstFrameMs;
        window.reset();
        SetMessageAnswerer(nullptr);
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshDefaultSystem(benchmark::State& state) {
    QuietWindow q;
    q.w->check("chkSpherical")->setChecked(state.range(0) != 0);
    for (auto _ : state) q.w->refresh();
    state.SetLabel(state.range(0) ? "Tidal Effects on" : "start-up settings (spheres)");
}
BENCHMARK(BM_RefreshDefaultSystem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AnimationTick(benchmark::State& state) {
    QuietWindow q;
    q.w->check("chkSpherical")->setChecked(state.range(0) != 0);
    for (int i = 0; i < 80; ++i) q.w->tick();  // a first revolution fills the caches and extremes
    for (auto _ : state) q.w->tick();
    state.SetLabel(state.range(0) ? "Tidal Effects on" : "start-up settings (spheres)");
}
BENCHMARK(BM_AnimationTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One tick of the animation as the window runs it: the timer's event through
// the event loop, the frame, its photometry and plot, and the repaints the
// loop does. The timer runs back to back (interval 0), so the time per tick
// is what a tick costs, not the pace the speed setting gives. Default
// settings (spheres, 10 latitude lines); the floor is one frame's.
void BM_AnimationTickThroughEventLoop(benchmark::State& state) {
    QuietWindow q;
    WindowDriver w = *q.w;
    const double floor = bench::FrameFloorSeconds(w.state().StarView.ScaleWidth(), w.state().StarView.ScaleHeight());
    w.timer("Timer1")->setInterval(0);
    w.timer("Timer1")->start();
    auto tick = [&w] {
        const long before = w.framesDrawn();
        while (w.framesDrawn() == before) QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    for (int i = 0; i < 80; ++i) tick();  // a first revolution fills the caches and extremes
    const bench::Clock::time_point start = bench::Clock::now();
    for (auto _ : state) tick();
    bench::ReportAgainstFloor(state, bench::secondsSince(start) / static_cast<double>(state.iterations()), floor);
    w.timer("Timer1")->stop();
}
BENCHMARK(BM_AnimationTickThroughEventLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Revolution5Degrees(benchmark::State& state) {
    QuietWindow q;
    q.w->check("chkSpherical")->setChecked(true);
    for (auto _ : state) {
        do q.w->tick();
        while (q.w->state().Eta != 0);
    }
}
BENCHMARK(BM_Revolution5Degrees)->Unit(benchmark::kMillisecond);

// Run alone (--benchmark_filter=BM_PeakMemory) for the program's own peak.
void BM_PeakMemoryContact100Lines(benchmark::State& state) {
    QuietWindow q;
    q.w->box("Qratio")->setText("1");
    q.w->box("txtRadius1")->setText("0.45");
    q.w->box("txtRadius2")->setText("0.45");
    q.w->box("txtN1")->setText("100");
    q.w->check("chkSpherical")->setChecked(true);
    q.w->check("chkNeck")->setChecked(true);
    for (auto _ : state) {
        q.w->refresh();
        for (int i = 0; i < 72; ++i) q.w->tick();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryContact100Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orv
