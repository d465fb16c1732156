#pragma once
// Observed light curves: the file, the mirroring of its magnitudes and the
// comparison with the model.
//
// The file holds one point a line, "phase,value": the phase in cycles with the
// primary minimum at 0, the value a magnitude (larger is fainter). Fields are
// read by the shared comma-separated reader (core/csv_fields.h): a field ends
// at a comma or at a line end (LF, CR LF or CR), leading blanks are skipped,
// and a field may be enclosed in double quotes. There is no header line.
//
// The comparison scales both curves to 0..1 by their own extremes, 0 at the
// brightest point and 1 at the faintest,
//   ObsNorm  = 1 - (ObsValue - ObsMin) / (ObsMax - ObsMin)      (mirrored magnitudes)
//   CalcNorm = 1 - (ObsModel - ModelMin) / (ModelMax - ModelMin) (light, grows with brightness)
// and the relative error is the root mean square of CalcNorm - ObsNorm: 0 for
// curves of the same shape whatever their scales and offsets, never above 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sim_state.h"

namespace orv {

// At most this many observed points are held (ObsPhase etc. use 1..5000).
inline constexpr int MaxObservedPoints = 5000;

// The loader reads no file larger than this (5000 points of a few dozen
// characters take well under a megabyte), and no line longer than this.
inline constexpr std::size_t MaxObservedFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t MaxObservedLineBytes = 1024;

// The file offered by the loading panel; it does not ship with the program.
inline constexpr const char* DefaultObservedFileName = "NGC188_V3_L2.csv";

struct ObservedPoint {
    double Phase;  // cycles, primary minimum at 0
    double Value;  // magnitude as read
};

// Reads the text of an observed-curve file whole into points. Blank lines are
// passed over; every other line must hold exactly two fields, each a number.
// On the first line that does not, or past MaxObservedPoints points, or when
// no point at all is found, it returns false with a message naming fileName
// and the line; points is then left empty.
bool ParseObservedCurve(std::string_view text, const std::string& fileName,
                        std::vector<ObservedPoint>& points, std::string& error);

// What identifies the content of an observed file as it was read: its size,
// modification time and a hash of its bytes. A search compares it before
// every reload, so that the curve cannot change under it.
struct ObservedFileStamp {
    long long size = -1;
    long long modifiedNs = 0;
    std::uint64_t hash = 0;
    bool operator==(const ObservedFileStamp&) const = default;
};

// The text of the observed file read last and the points it gave, so that
// reading the very same bytes again takes those points without parsing them
// anew: a grid point reads its curve three times, some 0.6 M instructions
// each at 200 points, mostly in strtod. Points depend on the bytes alone, so
// they are the points a parse would give. Texts above MaxTextBytes (far above
// 5000 points of the usual width) are not kept, so the memory stays small.
struct ObservedCurveMemo {
    static constexpr std::size_t MaxTextBytes = 256 * 1024;
    std::string text;
    std::vector<ObservedPoint> points;
    bool valid = false;
};

// The same for a file on disk; a file that does not exist or cannot be read,
// or that is larger than MaxObservedFileBytes (refused by its size before a
// byte is read), gives a message of its own. stamp, when given, receives the
// file's stamp. memo, when given, is used for a text it holds and keeps the
// text and points of a successful parse.
bool ReadObservedCurveFile(const std::string& path, std::vector<ObservedPoint>& points,
                           std::string& error, ObservedFileStamp* stamp = nullptr,
                           ObservedCurveMemo* memo = nullptr);

// FNV-1a (64 bits) of a text, for the stamp.
std::uint64_t ObservedTextHash(std::string_view text);

// Mirrors the values within their own range, v -> ObsMax + ObsMin - v, into
// ObsValue and ObsPlot for the points 1..ObsCount, so that brighter points
// (smaller magnitudes) plot higher, like the computed curve.
void MirrorObservedValues(SimState& s);

// The comparison of the normalised curves (the formulas above). Appends one
// line a point to table, "j,phase,ObsNorm,CalcNorm" in the general number form
// with a line break, and leaves the relative error in RelError. Returns false,
// with RelError 0, when the comparison has no result: when either curve has
// no range (all values equal; no line is written then) or a value cannot be
// computed.
bool CompareObservedCurve(SimState& s, std::string& table);

// "Relative Error: " and the error with "0.######" ("Relative Error: 0." for 0).
std::string RelativeErrorText(double relError);

}  // namespace orv
