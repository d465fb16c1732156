#include "photometry/animation.h"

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

std::string AnimationFrameFileName(double Eta) {
    return "frame" + formatPattern(180 * Eta / Pi, "000") + ".bmp";
}

std::string AnimationFramePath(double Eta) {
    return JoinPath(AppSubfolder("Animation"), AnimationFrameFileName(Eta));
}

bool EclipseDropText(const SimState& s, std::string& text) {
    double drop = 0;
    if (!assignFinite(drop, std::floor(10000 * (s.LCMax - s.FrameLight) / s.LCMax) / 100)) return false;
    text = formatGeneral(drop);
    return true;
}

EclipseLabel EclipseLabelText(const SimState& s, std::string& text) {
    const double angle = WholeDegrees(s.Eta);
    if (angle != 90 && angle != 270) return EclipseLabel::None;
    std::string drop;
    if (!EclipseDropText(s, drop)) return EclipseLabel::None;
    if (angle == 90) {
        text = "1st Eclipse: " + drop + "% Drop";
        return EclipseLabel::First;
    }
    text = "2nd Eclipse: " + drop + "% Drop";
    return EclipseLabel::Second;
}

}  // namespace orv
