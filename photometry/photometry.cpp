#include "photometry/photometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/constants.h"
#include "core/guard.h"
#include "photometry/channel_sum.h"
#include "photometry/light_curve_file.h"
#include "photometry/plot_mapping.h"
#include "photometry/precise_frame.h"

namespace orv {
namespace {

constexpr Color BlueMark = Rgb(0, 0, 255);
constexpr Color GreenMark = Rgb(0, 255, 0);
constexpr Color RedMark = Rgb(255, 0, 0);

// Replot joins two samples of a channel only when they are fewer than this many
// columns apart, so that phase indexes never measured are not bridged.
constexpr double MaxJoinedGap = 30;

// The start of a revolution and the channel wrap. Channels run
// downwards, red, green, blue, luminance; "RGB" skips luminance.
void startRevolutionAndWrap(SimState& s) {
    if (s.Eta == 0) {
        if (s.chkSave) SaveFile(s);
        if (s.ChanFirst != s.ChanLast) assignInt16(s.LCChannel, s.LCChannel - 1.0);
    }
    if (s.LCChannel < 0) s.LCChannel = 3;
    if (s.LCChannel < 1 && s.cmbFilterText == "RGB") s.LCChannel = 3;
}

// The read request for the view (kept as the record of what is read). The
// pixels themselves are summed in place (ReadFrameLight): the view is not copied.
void describeStarViewRead(SimState& s, int width, int height) {
    assignInt16(s.RowBytes, static_cast<double>((32 * width + 31) / 32 * 4));
    s.BmpHeader.biSize = 40;
    s.BmpHeader.biWidth = width;
    s.BmpHeader.biHeight = -height;  // rows from the top
    s.BmpHeader.biPlanes = 1;
    s.BmpHeader.biBitCount = 32;
    s.BmpHeader.biCompression = 0;
    s.BmpHeader.biSizeImage = s.RowBytes * height;
}

// The area of the curve on the plot view.
PlotArea curveArea(const SimState& s) {
    return PlotAreaOf(s.PlotView.ScaleWidth(), s.PlotView.ScaleHeight());
}

// A sample at phase index k on row `row`, drawn at its phase and one cycle on
// where that is still on the plot; joined (when asked) by a white line to the
// sample before it at index prevK, row prevRow, in the same cycle.
void drawSample(SimState& s, const PlotArea& area, double k, double row, Color mark, bool join, double prevK,
                double prevRow) {
    const double phase = PhaseOfIndex(k, s.LCPoints), prevPhase = PhaseOfIndex(prevK, s.LCPoints);
    for (double cycle : {0.0, 1.0}) {
        if (phase + cycle > PlotLastPhase + 1e-9) continue;
        const double x = PhaseColumn(area, phase + cycle);
        s.PlotView.DrawCircle(x, row, 2, mark);
        if (join) s.PlotView.DrawLine(PhaseColumn(area, prevPhase + cycle), prevRow, x, row, White);
    }
}

// Replot's walk: with draw, the plot cleared and every stored sample drawn
// with the observed overlay; without, nothing drawn, and the link state, the
// walk's counters and the plot view's colours end as the drawing leaves them.
void replotWalk(SimState& s, bool draw) {
    if (draw) s.PlotView.Clear();
    s.PrevPlotX = -1;
    s.PrevPlotY = -1;
    const PlotArea area = curveArea(s);
    for (int c = s.ChanFirst; c <= s.ChanLast; ++c) {
        const Color mark = ChannelColor(c);
        s.ReplotPrevX = -1;  // no previous point in this channel yet
        s.ReplotPrevY = -1;
        for (s.ReplotX = 0; s.ReplotX <= s.LCPoints; ++s.ReplotX) {
            if (!s.LightCurve.has(c, s.ReplotX)) continue;
            // PlotMapping, with the area taken once for the walk.
            if (!ValueRow(area, s.LightCurve(c, static_cast<int>(s.ReplotX)), s.LCMin, s.LCMax, s.ReplotY)) continue;
            if (!RowOnPlot(area, s.ReplotY)) continue;
            const bool join = s.ReplotPrevX > -1 && s.ReplotX > s.ReplotPrevX && s.ReplotX > 0 &&
                              s.ReplotX - s.ReplotPrevX < MaxJoinedGap;
            if (draw) drawSample(s, area, s.ReplotX, s.ReplotY, mark, join, s.ReplotPrevX, s.ReplotPrevY);
            s.ReplotPrevX = s.ReplotX;
            s.ReplotPrevY = s.ReplotY;
        }
    }
    if (s.ObsCount > 0) {
        if (draw) {
            Replot2(s);
        } else {
            s.PlotView.ForeColor = BlueMark;
            s.PlotView.FillColor = White;
        }
    }
}

}  // namespace

Color ChannelColor(int channel) {
    switch (channel) {
        case 1:
            return BlueMark;
        case 2:
            return GreenMark;
        case 3:
            return RedMark;
        default:
            return White;
    }
}

bool ReadFrameLight(SimState& s, int channel, double& light) {
    describeStarViewRead(s, s.StarView.ScaleWidth(), s.StarView.ScaleHeight());
    light = static_cast<double>(ChannelSum(s.StarView, channel));  // 0 without an image
    return true;
}

bool PlotMapping(const SimState& s, double v, double& row) {
    return ValueRow(curveArea(s), v, s.LCMin, s.LCMax, row);
}

void Photometry_Click(SimState& s) {
    startRevolutionAndWrap(s);

    // The frame's light: the pixel sum of the measured channel, or with "Precise
    // Photometry" the light of the model's geometry at this phase.
    if (s.chkPrecise)
        s.FrameLight = PreciseFrameLight(s);
    else
        ReadFrameLight(s, s.LCChannel, s.FrameLight);

    // The phase index, one per plot column: floor(LCPoints Eta / 2 Pi).
    assignFinite(s.LCIndex, std::floor(static_cast<double>(s.LCPoints) * s.Eta / TwoPi));
    const bool stored = s.LightCurve.has(s.LCChannel, s.LCIndex);
    const int k = stored ? static_cast<int>(s.LCIndex) : 0;
    if (decltype(s.LCEta)::has(s.LCIndex)) s.LCEta[static_cast<int>(s.LCIndex)] = s.Eta;

    // The phase cursor, on the first cycle of the plot.
    const PlotArea area = curveArea(s);
    if (s.LCIndex < s.LCPoints) s.PlotView.MoveCursor(PhaseColumn(area, PhaseOfIndex(s.LCIndex, s.LCPoints)));

    // Magnitudes: base-2.512 logarithm; a black frame (sum 0) has none and stays 0.
    if (s.chkMag) assignFinite(s.FrameLight, std::log(s.FrameLight) / std::log(2.512));

    // The sample into the stored light curve.
    if (stored) s.LightCurve(s.LCChannel, k) = s.FrameLight;

    // The extremes: each extreme that moves rescales the plot and redraws it
    // whole. When both move (the first frame after a reset), the redraw for
    // the minimum clears and repaints all that the one for the maximum drew,
    // so that one only leaves in the record what a redraw leaves there.
    if (s.FrameLight > s.LCMax) {
        s.LCMax = s.FrameLight;
        if (s.FrameLight < s.LCMin)
            replotWalk(s, false);
        else
            Replot(s);
    }
    if (s.FrameLight < s.LCMin) {
        s.LCMin = s.FrameLight;
        Replot(s);
    }

    // The plot row; a sample outside the store, or off the plot, is
    // not drawn and leaves the link state alone.
    if (!stored || !PlotMapping(s, s.LightCurve(s.LCChannel, k), s.PlotY)) return;
    if (!RowOnPlot(area, s.PlotY)) return;

    // The mark, outlined in the channel's colour and filled
    // with the plot view's fill colour (white), joined to the sample before it
    // left to right only, so nothing runs back from the end of a revolution to
    // its start.
    s.PlotColor = ChannelColor(s.LCChannel);
    const bool join = s.LCIndex > s.PrevPlotX && s.PrevPlotX > -1;
    drawSample(s, area, s.LCIndex, s.PlotY, s.PlotColor, join, s.PrevPlotX, s.PrevPlotY);
    s.PrevPlotX = s.LCIndex;
    s.PrevPlotY = s.PlotY;
}

void Replot(SimState& s) { replotWalk(s, true); }

void Replot2(SimState& s) {
    s.PlotView.FillColor = BlueMark;
    s.PlotView.ForeColor = BlueMark;
    s.PrevPlotX = -1;
    s.PrevPlotY = -1;
    const PlotArea area = curveArea(s);
    for (int j = 1; j <= s.ObsCount; ++j) {
        if (!decltype(s.ObsPlot)::has(j)) break;
        double y = 0;
        if (!ValueRow(area, s.ObsPlot[j], s.ObsMin, s.ObsMax, y) || !RowOnPlot(area, y)) continue;
        // Observed phase 0 is the primary conjunction, the file's phase 0.
        double copies[2];
        const int n = PhaseCopies(s.ObsPhase[j], copies);
        for (int c = 0; c < n; ++c) {
            const double x = PhaseColumn(area, copies[c]);
            s.PlotView.DrawBox(x - 2, y - 2, x + 2, y + 2, White);
        }
    }
    s.PlotView.FillColor = White;
}

}  // namespace orv
