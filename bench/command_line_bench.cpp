// The headless commands as a user runs them: the program started as its own
// process, from start-up to the file written.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <latch>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/mpi_ranks.h"

namespace {

QProcessEnvironment programEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
    env.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
    return env;
}

// The program, or with launcher set, the launcher with its arguments first.
bool runProgram(const QTemporaryDir& dir, const QStringList& args, const QString& launcher = {},
                const QStringList& launcherArgs = {}) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setProcessEnvironment(programEnvironment());
    if (launcher.isEmpty())
        p.start(ORVANDE_EXE, args);
    else
        p.start(launcher, launcherArgs + QStringList{ORVANDE_EXE} + args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every `every`-th point of the Kepler sample KIC 6048106, written as the
// observed curve `name` in dir.
void writeSampleCurve(const QTemporaryDir& dir, const char* name, int every) {
    std::ifstream sample(std::string(ORVANDE_SOURCE_DIR) + "/samples/KIC_6048106.csv");
    std::ofstream observed(dir.filePath(name).toStdString());
    int n = 0;
    for (std::string line; std::getline(sample, line); ++n)
        if (n % every == 0) observed << line << "\n";
}

// The default 11 x 11 grid (Inclination 80..85 by Mass Ratio 0.2..0.3) with a
// 200-point curve (every fourth point of the Kepler sample KIC 6048106).
QStringList defaultGridSearch(const QTemporaryDir& dir) {
    writeSampleCurve(dir, "observed200.csv", 4);
    return {"grid", "--observed", "observed200.csv", "--p1", "Inclination", "80", "85",
            "10", "--p2", "Mass Ratio", "0.200", "0.300", "10", "-o", "grid.csv"};
}

// `orvande lightcurve` for the default system, default step, filter "L".
void BM_CommandLightCurve(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state)
        if (!runProgram(dir, {"lightcurve", "--filter", "L", "-o", "lc.csv"}))
            state.SkipWithError("the light curve failed");
}
BENCHMARK(BM_CommandLightCurve)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// `orvande grid` over the default grid, in one process and split over every core.
void BM_CommandGrid(benchmark::State& state) {
    QTemporaryDir dir;
    const QStringList search = defaultGridSearch(dir);
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0)) : QThread::idealThreadCount();
    state.counters["jobs"] = jobs;
    for (auto _ : state)
        if (!runProgram(dir, search + QStringList{"--jobs", QString::number(jobs)}))
            state.SkipWithError("the search failed");
}
// Copies of the program started together, each with its own arguments;
// seconds until the last one has ended, or a negative number when one failed.
double secondsOfCopies(const QTemporaryDir& dir, const std::vector<QStringList>& copies) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& args : copies) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->setWorkingDirectory(dir.path());
        running.back()->setProcessEnvironment(programEnvironment());
        running.back()->start(ORVANDE_EXE, args);
    }
    bool done = true;
    for (auto& p : running)
        done = p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && done;
    return done ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : -1;
}

// Seconds until the last of `copies` threads, released together, has run
// work(k) (k: the thread's number); each thread's setup(k) runs before the
// release.
template <class Setup, class Work>
double secondsOfThreads(int copies, Setup setup, Work work) {
    std::latch ready(copies + 1), go(1);
    std::vector<std::thread> threads;
    for (int k = 0; k < copies; ++k)
        threads.emplace_back([&, k] {
            setup(k);
            ready.count_down();
            go.wait();
            work(k);
        });
    ready.arrive_and_wait();
    QElapsedTimer clock;
    clock.start();
    go.count_down();
    for (std::thread& t : threads) t.join();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Plain loops beside the program's work, for what the machine allows: one
// alone against `copies` started together (1: busy cores do not slow each
// other). "stream" clears and sums an image the size of the star view's
// picture surface (844 x 373 pixels of 4 bytes, 1.26 MB: more than a core's
// 512 KB second-level cache) as a frame clears and sums its surface, 2 500
// times; "arith" is a chain of multiply-adds that touches no memory.
double streamLimit(int copies) {
    constexpr std::size_t Pixels = 844 * 373;
    std::vector<std::vector<std::uint32_t>> images(static_cast<std::size_t>(copies));
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(copies));
    auto setup = [&](int k) { images[static_cast<std::size_t>(k)].assign(Pixels, 1); };
    auto work = [&](int k) {
        std::vector<std::uint32_t>& image = images[static_cast<std::size_t>(k)];
        std::uint64_t sum = 0;
        for (std::uint32_t frame = 0; frame < 2500; ++frame) {
            std::fill(image.begin(), image.end(), frame);
            sum = std::accumulate(image.begin(), image.end(), sum);
        }
        sums[static_cast<std::size_t>(k)] = sum;
    };
    const double alone = secondsOfThreads(1, setup, work);
    const double together = secondsOfThreads(copies, setup, work);
    benchmark::DoNotOptimize(sums.data());
    return alone / together;
}
double arithmeticLimit(int copies) {
    std::vector<double> results(static_cast<std::size_t>(copies));
    auto work = [&](int k) {
        double x = 1.0 + k * 1e-9;
        for (long step = 0; step < 200000000L; ++step) x = x * 0.999999999 + 1e-9;
        results[static_cast<std::size_t>(k)] = x;
    };
    const double alone = secondsOfThreads(1, [](int) {}, work);
    const double together = secondsOfThreads(copies, [](int) {}, work);
    benchmark::DoNotOptimize(results.data());
    return alone / together;
}

