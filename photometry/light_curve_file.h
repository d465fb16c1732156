#pragma once
// The comma-separated light-curve file below the "LightCurves" folder.
//
// Header "Phase, Red, Green, Blue, Luminance", then two passes over the phase
// indexes 0..LCPoints that hold a value above 0 in any channel: the phase
// LCEta / 2 Pi - 0.25 (first pass) or + 0.75 (second), so that phase 0 is the
// primary conjunction at Eta = 90 degrees; then each channel as a fraction of
// LCMax, or with the magnitude scale as the magnitude difference LCMax - value;
// a channel the filter did not measure at that phase is an empty field.
// Lines end in CR LF, fields are separated by ", ", numbers are in the general
// number form.
#include <string>

#include "core/sim_state.h"

namespace orv {

// The folder the file goes to, and the file's full name (txtFilenameText in it).
std::string LightCurveFolder();
std::string LightCurvePath(const SimState& s);

// Writes the whole store, replacing the file. Complete when rows were written
// and each has every channel of the filter (ChanFirst..ChanLast) measured: then
// "Save Light Curve" is cleared, the user is told where the file is and
// "Animate" is cleared, which stops the animation. Any failure (the file cannot
// be created or written, a value that cannot be computed) shows the fixed
// message (with a line naming the file), closes the file and leaves the box
// checked, so the next revolution tries again.
void SaveFile(SimState& s);
inline constexpr const char* LightCurveWriteFailedMessage =
    "The output file is open by another application and cannot be created.";

// The widget-free start of arming (chkSave_Click when the box becomes
// checked): creates the folder if needed (telling the user), then asks whether
// to go on (OK and Cancel, question icon, title "Light Curves") and keeps the
// answer in Answer. On Cancel it clears "Save Light Curve" and returns false;
// on OK it returns true and the window goes on with its refreshes.
bool ConfirmLightCurveArming(SimState& s);

// The channel to measure after arming, set before the refresh that starts the
// save: 1 for a multi-channel filter (its next refresh moves it on to the start
// of the cycle: luminance for "LRGB", red for "RGB"), the filter's own channel
// ChanFirst for a single-channel filter, which never changes channel.
void SetArmingChannel(SimState& s);

}  // namespace orv
