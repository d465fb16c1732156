/*
 * Advances the orbital phase and derives the tick interval and frame file names. The file count
 * replays AdvancePhase on a state of its own, so it follows the same rounding and wrap as the
 * running animation.
 */
#include "photometry/animation.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "core/constants.h"
#include "core/guard.h"
#include "core/number_format.h"
#include "platform/app_dir.h"

namespace orv {

double WholeDegrees(double Eta) {
    return std::floor(180 * Eta / Pi);
}

double AdvancePhase(SimState& s, double stepDegrees) {
    assignFinite(s.Eta, s.Eta + stepDegrees * Pi / 180);
    const double shown = WholeDegrees(s.Eta);
    // The overshoot is dropped, not carried over: at 7 degrees the 52nd step reaches 364 and
    // becomes 0.
    if (s.Eta >= TwoPi) s.Eta = 0;
    return shown;
}

int TickIntervalMs(double secondsPerOrbit, double stepDegrees) {
    const double ms = 1000 * secondsPerOrbit * stepDegrees / 360;
    if (!(ms >= 1)) return 1;  // also a NaN
    // The cap is tested before rounding, so an infinite interval never reaches the integer
    // conversion.
    return ms > 60000 ? 60000 : static_cast<int>(std::lround(ms));
}

int AnimationSeriesFileCount(double stepDegrees) {
    if (!(stepDegrees > 0) || !std::isfinite(stepDegrees)) return 0;
    auto s = std::make_unique<SimState>();  // the phase accumulated as the animation does it
    std::set<std::string> names;
    // Steps before testing, because the phase starts at 0, the same value that ends the loop.
    do {
        AdvancePhase(*s, stepDegrees);
        names.insert(AnimationFrameFileName(s->Eta));
    } while (s->Eta != 0 && names.size() < 100000);
    return static_cast<int>(names.size());
}

std::string AnimationFrameFileName(double Eta) {
    return "frame" + formatPattern(180 * Eta / Pi, "000") + ".bmp";
}

std::string AnimationFramePath(double Eta) {
    return JoinPath(AppSubfolder("Animation"), AnimationFrameFileName(Eta));
}

}  // namespace orv
