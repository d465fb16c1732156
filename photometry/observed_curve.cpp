#include "photometry/observed_curve.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/number_format.h"
#include "platform/app_dir.h"

namespace orv {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string lineOf(std::size_t lineNumber, const std::string& fileName) {
    return "Line " + std::to_string(lineNumber) + " of " + fileName;
}

// Splits one line into its fields: a field ends at a comma or at the end of
// the line, leading blanks are skipped, and a field in double quotes runs to
// the closing quote (a comma inside it belongs to the field). False, with the
// reason, for a quote that is not closed or text after a closing quote.
bool splitFields(std::string_view line, std::vector<std::string>& fields, std::string& problem) {
    fields.clear();
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                problem = "a quote is not closed";
                return false;
            }
            field = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i < line.size() && line[i] != ',') {
                problem = "there is text after a closing quote";
                return false;
            }
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            field = std::string(line.substr(i, comma - i));
            i = comma;
        }
        fields.push_back(field);
        if (i >= line.size()) return true;
        ++i;  // past the comma
    }
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

// A field that must be a finite number.
bool readNumber(const std::string& field, double& value) {
    double v = 0;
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
    std::vector<std::string> fields;
    std::string problem;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& message) {
        points.clear();
        error = message;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end < text.size() ? end + 1 : end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isBlankLine(line)) continue;
        if (!splitFields(line, fields, problem))
            return fail(lineOf(lineNumber, fileName) + ": " + problem + ".");
        if (fields.size() != 2)
            return fail(lineOf(lineNumber, fileName) + " holds " + std::to_string(fields.size()) +
                        (fields.size() == 1 ? " field" : " fields") +
                        "; each line needs two, the phase and the value, separated by a comma.");
        ObservedPoint p{};
        if (!readNumber(fields[0], p.Phase))
            return fail(lineOf(lineNumber, fileName) + ": the phase \"" + fields[0] +
                        "\" is not a number.");
        if (!readNumber(fields[1], p.Value))
            return fail(lineOf(lineNumber, fileName) + ": the value \"" + fields[1] +
                        "\" is not a number.");
        if (static_cast<int>(points.size()) == MaxObservedPoints)
            return fail(fileName + " holds more than " + std::to_string(MaxObservedPoints) +
                        " points (line " + std::to_string(lineNumber) + " is point " +
                        std::to_string(MaxObservedPoints + 1) + "); at most " +
                        std::to_string(MaxObservedPoints) + " can be loaded.");
        points.push_back(p);
    }
    if (points.empty()) return fail(fileName + " holds no points.");
    return true;
}

bool ReadObservedCurveFile(const std::string& path, std::vector<ObservedPoint>& points,
                           std::string& error) {
    points.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "The file " + path + " does not exist.";
        if (path.rfind(ApplicationDirectory(), 0) == 0) error += UserDataFolderNote();
        return false;
    }
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        error = "The file " + path + " cannot be read.";
        return false;
    }
    return ParseObservedCurve(text.str(), path, points, error);
}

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
