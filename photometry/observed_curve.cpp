/*
 * Turns the bytes of an observed curve into points, and later mirrors and scores those points
 * inside the simulation state. Reading goes from the bounded file read through the stamp and the
 * memo to the parser, which pulls records one at a time and gives up at the first bad one. The
 * mirroring and the comparison share ObsValue, ObsMin and ObsMax in SimState. The comparison takes
 * the values as already mirrored, so the mirroring has to run once before it.
 */
#include "photometry/observed_curve.h"

#include <cmath>
#include <utility>

#include "core/csv_fields.h"
#include "core/number_format.h"
#include "platform/app_dir.h"
#include "platform/safe_file.h"

namespace orv {
namespace {

std::string lineOf(int lineNumber, const std::string& fileName) {
    return "Line " + std::to_string(lineNumber) + " of " + fileName;
}

// The fields of one line (a record), as the shared reader gives them.
struct Record {
    std::vector<CsvField> fields;
    int line = 1;
};

// Gathers fields until one ends its record. Text that stops without a line end still yields its
// last record, because leftover fields count as success; false means that nothing was left to
// read.
bool nextRecord(CsvFieldReader& reader, Record& record) {
    record.fields.clear();
    CsvField field;
    while (reader.next(field)) {
        if (record.fields.empty()) record.line = field.line;
        record.fields.push_back(field);
        if (field.endsRecord) return true;
    }
    return !record.fields.empty();
}

// A quoted empty field is not blank: it goes on to the field count and is refused as a single
// field.
bool isBlankRecord(const Record& r) {
    return r.fields.size() == 1 && !r.fields[0].quoted &&
           r.fields[0].text.find_first_not_of(" \t") == std::string::npos;
}

// A field that must be a finite number.
bool readNumber(const std::string& field, double& value) {
    double v = 0;
    // The finite test refuses infinities and NaN, which would spoil the extremes and sums taken
    // over the points later. On failure value keeps what it had.
    if (!parseStrict(field, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

bool ParseObservedCurve(std::string_view text, const std::string& fileName,
                        std::vector<ObservedPoint>& points, std::string& error) {
    points.clear();
    // A byte-order mark, as spreadsheets write it, is not part of the first field.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Clears the points gathered so far, so a bad line late in the text leaves no partial curve
    // behind.
    auto fail = [&](const std::string& message) {
        points.clear();
        error = message;
        return false;
    };
    if (const int longLine = FirstLineLongerThan(text, MaxObservedLineBytes))
        return fail(lineOf(longLine, fileName) + " is longer than " + std::to_string(MaxObservedLineBytes) +
                    " characters; each line holds a phase and a value.");
    CsvFieldReader reader(text);
    Record record;
    while (nextRecord(reader, record)) {
        if (reader.unclosedQuote()) return fail(lineOf(record.fields.back().line, fileName) + ": a quote is not closed.");
        if (isBlankRecord(record)) continue;
        const std::size_t count = record.fields.size();
        if (count != 2)
            return fail(lineOf(record.line, fileName) + " holds " + std::to_string(count) +
                        (count == 1 ? " field" : " fields") +
                        "; each line needs two, the phase and the value, separated by a comma.");
        ObservedPoint p{};
        if (!readNumber(record.fields[0].text, p.Phase))
            return fail(lineOf(record.line, fileName) + ": the phase \"" +
                        QuotedForMessage(record.fields[0].text) + "\" is not a number.");
        if (!readNumber(record.fields[1].text, p.Value))
            return fail(lineOf(record.line, fileName) + ": the value \"" +
                        QuotedForMessage(record.fields[1].text) + "\" is not a number.");
        // Tested after the fields are read and before the point is stored: exactly 5000 points
        // pass, blank lines after them do no harm, and the 5001st valid point is refused.
        if (static_cast<int>(points.size()) == MaxObservedPoints)
            return fail(fileName + " holds more than " + std::to_string(MaxObservedPoints) +
                        " points (line " + std::to_string(record.line) + " is point " +
                        std::to_string(MaxObservedPoints + 1) + "); at most " +
                        std::to_string(MaxObservedPoints) + " can be loaded.");
        points.push_back(p);
    }
    if (points.empty()) return fail(fileName + " holds no points.");
    return true;
}

std::uint64_t ObservedTextHash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a, 64 bits
    for (char c : text) {
        // Without the cast a byte above 127 could be sign-extended where char is signed, and would
        // then flip the upper bits of the hash too. The multiplication wraps modulo 2^64.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

static std::string SizeText(long long bytes) {
    if (bytes < 1024 * 1024) return std::to_string(bytes) + " bytes";
    // Rounded to a tenth of a megabyte: 5000000 bytes are 4.768 MB and give 4.8.
    return formatGeneral(std::round(static_cast<double>(bytes) / (1024.0 * 1024.0) * 10) / 10) + " MB";
}

bool ReadObservedCurveFile(const std::string& path, std::vector<ObservedPoint>& points,
                           std::string& error, ObservedFileStamp* stamp, ObservedCurveMemo* memo) {
    points.clear();
    BoundedFile file;
    switch (readFileBounded(path, MaxObservedFileBytes, file)) {
        case BoundedRead::Missing:
            error = "The file " + path + " does not exist.";
            if (path.rfind(ApplicationDirectory(), 0) == 0) error += UserDataFolderNote();
            return false;
        case BoundedRead::TooLarge:
            error = "The file " + path + " holds " + SizeText(file.size) + "; an observed light curve (at most " +
                    std::to_string(MaxObservedPoints) + " points) is at most " + SizeText(MaxObservedFileBytes) +
                    ", so it was not read.";
            return false;
        case BoundedRead::Failed:
            error = "The file " + path + " cannot be read.";
            return false;
        case BoundedRead::Done:
            break;
    }
    // Taken before the parse, so the stamp is filled in even when the text is then refused, and
    // before the text is moved into the memo below.
    if (stamp) *stamp = {file.size, file.modifiedNs, ObservedTextHash(file.text)};
    // The whole text is compared, not its hash, so a hit cannot come from a collision. The path
    // plays no part.
    if (memo && memo->valid && memo->text == file.text) {
        points = memo->points;
        return true;
    }
    if (!ParseObservedCurve(file.text, path, points, error)) return false;
    if (memo) {
        // The size must be tested before the move empties file.text. A text too large to keep also
        // drops the previous entry, while a failed parse returns earlier and leaves the memo as it
        // was.
        memo->valid = file.text.size() <= ObservedCurveMemo::MaxTextBytes;
        memo->text = memo->valid ? std::move(file.text) : std::string();
        memo->points = memo->valid ? points : std::vector<ObservedPoint>();
    }
    return true;
}

// With extremes 12.0 and 12.6 a value of 12.1 becomes 12.5. The extremes themselves stay valid,
// since they swap places, but a second call would undo the first.
void MirrorObservedValues(SimState& s) {
    for (int j = 1; j <= s.ObsCount; ++j) {
        if (!decltype(s.ObsValue)::has(j)) break;
        double mirrored = s.ObsValue[j];
        if (!assignFinite(mirrored, s.ObsMax + s.ObsMin - s.ObsValue[j])) continue;
        s.ObsValue[j] = mirrored;
        s.ObsPlot[j] = mirrored;
    }
}

bool CompareObservedCurve(SimState& s, std::string& table) {
    s.RelError = 0;
    const double obsRange = s.ObsMax - s.ObsMin, modelRange = s.ModelMax - s.ModelMin;
    // A curve without range has no normalised form: the division fails and the
    // comparison stops before its first point.
    if (!(obsRange != 0 && std::isfinite(obsRange) && modelRange != 0 && std::isfinite(modelRange)))
        return false;
    double sum = 0;
    for (int j = 1; j <= s.ObsCount; ++j) {
        if (!decltype(s.ObsValue)::has(j)) break;
        // For mirrored values the brightest point equals ObsMax and gives 1 - 1 = 0. A failure
        // here leaves RelError at 0, but the lines already appended stay in table.
        if (!assignFinite(s.ObsNorm, 1 - (s.ObsValue[j] - s.ObsMin) / obsRange)) return false;
        if (!assignFinite(s.CalcNorm, 1 - (s.ObsModel[j] - s.ModelMin) / modelRange)) return false;
        sum += (s.CalcNorm - s.ObsNorm) * (s.CalcNorm - s.ObsNorm);
        table += formatGeneral(j) + "," + formatGeneral(s.ObsPhase[j]) + "," +
                 formatGeneral(s.ObsNorm) + "," + formatGeneral(s.CalcNorm) + "\n";
    }
    s.RelError = sum;
    return assignFinite(s.RelError, std::sqrt(sum / s.ObsCount));
}

std::string RelativeErrorText(double relError) {
    return "Relative Error: " + formatPattern(relError, "0.######");
}

}  // namespace orv