// `orvande grid --jobs N` on a 32 x 32 grid (Inclination 80..85 by Mass
// Ratio 0.2..0.3, 31 steps each) with a 16-point curve, against --jobs 1 in
// the same run: efficiency_N = (time with 1 job) / (N x time with N jobs), for
// N = 2, 4, 8 and the number of cores.
//
// Beside it, what the machine itself allows: machine_N = (time of one
// one-process search of an 11 x 11 grid of the same curve, alone) / (time
// until the last of N such searches, started together, has ended). The copies
// share nothing but the machine (cores, caches, memory, disk), so a machine
// whose busy cores do not slow each other gives 1, and efficiency_N cannot
// be expected above machine_N. Beside that, the same for plain loops
// (streamLimit, arithmeticLimit): arith_N below 1 says other programs hold
// cores; stream_N below arith_N, that memory traffic slows busy cores.
//
// And the part of seconds_N that does not shrink with N: fixed_N = (time of
// --jobs N on a grid of 2N points, two per worker) - 2 x (seconds_1 / 1024),
// the start-up, hand-over and ending of a split run with its workers (fixed_1:
// the same grid in one process, less its 2N points). With it,
// efficiency_N <= seconds_1 / (N x fixed_N + seconds_1 - fixed_1) on a
// machine whose cores do not slow each other.
void BM_CommandGridJobsEfficiency(benchmark::State& state) {
    QTemporaryDir dir;
    writeSampleCurve(dir, "observed16.csv", 50);
    auto search = [](const QString& steps1, const QString& steps2, const QString& output, int jobs) {
        return QStringList{"grid", "--observed", "observed16.csv", "--p1", "Inclination", "80", "85", steps1,
                           "--p2", "Mass Ratio", "0.200", "0.300", steps2, "-o", output, "--jobs",
                           QString::number(jobs)};
    };
    auto seconds = [&](int jobs) {
        const double t = secondsOfCopies(dir, {search("31", "31", "grid.csv", jobs)});
        if (t < 0) state.SkipWithError("the search failed");
        return t;
    };
    auto machineSeconds = [&](int copies) {
        std::vector<QStringList> searches;
        for (int k = 0; k < copies; ++k) searches.push_back(search("10", "10", QString("copy%1.csv").arg(k), 1));
        const double t = secondsOfCopies(dir, searches);
        if (t < 0) state.SkipWithError("a copy of the search failed");
        return t;
    };
    // A grid of 2 x jobs points (jobs rows, two columns) under --jobs n.
    auto smallGridSeconds = [&](int jobs, int n) {
        const double t = secondsOfCopies(dir, {search(QString::number(jobs - 1), "1", "small.csv", n)});
        if (t < 0) state.SkipWithError("the search failed");
        return t;
    };
    const int cores = QThread::idealThreadCount();
    for (auto _ : state) {
        const double one = seconds(1);
        const double point = one / 1024;
        const double alone = machineSeconds(1);
        state.counters["seconds_1"] = one;
        for (int jobs : {2, 4, 8, cores}) {
            const double t = seconds(jobs);
            const std::string n = std::to_string(jobs);
            state.counters["seconds_" + n] = t;
            state.counters["efficiency_" + n] = one / (jobs * t);
            state.counters["machine_" + n] = alone / machineSeconds(jobs);
            state.counters["stream_" + n] = streamLimit(jobs);
            state.counters["arith_" + n] = arithmeticLimit(jobs);
            state.counters["fixed_" + n] = smallGridSeconds(jobs, jobs) - 2 * point;
            if (jobs == cores) state.counters["fixed_1"] = smallGridSeconds(jobs, 1) - 2 * jobs * point;
        }
    }
}
BENCHMARK(BM_CommandGridJobsEfficiency)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// 0: the number of cores.
BENCHMARK(BM_CommandGrid)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The default grid over N MPI ranks (mpirun -n N, one process each) against
// --jobs N local worker processes; three runs each, of which the median
// counts on a shared machine.
void BM_CommandGridRanksAgainstJobs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool ranks = state.range(1) == 1;
    state.SetLabel(ranks ? "mpirun -n " + std::to_string(n) : "--jobs " + std::to_string(n));
    const QString mpirun = QStandardPaths::findExecutable("mpirun");
    if (ranks && (!orv::MpiBuilt() || mpirun.isEmpty())) {
        state.SkipWithError("built without MPI or no mpirun");
        return;
    }
    QTemporaryDir dir;
    const QStringList search = defaultGridSearch(dir);
    for (auto _ : state) {
        // Unbound ranks: on a shared machine mpirun's default binding to fixed
        // cores would measure whoever else runs there, not the split.
        const bool done = ranks ? runProgram(dir, search, mpirun,
                                             {"--oversubscribe", "--bind-to", "none", "-n", QString::number(n)})
                                : runProgram(dir, search + QStringList{"--jobs", QString::number(n)});
        if (!done) state.SkipWithError("the search failed");
    }
}
BENCHMARK(BM_CommandGridRanksAgainstJobs)
    ->ArgsProduct({{1, 4, 15}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace
