// The headless commands as a user runs them: the program started as its own
// process, from start-up to the file written.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <string>

namespace {

bool runProgram(const QTemporaryDir& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(ORVANDE_EXE, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// `orvande lightcurve` for the default system, default step, filter "L".
void BM_CommandLightCurve(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state)
        if (!runProgram(dir, {"lightcurve", "--filter", "L", "-o", "lc.csv"}))
            state.SkipWithError("the light curve failed");
}
BENCHMARK(BM_CommandLightCurve)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// `orvande grid` over the default 11 x 11 grid (Inclination 80..85 by Mass
// Ratio 0.2..0.3) with a 200-point curve (every fourth point of the Kepler
// sample KIC 6048106), in one process and split over every core.
void BM_CommandGrid(benchmark::State& state) {
    QTemporaryDir dir;
    std::ifstream sample(std::string(ORVANDE_SOURCE_DIR) + "/samples/KIC_6048106.csv");
    std::ofstream observed(dir.filePath("observed200.csv").toStdString());
    int n = 0;
    for (std::string line; std::getline(sample, line); ++n)
        if (n % 4 == 0) observed << line << "\n";
    observed.close();
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0)) : QThread::idealThreadCount();
    state.counters["jobs"] = jobs;
    for (auto _ : state)
        if (!runProgram(dir, {"grid", "--observed", "observed200.csv", "--p1", "Inclination", "80", "85",
                              "10", "--p2", "Mass Ratio", "0.200", "0.300", "10", "-o", "grid.csv",
                              "--jobs", QString::number(jobs)}))
            state.SkipWithError("the search failed");
}
// 0: the number of cores.
BENCHMARK(BM_CommandGrid)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
