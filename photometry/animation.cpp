#include "photometry/animation.h"

#include <cmath>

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
    if (s.Eta >= TwoPi) s.Eta = 0;
    return shown;
}

int TickIntervalMs(double secondsPerOrbit, double stepDegrees) {
    const double ms = 1000 * secondsPerOrbit * stepDegrees / 360;
    if (!(ms >= 1)) return 1;  // also a NaN
    return ms > 60000 ? 60000 : static_cast<int>(std::lround(ms));
}

std::string AnimationFrameFileName(double Eta) {
    return "frame" + formatPattern(180 * Eta / Pi, "000") + ".bmp";
}

std::string AnimationFramePath(double Eta) {
    return JoinPath(AppSubfolder("Animation"), AnimationFrameFileName(Eta));
}

}  // namespace orv
