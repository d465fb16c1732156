#pragma once
// Eclipse depths for the two labels under the plot.
//
// The light L of a frame is its pixel sum in the channel being measured, a
// linear quantity whatever scale the light-curve store holds (with the
// magnitude scale the store keeps log_2.512 L). Over one revolution, from the
// frame at phase 0 on, the brightest frame so far gives Lmax; at a conjunction
//   drop  = 100 (Lmax - L) / Lmax                 percent of the light lost
//   depth = log_2.512 (Lmax / L)                  magnitudes
// (the base of the file's magnitude scale; 2.5 log10 differs by 0.005%).
// The conjunctions are the frames nearest the phase angles 90 degrees (first
// eclipse, the file's phase 0) and 270 degrees (second): the frame whose angle
// lies within half an animation step of them, so a step that does not divide
// 90 still reports, and a frame a few units of the last place short of 90
// still counts.
#include <string>

namespace orv {

// The frame's linear light from a stored value: the value itself, or 2.512^v
// with the magnitude scale.
double LinearLight(double stored, bool magnitudeScale);

// The brightest frame of the revolution so far.
struct RevolutionMaximum {
    double light = 0;  // 0: no frame yet
    void restart() { light = 0; }
    void add(double frameLight) {
        if (frameLight > light) light = frameLight;
    }
};

enum class Conjunction { None, First, Second };

// Which conjunction (if any) the frame at phase Eta (radians) stands for, with
// frames stepDegrees apart: -step/2 < angle - conjunction <= step/2, the
// bounds widened by 1e-7 degrees for the rounding of the accumulated phase.
Conjunction ConjunctionAt(double Eta, double stepDegrees);

// "1st Eclipse: 41.6% Drop" (or "2nd ..."), with " (0.58 mag)" added when the
// magnitude scale is on; percent to one decimal, magnitudes to two. False and
// text untouched when there is no conjunction or no light to compare with
// (Lmax not above 0; a black frame gives a 100% drop and no magnitude).
bool EclipseLabelText(Conjunction c, double light, double maxLight, bool magnitudeScale, std::string& text);

}  // namespace orv
