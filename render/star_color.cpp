#include "render/star_color.h"

#include <cmath>

namespace orv {

// Temperature of a surface point: inside the spot the spot temperature,
// everywhere else T. The spot is a circle of angular radius SpotRadius about
// (SpotPhi, SpotTheta) on star SpotStar, its distance measured on the sphere
// by SpotDistance; a point at exactly SpotRadius is outside. The neck passes a star number of neither.
void StarColor(SimState& s, double T, double& RR, double& GG, double& BB, int StarNum, double Phi,
               double Theta) {
    bool inSpot = false;
    if (StarNum == s.SpotStar && s.chkSpot1) {
        assignFinite(s.SpotDist, SpotDistance(Phi, Theta, s.SpotPhi, s.SpotTheta));
        inSpot = s.SpotDist < s.SpotRadius;
    }
    StarColorTemp(s, inSpot ? s.SpotTemp : T, RR, GG, BB);
}

// Colour of a glowing body at T kelvin, a fit to the blackbody colours:
//   red   = 5.61e7 T^-1.5 + 148
//   green = 100.04 ln T - 623.6        (T <= 6500 K)
//         = 3.52e7 T^-1.5 + 184        (T > 6500 K)
//   blue  = 194.18 ln T - 1448.6
// each held to 0..255. With "Stefan-Boltzmann" set the three are scaled by
// the surface brightness relative to the hottest body of the scene,
// (T / TempMax)^4, so the frame's pixel sum is a bolometric-like light.
//
// The fit needs T > 0. A body at 0 K or below (only a typed spot temperature
// can get there) emits nothing and is drawn black.
namespace {

// The colour of the last temperature asked for. Every cell of a star has the
// same temperature, so the fit's power and logarithm are worked out once per
// star and frame instead of once per cell; the result depends on T, TempMax
// and the "Stefan-Boltzmann" box alone.
struct LastColour {
    double T = 0, TempMax = 0;
    bool stefan = false, valid = false;
    double RR = 0, GG = 0, BB = 0;
};

void colourOfTemperature(const SimState& s, double T, double& RR, double& GG, double& BB);

}  // namespace

void StarColorTemp(const SimState& s, double T, double& RR, double& GG, double& BB) {
    thread_local LastColour last;
    if (!last.valid || T != last.T || s.TempMax != last.TempMax || s.chkStefan != last.stefan ||
        std::isnan(T)) {
        colourOfTemperature(s, T, last.RR, last.GG, last.BB);
        last.T = T, last.TempMax = s.TempMax, last.stefan = s.chkStefan, last.valid = true;
    }
    RR = last.RR, GG = last.GG, BB = last.BB;
}

namespace {

void colourOfTemperature(const SimState& s, double T, double& RR, double& GG, double& BB) {
    if (!(T > 0) || !std::isfinite(T)) {
        RR = 0, GG = 0, BB = 0;
        return;
    }
    const double powerLaw = std::pow(T, -1.5);
    const double lnT = std::log(T);
    RR = 56100000.0 * powerLaw + 148;
    GG = 100.04 * lnT - 623.6;
    if (T > 6500) GG = 35200000.0 * powerLaw + 184;
    BB = 194.18 * lnT - 1448.6;

    if (RR > 255) RR = 255;
    if (GG > 255) GG = 255;
    if (BB > 255) BB = 255;
    if (RR < 0) RR = 0;
    if (GG < 0) GG = 0;
    if (BB < 0) BB = 0;

    if (s.chkStefan) {
        // A TempMax of 0 (never set) makes the factor infinite: the scaling
        // then fails and the unscaled colour stands.
        const double ratio = T / s.TempMax;
        const double brightness = ratio * ratio * ratio * ratio;
        assignFinite(RR, RR * brightness);
        assignFinite(GG, GG * brightness);
        assignFinite(BB, BB * brightness);
    }
}

}  // namespace
}  // namespace orv
