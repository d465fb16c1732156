#include "photometry/passbands.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace orv {
namespace {

// CODATA 2018 exact values.
constexpr double PlanckH = 6.62607015e-34;    // J s
constexpr double LightC = 299792458.0;        // m/s
constexpr double BoltzmannK = 1.380649e-23;   // J/K
constexpr double StefanBoltzmann = 5.670374419e-8;  // W m^-2 K^-4
constexpr double PiValue = 3.141592653589793;

struct NamedBand {
    Passband band;
    const char* name;
};
constexpr NamedBand BandNames[] = {
    {Passband::JohnsonU, "Johnson U"}, {Passband::JohnsonB, "Johnson B"},
    {Passband::JohnsonV, "Johnson V"}, {Passband::CousinsR, "Cousins R"},
    {Passband::CousinsI, "Cousins I"}, {Passband::Kepler, "Kepler"},
    {Passband::TESS, "TESS"},          {Passband::GaiaG, "Gaia G"},
    {Passband::GaiaBP, "Gaia BP"},     {Passband::GaiaRP, "Gaia RP"},
    {Passband::Bolometric, "Bolometric"}};

// ln B_S on a grid in ln T.
constexpr double TableLowK = 300;
constexpr double TableHighK = 300000;
constexpr int TableNodes = 400;

struct BandTable {
    double lnLow = 0, step = 0;
    std::array<double, TableNodes> lnB{};
};

// The photon-weighted band integral at 3 Gauss points on each interval of the
// response (exact for the linear response times a polynomial of degree 4; the
// Planck factor is smooth on 1-10 nm), with what does not depend on T taken
// once: node i contributes
//   A_i / expm1(C_i / T),  A_i = w_i half s(lambda_i) (lambda_i / h c) 2 h c^2 / lambda_i^5,
//                          C_i = h c / (lambda_i k),
// to the numerator and w_i half s(lambda_i) to the denominator. Both integrals
// are over nm; the radiance stays per metre of wavelength.
struct PlanckNodes {
    std::vector<double> A, C;
    double denominator = 0;
};

PlanckNodes planckNodes(std::span<const ResponsePoint> response) {
    constexpr double nodes[3] = {-0.7745966692414834, 0, 0.7745966692414834};
    constexpr double weights[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    PlanckNodes out;
    for (std::size_t i = 0; i + 1 < response.size(); ++i) {
        const ResponsePoint& a = response[i];
        const ResponsePoint& b = response[i + 1];
        const double half = 0.5 * (b.wavelengthNm - a.wavelengthNm);
        if (!(half > 0)) continue;
        const double mid = 0.5 * (a.wavelengthNm + b.wavelengthNm);
        for (int g = 0; g < 3; ++g) {
            const double wl = mid + half * nodes[g];
            const double s = a.response + (b.response - a.response) * (wl - a.wavelengthNm) /
                                              (b.wavelengthNm - a.wavelengthNm);
            const double lambda = wl * 1e-9;
            const double photonsPerJoule = lambda / (PlanckH * LightC);
            out.A.push_back(weights[g] * half * s * photonsPerJoule * 2 * PlanckH * LightC * LightC /
                            std::pow(lambda, 5));
            out.C.push_back(PlanckH * LightC / (lambda * BoltzmannK));
            out.denominator += weights[g] * half * s;
        }
    }
    return out;
}

double nodesRadiance(const PlanckNodes& n, double temperatureK) {
    double numerator = 0;
    for (std::size_t i = 0; i < n.A.size(); ++i) numerator += n.A[i] / std::expm1(n.C[i] / temperatureK);
    return n.denominator > 0 ? numerator / n.denominator : 0;
}

double directRadiance(Passband band, double T) {
    if (band == Passband::Bolometric) return StefanBoltzmann * T * T * T * T / PiValue;
    return photonBandRadiance(passbandResponse(band), T);
}

const BandTable& tableOf(Passband band) {
    constexpr int count = static_cast<int>(Passband::GaiaRP) + 1;
    static std::array<BandTable, count> tables;
    static std::array<std::once_flag, count> made;
    const int index = static_cast<int>(band);
    std::call_once(made[index], [&] {
        BandTable& t = tables[index];
        t.lnLow = std::log(TableLowK);
        t.step = (std::log(TableHighK) - t.lnLow) / (TableNodes - 1);
        // The band's nodes made once for all the table's temperatures.
        const PlanckNodes nodes =
            band == Passband::Bolometric ? PlanckNodes{} : planckNodes(passbandResponse(band));
        for (int n = 0; n < TableNodes; ++n) {
            const double T = std::exp(t.lnLow + n * t.step);
            t.lnB[n] = std::log(band == Passband::Bolometric ? directRadiance(band, T) : nodesRadiance(nodes, T));
        }
    });
    return tables[index];
}

}  // namespace

const char* passbandName(Passband band) {
    for (const auto& b : BandNames)
        if (b.band == band) return b.name;
    return "";
}

std::optional<Passband> passbandFromName(const std::string& text) {
    for (const auto& b : BandNames)
        if (text == b.name) return b.band;
    return std::nullopt;
}

double planckRadiance(double wavelengthNm, double temperatureK) {
    const double lambda = wavelengthNm * 1e-9;
    const double x = PlanckH * LightC / (lambda * BoltzmannK * temperatureK);
    return 2 * PlanckH * LightC * LightC / std::pow(lambda, 5) / std::expm1(x);
}

double photonBandRadiance(std::span<const ResponsePoint> response, double temperatureK) {
    return nodesRadiance(planckNodes(response), temperatureK);
}

double bandRadiance(Passband band, double temperatureK) {
    const double T = temperatureK;
    if (!(T >= TableLowK * 1.01 && T <= TableHighK * 0.99)) return directRadiance(band, T);
    const BandTable& t = tableOf(band);
    const double x = (std::log(T) - t.lnLow) / t.step;
    const int n = static_cast<int>(x);  // 1 <= n <= TableNodes - 3 inside the guarded range
    const double f = x - n;
    const double p0 = t.lnB[n - 1], p1 = t.lnB[n], p2 = t.lnB[n + 1], p3 = t.lnB[n + 2];
    // Lagrange cubic through the four nodes (error of order step^4).
    const double lnB = -p0 * f * (f - 1) * (f - 2) / 6 + p1 * (f + 1) * (f - 1) * (f - 2) / 2 -
                       p2 * (f + 1) * f * (f - 2) / 2 + p3 * (f + 1) * f * (f - 1) / 6;
    return std::exp(lnB);
}

}  // namespace orv
