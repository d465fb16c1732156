/*
 * Turns an orbital angle and a light level into an eclipse label. ConjunctionAt picks the
 * conjunction a frame belongs to; EclipseLabelText states the loss against the maximum and needs
 * linear light, so magnitude-scale values pass through LinearLight first.
 */
#include "photometry/eclipse_depth.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/number_format.h"

namespace orv {
namespace {

constexpr double AngleTolerance = 1e-7;  // degrees

bool nearAngle(double degrees, double centre, double halfStep) {
    // The frame half a step early belongs to the conjunction before; a standing
    // orbit (no step) reports only at the conjunction itself.
    const double d = degrees - centre;
    // With a 2 degree step about 90, 89 is refused and 91 accepted, so only one of the two frames
    // reports.
    const double lower = std::min(-halfStep + AngleTolerance, -AngleTolerance);
    return d > lower && d <= halfStep + AngleTolerance;
}

}  // namespace

double LinearLight(double stored, bool magnitudeScale) {
    // Stored values grow with brightness, unlike astronomical magnitudes.
    return magnitudeScale ? std::pow(2.512, stored) : stored;
}

Conjunction ConjunctionAt(double Eta, double stepDegrees) {
    const double degrees = Eta * 180 / Pi;
    const double halfStep = std::fabs(stepDegrees) / 2;
    if (!std::isfinite(degrees) || !std::isfinite(halfStep)) return Conjunction::None;
    if (nearAngle(degrees, 90, halfStep)) return Conjunction::First;
    if (nearAngle(degrees, 270, halfStep)) return Conjunction::Second;
    return Conjunction::None;
}

bool EclipseLabelText(Conjunction c, double light, double maxLight, bool magnitudeScale, std::string& text) {
    // The negated comparison also rejects a NaN maximum; text stays untouched on failure.
    if (c == Conjunction::None || !(maxLight > 0) || !std::isfinite(maxLight) || !std::isfinite(light))
        return false;
    const double drop = 100 * (maxLight - light) / maxLight;
    std::string label = (c == Conjunction::First ? "1st Eclipse: " : "2nd Eclipse: ") +
                        formatPattern(drop, "0.0") + "% Drop";
    // Half the maximum gives ln 2 / ln 2.512, about 0.75 mag; zero light has no logarithm and
    // keeps the percentage alone.
    if (magnitudeScale && light > 0)
        label += " (" + formatPattern(std::log(maxLight / light) / std::log(2.512), "0.00") + " mag)";
    text = label;
    return true;
}

}  // namespace orv
