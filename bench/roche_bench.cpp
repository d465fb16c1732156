// Cost of filling the radius caches as the first frame after a refresh does:
// every mesh point of both stars (and, for a contact pair, of the neck) solved
// once, with the angles and cache keys the surface meshes use ("Similar Areas"
// on, phase 0). The caches are re-created, untimed, before every iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/sim_state.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"

namespace orv {
namespace {

struct BinarySystem {
    const char* qratio;
    double r1Pole, r2Pole;
};

// 0: the start-up system (atlas entry 5; both stars slightly over their lobes);
// 1: both stars well inside their lobes; 2: a deeper contact pair.
constexpr BinarySystem Systems[] = {
    {"0.47", 0.422, 0.298}, {"0.47", 0.35, 0.25}, {"0.47", 0.43, 0.31}};

std::unique_ptr<SimState> prepare(const BinarySystem& b, int latLines) {
    auto s = std::make_unique<SimState>();
    s->QratioText = b.qratio;
    s->Q = ParsedQratio(*s);
    s->R1Pole = b.r1Pole;
    s->R2Pole = b.r2Pole;
    s->LatLines = latLines;
    s->LatLines2 = latLines;
    s->NeckSteps = 4 * latLines;
    RochePot(*s);
    return s;
}

// The star mesh: bands i of N per hemisphere, n = Int(4N cos phi(i) + 0.5) cells
// each; the whole turn for a detached star, the outer half for a contact star
// (star 2's cells then numbered n .. 2n - 1). Southern keys are shifted by n.
long fillStarCache(SimState& s, int StarNum, bool contactHalf) {
    const int N = static_cast<int>(StarNum == 1 ? s.LatLines : s.LatLines2);
    long points = 0;
    auto solve = [&](double phi, double theta, int i, int j, int k) {
        StarShape(s, StarNum, phi, theta, s.SurfRadius, i, j, k, false);
        ++points;
    };
    auto lat = [N](double i) { return Pi * i / (2 * N); };
    for (int pass = 0; pass < 2; ++pass) {
        const bool north = pass == 0;
        for (int step = 0; step < N; ++step) {
            const int i =
                north ? N - 1 - step : step;  // north: pole band first; south: equator first
            const int n = static_cast<int>(std::floor(4 * N * std::cos(lat(i)) + 0.5));
            const int jFirst = contactHalf && StarNum != 1 ? n : 0;
            auto lon = [&](double x) {
                return contactHalf ? Pi * x / n - HalfPi : TwoPi * x / n - HalfPi;
            };
            const double sign = north ? 1 : -1;
            const int keyShift = north ? 0 : n;
            for (int j = jFirst; j < jFirst + n; ++j) {
                const int key = j + keyShift;
                solve(sign * lat(i), lon(j), i, key, 1);
                solve(sign * lat(i + 1), lon(j), i, key, 2);
                solve(sign * lat(i + 1), lon(j + 1), i, key, 3);
                solve(sign * lat(i), lon(j + 1), i, key, 4);
                solve(north ? lat(i - 1) : -lat(i), lon(j + 0.5), i, key, 5);
            }
        }
    }
    return points;
}

// The neck mesh at phase 0: M x M cells, M = NeckSteps, axial rings from star
// 2's end, each ring overlapping its neighbours by 0.1/M; the radius is handed
// from point to point as the start value.
long fillNeckCache(SimState& s) {
    const int M = static_cast<int>(s.NeckSteps);
    long points = 0;
    s.NeckRho = s.R1Pole;
    for (int j = M - 1; j >= 0; --j)
        for (int i = 0; i < M; ++i) {
            const double far = (j + 1.1) / M, nearEnd = (j - 0.1) / M;
            const double a0 = TwoPi * i / M, a1 = TwoPi * (i + 1) / M;
            const double corners[5][2] = {
                {a1, far}, {a0, far}, {a0, nearEnd}, {a1, nearEnd}, {a1, nearEnd}};
            for (int k = 1; k <= 5; ++k) {
                NeckShape(s, s.NeckRho, corners[k - 1][0], corners[k - 1][1], i, j, k);
                ++points;
            }
        }
    return points;
}

void runFill(benchmark::State& state, bool contact) {
    const int latLines = static_cast<int>(state.range(0));
    auto s = prepare(Systems[state.range(1)], latLines);
    EvaluateOmega1(*s, s->Q);
    EvaluateOmega2(*s, s->Q);
    if (contact && !(Star1FillsLobe(*s) && Star2FillsLobe(*s))) {
        state.SkipWithError("not a contact system");
        return;
    }
    long points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateRadiusCaches(*s);
        state.ResumeTiming();
        points = fillStarCache(*s, 1, contact) + fillStarCache(*s, 2, contact);
        if (contact) points += fillNeckCache(*s);
        benchmark::DoNotOptimize(s->SurfRadius);
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_RocheFillCachesDetached(benchmark::State& state) {
    runFill(state, false);
}
void BM_RocheFillCachesContact(benchmark::State& state) {
    runFill(state, true);
}

// What the refresh spends re-creating (and zeroing) both caches.
void BM_RocheCreateCaches(benchmark::State& state) {
    auto s = prepare(Systems[0], static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CreateRadiusCaches(*s);
        benchmark::DoNotOptimize(s->ShapeCache.find(0, 0, 0, 0));
    }
}

BENCHMARK(BM_RocheFillCachesDetached)
    ->ArgNames({"lines", "system"})
    ->ArgsProduct({{10, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RocheFillCachesContact)
    ->ArgNames({"lines", "system"})
    ->ArgsProduct({{10, 100}, {0, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RocheCreateCaches)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
