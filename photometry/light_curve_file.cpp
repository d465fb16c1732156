#include "photometry/light_curve_file.h"

#include <cmath>

#include "core/constants.h"
#include "core/number_format.h"
#include "platform/app_dir.h"
#include "platform/safe_file.h"

namespace orv {
namespace {

// Phase indexes of the store that a pass visits: 0..LCPoints, as far as the
// store reaches.
int lastStoredIndex(const SimState& s) {
    const double last = std::floor(static_cast<double>(s.LCPoints));
    return last < LightCurveIndexes - 1 ? static_cast<int>(last) : LightCurveIndexes - 1;
}

bool anyChannelMeasured(const SimState& s, int k) {
    return s.LightCurve(1, k) > 0 || s.LightCurve(2, k) > 0 || s.LightCurve(3, k) > 0 ||
           s.LightCurve(0, k) > 0;
}

bool filterChannelsMeasured(const SimState& s, int k) {
    for (int c = s.ChanFirst; c <= s.ChanLast; ++c)
        if (s.LightCurve.has(c, k) && s.LightCurve(c, k) == 0) return false;
    return true;
}

// One row: phase, red, green, blue, luminance. A channel that the filter did
// not measure at this phase (outside ChanFirst..ChanLast, or not yet reached)
// is an empty field, not a stale or filler number. False when a measured field
// is not a finite number (an LCMax of 0), which fails the write.
bool appendRow(std::string& out, const SimState& s, int k, double phaseShift) {
    static constexpr int FileOrder[4] = {3, 2, 1, 0};  // red, green, blue, luminance
    const double phase = s.LCEta[k] / TwoPi + phaseShift;
    if (!std::isfinite(phase)) return false;
    out += formatGeneral(phase);
    for (int c : FileOrder) {
        out += ", ";
        const double v = s.LightCurve(c, k);
        if (c < s.ChanFirst || c > s.ChanLast || !(v > 0)) continue;
        const double field = s.chkMag ? s.LCMax - v : v / s.LCMax;
        if (!std::isfinite(field)) return false;
        out += formatGeneral(field);
    }
    out += "\r\n";
    return true;
}

// Both passes into text; counts the rows of the first pass and whether they
// are complete.
bool composeFile(SimState& s, std::string& text) {
    text = "Phase, Red, Green, Blue, Luminance\r\n";
    const int last = lastStoredIndex(s);
    for (int k = 0; k <= last; ++k) {
        if (!anyChannelMeasured(s, k)) continue;
        if (!appendRow(text, s, k, -0.25)) return false;
        if (!filterChannelsMeasured(s, k)) s.CurveComplete = false;
        s.RowsWritten = s.RowsWritten + 1;
    }
    for (int k = 0; k <= last; ++k) {
        if (!anyChannelMeasured(s, k)) continue;
        if (!appendRow(text, s, k, 0.75)) return false;
    }
    return true;
}

}  // namespace

std::string LightCurveFolder() {
    return AppSubfolder("LightCurves");
}

std::string LightCurvePath(const SimState& s) {
    return JoinPath(LightCurveFolder(), s.txtFilenameText);
}

void SaveFile(SimState& s) {
    s.RowsWritten = 0;
    s.CurveComplete = true;
    const std::string path = LightCurvePath(s);
    // The text is composed before the file is replaced, so that a value that
    // cannot be computed leaves the last good file in place; the write itself
    // replaces it only with a complete file (a full disk leaves the old one).
    std::string text, error;
    const bool written = composeFile(s, text) && writeFileSafely(path, text, error);
    if (!written) {
        s.Ui->Message(std::string(LightCurveWriteFailedMessage) + "\nWriting the light curves to " + path + ".",
                      MsgButtons::OK);
        return;
    }
    if (s.RowsWritten > 0 && s.CurveComplete) {
        setCheck(s, CheckBox::chkSave, false);
        s.Ui->Message("The light curves have been saved to " + path + "." + UserDataFolderNote(),
                      MsgButtons::OK);
        setCheck(s, CheckBox::AnimCheck, false);
    }
}

bool ConfirmLightCurveArming(SimState& s) {
    const std::string folder = LightCurveFolder();
    if (!FolderExists(folder)) {
        s.Ui->Message("A 'LightCurves' folder has been created at " + folder + "." + UserDataFolderNote(),
                      MsgButtons::OK);
        CreateFolder(folder);
    }
    s.Answer = s.Ui->Message(
        "The light curves will be saved to " + LightCurvePath(s) + ".  \n" +
            "Please wait until the red, green, and blue light curve have been computed "
            "before opening the output file." +
            UserDataFolderNote(),
        MsgButtons::OKCancel, MsgIcon::Question, "Light Curves");
    if (s.Answer == MsgAnswer::Cancel) {
        setCheck(s, CheckBox::chkSave, false);
        return false;
    }
    return true;
}

void SetArmingChannel(SimState& s) {
    s.LCChannel = static_cast<std::int16_t>(s.ChanFirst == s.ChanLast ? s.ChanFirst : 1);
}

}  // namespace orv
