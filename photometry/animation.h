#pragma once
// The pure steps of the orbit animation tick: the phase step, the frame file
// names and the eclipse-depth labels. The tick itself (Timer1_Timer) belongs
// to the window; per tick it runs
//   shown = AdvancePhase(s, step);  txtEta = shown + degree sign;  DrawStar;
//   save AnimationFramePath(s.Eta) when recording;  the eclipse labels
// (photometry/eclipse_depth.h).
#include <string>

#include "core/sim_state.h"

namespace orv {

// The phase in whole degrees, floor(180 Eta / Pi).
double WholeDegrees(double Eta);

// The smallest animation step (degrees per frame) with which a revolution is
// ever completed in practice: 360 million frames; the command line refuses
// smaller ones before drawing a frame.
inline constexpr double MinAnimationStepDegrees = 1e-6;

// One animation step: Eta = Eta + stepDegrees Pi / 180, accumulated by
// repeated addition in double precision, so that a frame meant for 90 degrees
// can lie a few units of the last place below it. Returns the whole-degree
// angle to show in the phase box, taken before the wrap (360 at the end of a
// 5 degree revolution); then an Eta at or beyond 2 Pi becomes exactly 0, which
// is what starts a new revolution in the photometry.
double AdvancePhase(SimState& s, double stepDegrees);

// Milliseconds between animation ticks for one orbit in secondsPerOrbit
// seconds at stepDegrees a frame: 1000 secondsPerOrbit stepDegrees / 360,
// rounded, at least 1 and at most 60000. An orbit of 0 seconds (or less, or
// not a number) and a standing orbit (step 0) tick every millisecond, as fast
// as frames can be drawn.
int TickIntervalMs(double secondsPerOrbit, double stepDegrees);

// The number of frame files one bitmap series writes at this animation step:
// the distinct names of the frames of one revolution from phase 0 (72 at 5
// degrees, 361 at 1); 0 for a step that never completes a revolution.
int AnimationSeriesFileCount(double stepDegrees);

// Name of the animation frame file for the phase Eta: "frame" + the angle in
// degrees as "000" + ".bmp" (frame005.bmp, frame360.bmp, frame000.bmp).
std::string AnimationFrameFileName(double Eta);
// The same file in the "Animation" folder of the application directory.
std::string AnimationFramePath(double Eta);

}  // namespace orv
