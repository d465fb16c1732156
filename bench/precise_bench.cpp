// The precise photometry: a 200-phase light curve of a contact binary with
// gravity darkening and reflection at the default precision, surface build
// included (what a fit pays per parameter set), and the phases alone on a
// built surface (what the window pays per frame). One core.
#include <benchmark/benchmark.h>

#include <vector>

#include "photometry/binary_model.h"

namespace orv {
namespace {

BinaryModel contactBinary() {
    BinaryModel m;
    m.q = 0.5;
    m.inclinationDeg = 80;
    // Star 1's pole between the inner and outer critical surfaces: fill-out 0.4.
    m.star1.polarRadius = polarRadiusOnPotential(0.5, StarId::Star1, potentialOfFillOut(0.5, 0.4));
    m.star1.temperatureK = 6200;
    m.star2.temperatureK = 5800;
    m.star1.beta = m.star2.beta = 0.32;
    m.tidal = true;
    m.contact = true;
    m.reflection = true;
    m.passband = Passband::Kepler;
    return m;
}

std::vector<double> phases200() {
    std::vector<double> p;
    for (int n = 0; n < 200; ++n) p.push_back(n / 200.0);
    return p;
}

void BM_PreciseContactCurve200(benchmark::State& state) {
    const BinaryModel m = contactBinary();
    const std::vector<double> p = phases200();
    for (auto _ : state) benchmark::DoNotOptimize(flux(m, p));
}
BENCHMARK(BM_PreciseContactCurve200)->Unit(benchmark::kMillisecond);

void BM_PreciseContactPhases200(benchmark::State& state) {
    const PreciseSurface S = buildSurface(contactBinary());
    const std::vector<double> p = phases200();
    for (auto _ : state)
        for (double x : p) benchmark::DoNotOptimize(fluxAt(S, x));
}
BENCHMARK(BM_PreciseContactPhases200)->Unit(benchmark::kMillisecond);

void BM_PreciseDetachedCurve200(benchmark::State& state) {
    BinaryModel m = contactBinary();
    m.contact = false;
    m.star1.polarRadius = 0.3;
    m.star2.polarRadius = 0.22;
    const std::vector<double> p = phases200();
    for (auto _ : state) benchmark::DoNotOptimize(flux(m, p));
}
BENCHMARK(BM_PreciseDetachedCurve200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
