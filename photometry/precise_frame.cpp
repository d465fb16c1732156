#include "photometry/precise_frame.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/constants.h"
#include "photometry/passbands.h"

namespace orv {
namespace {

// The stored light at phase 0.25.
constexpr double StoredScale = 1e6;

double degrees(double radians) { return radians * 180 / Pi; }

Passband bandOfFilter(const SimState& s) {
    if (auto band = passbandFromName(s.cmbFilterText)) return *band;
    switch (s.LCChannel) {
        case 3: return Passband::CousinsR;
        case 2: return Passband::JohnsonV;
        case 1: return Passband::JohnsonB;
        default: return Passband::Bolometric;
    }
}

}  // namespace

BinaryModel modelFromState(const SimState& s) {
    BinaryModel m;
    m.q = ParsedQratio(s);
    m.inclinationDeg = degrees(s.Iota);
    m.star1.polarRadius = s.TwoStarsCheck ? s.R1Pole : 0.5;
    m.star2.polarRadius = s.R2Pole;
    m.star1.temperatureK = s.Temp1;
    m.star2.temperatureK = s.Temp2;
    // The law chosen per star; the linear law has no second coefficient.
    auto limb = [](int law, double a, double b) {
        const LimbLaw l = static_cast<LimbLaw>(std::clamp(law, 0, 3));
        return LimbDarkening{l, a, l == LimbLaw::Linear ? 0 : b};
    };
    m.star1.limb = limb(s.LimbLaw1, s.Limb1, s.LimbB1);
    m.star2.limb = limb(s.LimbLaw2, s.Limb2, s.LimbB2);
    m.star1.beta = s.Beta1;
    m.star2.beta = s.Beta2;
    m.star1.albedo = s.Albedo1;
    m.star2.albedo = s.Albedo2;
    m.tidal = s.chkSpherical;
    m.contact = s.chkNeck && s.TwoStarsCheck;
    m.twoStars = s.TwoStarsCheck;
    m.spinPeriodDays = s.SpinPeriod / 86400;
    m.reflection = s.chkReflection;
    m.thirdLight = s.ThirdLight;
    m.resolution = std::clamp(s.PreciseResolution, 1, 8);
    if (s.chkSpot1) {
        // The window's spot angles are in the star's own frame (X away from
        // the companion seen from star 1): latitude SpotPhi, and longitude
        // from the companion SpotTheta - Pi on star 1, SpotTheta on star 2.
        m.spot.active = true;
        m.spot.star = s.SpotStar == 2 ? 2 : 1;
        m.spot.latitudeDeg = degrees(s.SpotPhi);
        m.spot.longitudeDeg = degrees(s.SpotTheta - (m.spot.star == 1 ? Pi : 0));
        m.spot.radiusDeg = degrees(s.SpotRadius);
        m.spot.temperatureK = s.SpotTemp;
    }
    m.passband = bandOfFilter(s);
    return m;
}

double PreciseFrameLight(SimState& s) {
    const BinaryModel m = modelFromState(s);
    if (!s.Precise || !(s.Precise->model == m)) {
        auto cache = std::make_shared<PreciseCache>();
        cache->model = m;
        try {
            cache->surface = buildSurface(m);
        } catch (const std::domain_error&) {
            s.Precise.reset();
            return 0;
        }
        cache->reference = fluxAt(cache->surface, 0.25);
        s.Precise = cache;
    }
    const double phase = s.Eta / TwoPi - 0.25;
    const double F = fluxAt(s.Precise->surface, phase);
    const double light = StoredScale * F / s.Precise->reference;
    return std::isfinite(light) && light > 0 ? light : 0;
}

bool SystemLeavesView(const SimState& s, double largestRadius1, double largestRadius2) {
    const double w = s.StarView.ScaleWidth(), h = s.StarView.ScaleHeight();
    const double q = s.QCenter > -1 ? s.QCenter : 0;
    const double scale = 2 * s.ZoomScale;  // pixels per separation
    // Orbits on the view: ellipses of half-axes a (horizontal) and a |cos i|
    // about the view's centre, a = q/(1+q) for star 1 and 1/(1+q) for star 2.
    auto leaves = [&](double a, double r) {
        if (!(r > 0)) return false;
        const double across = scale * (a + r);
        const double up = scale * (a * std::fabs(std::cos(s.Iota)) + r);
        return across > w / 2 || up > h / 2;
    };
    if (!s.TwoStarsCheck) return leaves(0, largestRadius1);
    return leaves(q / (1 + q), largestRadius1) || leaves(1 / (1 + q), largestRadius2);
}

std::vector<std::string> OuterOverflowNotices(const SimState& s) {
    std::vector<std::string> notices;
    if (!s.TwoStarsCheck) return notices;
    const double q = ParsedQratio(s);
    if (!(q > 0)) return notices;
    if (s.R1Pole > 0 && overflowsOuterCriticalSurface(q, StarId::Star1, s.R1Pole))
        notices.push_back("Star 1 overflows the outer critical surface");
    if (s.R2Pole > 0 && overflowsOuterCriticalSurface(q, StarId::Star2, s.R2Pole))
        notices.push_back("Star 2 overflows the outer critical surface");
    return notices;
}

}  // namespace orv
