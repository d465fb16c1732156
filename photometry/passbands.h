#pragma once
// Passbands of the precise photometry: blackbody intensity integrated over the
// response curve of a real photometric system.
//
// Photon-counting bands (every band but the bolometric one):
//
//   B_S(T) = Int S(lambda) B_lambda(T) lambda/(h c) dlambda / Int S(lambda) dlambda
//   B_lambda(T) = 2 h c^2 / lambda^5 / (exp(h c/(lambda k T)) - 1)
//
// the response-weighted mean photon radiance, in photons s^-1 m^-2 sr^-1 per
// metre of wavelength. The response S is linear between its tabulated points
// (wavelength in nm; the curves are those of the README in photometry/passbands,
// compiled into the program). The bolometric band is the energy radiance
// Int B_lambda dlambda = sigma T^4 / pi, in W m^-2 sr^-1.
#include <optional>
#include <span>
#include <string>

namespace orv {

enum class Passband {
    Bolometric,
    JohnsonU,
    JohnsonB,
    JohnsonV,
    CousinsR,
    CousinsI,
    Kepler,
    TESS,
    GaiaG,
    GaiaBP,
    GaiaRP,
};

inline constexpr Passband AllPassbands[] = {
    Passband::JohnsonU, Passband::JohnsonB, Passband::JohnsonV, Passband::CousinsR,
    Passband::CousinsI, Passband::Kepler,   Passband::TESS,     Passband::GaiaG,
    Passband::GaiaBP,   Passband::GaiaRP,   Passband::Bolometric};

// The text of the band's entry in the filter list ("Johnson V", "TESS", ...).
const char* passbandName(Passband band);
// The band of a filter entry text; none for the pixel filters and other texts.
std::optional<Passband> passbandFromName(const std::string& text);

// One tabulated point of a response curve.
struct ResponsePoint {
    double wavelengthNm = 0;
    double response = 0;
};
std::span<const ResponsePoint> passbandResponse(Passband band);

// Planck's spectral radiance B_lambda(T), W m^-2 sr^-1 m^-1, lambda in nm.
double planckRadiance(double wavelengthNm, double temperatureK);

// B_S(T) for a response curve (photon-counting), integrated exactly for the
// linear response between points (3-point Gauss on each interval). T > 0.
double photonBandRadiance(std::span<const ResponsePoint> response, double temperatureK);

// The band radiance of a band at T: a table in ln T (300 K .. 300000 K, cubic
// interpolation, relative error below 1e-6 at 300 K and 1e-8 above 3000 K)
// made the first time a band is used, direct integration outside it.
// Thread-safe.
double bandRadiance(Passband band, double temperatureK);

}  // namespace orv
