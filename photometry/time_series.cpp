/*
 * Reads observed brightness measurements from a text table or a FITS table into parallel vectors
 * of time, value and optional error. ReadTimeSeriesFile looks at the first bytes of the file and
 * hands over to the FITS reader or the text parser. Both settle the columns first, from the
 * caller's choice or from defaults, and then pass their rows through keep, which drops and counts
 * unusable ones. The result can afterwards be turned into magnitudes and described in one line.
 * Failures return false with a message in error.
 */
#include "photometry/time_series.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/number_format.h"
#include "platform/fits_library.h"

namespace orv {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    std::string out(s.substr(a, b - a));
    // Quotes go after the outer blanks, so blanks inside them stay. The size test stops a lone
    // quote from counting as both ends.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
    return out;
}

enum class Separator { Comma, Tab, Blank };

// Blank separation collapses runs of whitespace, so it yields no empty fields. With commas or tabs
// an empty field is kept: "1,,3" gives three fields, and the 3 stays in the third column.
std::vector<std::string> split(std::string_view line, Separator sep) {
    std::vector<std::string> fields;
    if (sep == Separator::Blank) {
        std::istringstream in{std::string(line)};
        for (std::string f; in >> f;) fields.push_back(trim(f));
        return fields;
    }
    const char c = sep == Separator::Comma ? ',' : '\t';
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(c, start);
        fields.push_back(trim(line.substr(start, end == std::string_view::npos ? line.size() - start : end - start)));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// On failure v is left alone, so a value the caller has preset, such as NaN, stands. Infinities
// and NaN are refused as well.
bool number(const std::string& field, double& v) {
    double x = 0;
    if (!parseStrict(field, x) || !std::isfinite(x)) return false;
    v = x;
    return true;
}

// The name with a suffix after '_', '-', '(' or ' ' cut off: "BJD_TDB" -> "bjd".
std::string stem(const std::string& name) {
    const std::string l = lower(name);
    return l.substr(0, l.find_first_of("_-( "));
}

bool isTimeName(const std::string& name) {
    // "phase" too: a folded file with a header has its phases where the times would be.
    static const char* const names[] = {"time", "jd", "hjd", "bjd", "btjd", "bkjd", "mjd", "rjd", "phase"};
    const std::string s = stem(name);
    // The whole stem must match: "Time (d)" is cut to "time" and accepted, while "timestamp" is
    // not.
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return s == n; });
}

bool isErrorName(const std::string& name) {
    const std::string l = lower(name);
    return l.find("err") != std::string::npos || l.find("sigma") != std::string::npos ||
           l.rfind("e_", 0) == 0 || l == "dmag" || l == "unc" || l.find("uncert") != std::string::npos;
}

std::optional<BrightnessUnit> unitOfName(const std::string& name) {
    // Error names are ruled out first, because "mag_err" also contains "mag" and would pass for a
    // brightness column.
    if (isErrorName(name)) return std::nullopt;
    const std::string l = lower(name);
    if (l.find("flux") != std::string::npos) return BrightnessUnit::Flux;
    if (l.find("mag") != std::string::npos) return BrightnessUnit::Magnitude;
    return std::nullopt;
}

// The column a user's choice names: a header name (any case) or a number from 1.
int chosenColumn(const std::string& choice, const std::vector<std::string>& header, std::size_t columns) {
    // Names go before numbers, so a header titled "2" wins over the second column, and the first
    // of two equal names is taken. A number is turned into an index from 0: "3" gives 2, while "0"
    // and "2.5" give -1.
    for (std::size_t k = 0; k < header.size(); ++k)
        if (lower(header[k]) == lower(choice)) return static_cast<int>(k);
    double n = 0;
    if (parseStrict(choice, n) && n == std::floor(n) && n >= 1 && n <= static_cast<double>(columns))
        return static_cast<int>(n) - 1;
    return -1;
}

std::string columnLabel(const std::vector<std::string>& header, int k) {
    if (k >= 0 && k < static_cast<int>(header.size())) return header[static_cast<std::size_t>(k)];
    return "column " + std::to_string(k + 1);
}

// The one gate into the vectors. They grow together, so index k means the same observation in each
// of them; error stays empty when there is no error column. With one, a row whose error is
// missing, zero or negative is dropped whole.
void keep(TimeSeries& s, double t, double v, double e, bool withError) {
    if (!std::isfinite(t) || !std::isfinite(v) || (withError && !(std::isfinite(e) && e > 0))) {
        ++s.skipped;
        return;
    }
    s.time.push_back(t);
    s.value.push_back(v);
    if (withError) s.error.push_back(e);
}

}  // namespace

bool ParseTimeSeriesText(std::string_view text, const std::string& fileName, const ColumnChoice& choice,
                         TimeSeries& series, std::string& error) {
    series = TimeSeries{};
    // A UTF-8 byte order mark would otherwise stick to the first field and spoil its column name
    // or number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The lines that hold something, comments left out.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string t = trim(line);
        // The trimmed copy serves the test alone. The line is stored untrimmed, since a leading
        // tab in a tab-separated file marks an empty first field.
        if (!t.empty() && t[0] != '#') lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) {
        error = fileName + " holds no observations";
        return false;
    }
    // The second line decides the separator when there is one, because the first may be a header
    // whose titles contain commas or blanks of their own. A comma goes before a tab, and a tab
    // before blanks.
    const std::string_view probe = lines.size() > 1 ? lines[1] : lines[0];
    const Separator sep = probe.find(',') != std::string_view::npos    ? Separator::Comma
                          : probe.find('\t') != std::string_view::npos ? Separator::Tab
                                                                       : Separator::Blank;
    std::vector<std::string> header = split(lines[0], sep);
    bool hasHeader = false;
    // A single field that is not a number makes the first line a header.
    for (const std::string& f : header) {
        double v = 0;
        if (!number(f, v)) hasHeader = true;
    }
    if (!hasHeader) header.clear();
    // Counted on the first data line, or on the header if it stands alone; numeric column choices
    // and the range check below rely on it.
    const std::size_t columns = split(lines[hasHeader && lines.size() > 1 ? 1 : 0], sep).size();

    int tc = -1, vc = -1, ec = -1;
    std::optional<BrightnessUnit> unit;
    // An empty choice succeeds and leaves the column at -1, which the steps below read as still to
    // be found. A choice that matches nothing is an error rather than a reason to fall back on a
    // default.
    auto pick = [&](const std::string& chosen, const char* what, int& col) {
        if (chosen.empty()) return true;
        col = chosenColumn(chosen, header, columns);
        if (col < 0) error = fileName + " has no " + what + " column '" + chosen + "'";
        return col >= 0;
    };
    if (!pick(choice.time, "time", tc) || !pick(choice.value, "brightness", vc) ||
        (!choice.noError && !pick(choice.error, "error", ec)))
        return false;
    if (hasHeader) {
        for (std::size_t k = 0; k < header.size(); ++k) {
            const int col = static_cast<int>(k);
            if (tc < 0 && isTimeName(header[k])) tc = col;
        }
        if (vc < 0)
            for (std::size_t k = 0; k < header.size() && vc < 0; ++k)
                if (static_cast<int>(k) != tc && unitOfName(header[k])) vc = static_cast<int>(k);
        // Looked up for a column the caller chose too; a name that tells no unit leaves it open
        // for the default below.
        if (vc >= 0) unit = unitOfName(header[static_cast<std::size_t>(vc)]);
        if (ec < 0 && !choice.noError && vc >= 0 && choice.error.empty()) {
            // The error of the value column: one named after it, else any error column.
            const std::string v = lower(stem(header[static_cast<std::size_t>(vc)]));
            for (std::size_t k = 0; k < header.size(); ++k)
                if (isErrorName(header[k]) && lower(header[k]).find(v) != std::string::npos && ec < 0)
                    ec = static_cast<int>(k);
            for (std::size_t k = 0; k < header.size() && ec < 0; ++k)
                if (isErrorName(header[k]) && static_cast<int>(k) != tc) ec = static_cast<int>(k);
        }
        if (tc < 0) {
            error = fileName + ": no time column (time, JD, HJD, BJD, BTJD, MJD) in the header; name one";
            return false;
        }
        if (vc < 0) {
            error = fileName + ": no magnitude or flux column in the header; name one";
            return false;
        }
    } else {
        // Without a header the position decides: time, brightness, then error if there is a third
        // column.
        if (tc < 0) tc = 0;
        if (vc < 0) vc = 1;
        if (ec < 0 && !choice.noError && choice.error.empty() && columns >= 3) ec = 2;
    }
    if (tc >= static_cast<int>(columns) || vc >= static_cast<int>(columns)) {
        error = fileName + " has only " + std::to_string(columns) + " column(s)";
        return false;
    }
    // The caller's unit goes first, then the one the header tells, then magnitudes.
    series.unit = choice.unit.value_or(unit.value_or(BrightnessUnit::Magnitude));
    series.timeColumn = columnLabel(header, tc);
    series.valueColumn = columnLabel(header, vc);
    const bool withError = ec >= 0;
    if (withError) series.errorColumn = columnLabel(header, ec);

    const double missing = std::nan("");
    for (std::size_t n = hasHeader ? 1 : 0; n < lines.size(); ++n) {
        // Tested before a line is added, so the vectors cannot grow past the limit. Skipped lines
        // do not count towards it.
        if (series.size() >= MaxTimeSeriesPoints) {
            error = fileName + " holds more than " + std::to_string(MaxTimeSeriesPoints) + " observations";
            series = TimeSeries{};
            return false;
        }
        const std::vector<std::string> f = split(lines[n], sep);
        // A field that is absent or not a number comes back as NaN, so a short line ends up among
        // the skipped ones instead of stopping the read.
        auto field = [&](int k) {
            double v = missing;
            if (k >= 0 && k < static_cast<int>(f.size())) number(f[static_cast<std::size_t>(k)], v);
            return v;
        };
        keep(series, field(tc), field(vc), field(ec), withError);
    }
    if (series.size() == 0) {
        error = fileName + " holds no usable observation (" + std::to_string(series.skipped) + " skipped)";
        return false;
    }
    return true;
}

// Finds the first table with rows, settles its columns by name, reads them whole and then filters
// row by row. Nothing is added to the series until all columns have been read.
bool ReadFitsLightCurve(const std::string& path, const ColumnChoice& choice, TimeSeries& series,
                        std::string& error) {
    series = TimeSeries{};
    const FitsCalls* fits = LoadFitsLibrary(error);
    if (!fits) {
        error = path + ": " + error;
        return false;
    }
    fitsfile* f = nullptr;
    int status = 0;
    // Returns false so that callers can report and leave in one statement. The error text is
    // fetched before closing, and closing has its own status, so trouble there does not alter the
    // report. f is still null when the open itself failed.
    auto failed = [&](const std::string& what) {
        char text[FLEN_STATUS] = "";
        fits->getErrStatus(status, text);
        error = path + ": " + what + (status ? std::string(" (") + text + ")" : std::string());
        int closeStatus = 0;
        if (f) fits->closeFile(f, &closeStatus);
        series = TimeSeries{};
        return false;
    };
    // The file by its name alone: fits_open_diskfile reads no CFITSIO
    // extended syntax (no "[...]" filters, URLs or "!" in the name), so a file
    // is opened as the name says. Then the first table that holds rows.
    if (fits->openDiskFile(&f, path.c_str(), READONLY, &status)) return failed("cannot open as a FITS file");
    long rows = 0;
    // The count starts at 2 because the first unit of a FITS file, the primary one, holds no
    // table. Images and empty tables leave rows at 0 and the search goes on.
    for (int hdu = 2; rows <= 0; ++hdu) {
        int type = 0;
        if (fits->moveAbsHdu(f, hdu, &type, &status)) {
            // Running past the last unit is how the search ends, so the library's own error text
            // is kept out of the message.
            status = 0;
            return failed("holds no table with rows");
        }
        if (type == BINARY_TBL || type == ASCII_TBL) fits->getNumRows(f, &rows, &status);
        if (status) return failed("cannot read the number of rows");
    }
    // Checked before the vectors below are sized from rows.
    if (static_cast<unsigned long>(rows) > MaxTimeSeriesPoints)
        return failed("the table holds more than " + std::to_string(MaxTimeSeriesPoints) + " rows");
    // A missing column is an answer here, not a failure, so the lookup has its own status and
    // gives 0, which is free because FITS columns count from 1.
    auto column = [&](const std::string& name) {
        int col = 0, s = 0;
        std::string n = name;
        fits->getColNum(f, CASEINSEN, n.data(), &col, &s);
        return s == 0 ? col : 0;
    };
    const std::string timeName = choice.time.empty() ? "TIME" : choice.time;
    std::string fluxName = choice.value;
    if (fluxName.empty()) fluxName = column("PDCSAP_FLUX") ? "PDCSAP_FLUX" : "SAP_FLUX";
    const int tc = column(timeName), vc = column(fluxName);
    if (!tc) return failed("no column " + timeName);
    if (!vc) return failed("no column " + fluxName);
    // "SAP_FLUX" looks for "SAP_FLUX_ERR". If the error column is not found, ec is 0 and the
    // series is read without errors.
    const std::string errorName = choice.error.empty() ? fluxName + "_ERR" : choice.error;
    const int ec = choice.noError ? 0 : column(errorName);
    const int qc = column("QUALITY");

    const auto n = static_cast<std::size_t>(rows);
    std::vector<double> t(n), v(n), e(n, 1.0);
    // Without a QUALITY column the zeros remain and no row is dropped for its flag.
    std::vector<long> q(n, 0);
    // Put in place of undefined cells: NaN makes keep skip the row, while an undefined quality
    // counts as 0, unflagged.
    double nan = std::nan("");
    long zero = 0;
    int anyNull = 0;
    fits->readCol(f, TDOUBLE, tc, 1, 1, rows, &nan, t.data(), &anyNull, &status);
    fits->readCol(f, TDOUBLE, vc, 1, 1, rows, &nan, v.data(), &anyNull, &status);
    if (ec) fits->readCol(f, TDOUBLE, ec, 1, 1, rows, &nan, e.data(), &anyNull, &status);
    if (qc) fits->readCol(f, TLONG, qc, 1, 1, rows, &zero, q.data(), &anyNull, &status);
    // One check covers all the reads, since CFITSIO routines do nothing once the status they are
    // given is nonzero.
    if (status) return failed("cannot read the columns");
    fits->closeFile(f, &status);

    series.unit = choice.unit.value_or(BrightnessUnit::Flux);
    series.timeColumn = timeName;
    series.valueColumn = fluxName;
    if (ec) series.errorColumn = errorName;
    for (std::size_t k = 0; k < n; ++k) {
        // Any nonzero quality flag drops the row, whatever its numbers are.
        if (q[k] != 0) {
            ++series.skipped;
            continue;
        }
        keep(series, t[k], v[k], e[k], ec != 0);
    }
    if (series.size() == 0) {
        error = path + " holds no usable observation (" + std::to_string(series.skipped) + " skipped)";
        series = TimeSeries{};
        return false;
    }
    return true;
}

bool ReadTimeSeriesFile(const std::string& path, const ColumnChoice& choice, TimeSeries& series,
                        std::string& error) {
    // Binary mode keeps the bytes as they are for the signature test; the text parser removes
    // carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    char magic[9] = {};
    in.read(magic, 9);
    // A FITS file begins with this keyword. The length is given because the nine characters fill
    // the array and leave no terminator.
    if (in.gcount() == 9 && std::string_view(magic, 9) == "SIMPLE  =") {
        in.close();
        return ReadFitsLightCurve(path, choice, series, error);
    }
    // A file shorter than nine bytes has set the end and fail flags, and the seek would not work
    // until they are cleared.
    in.clear();
    in.seekg(0);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return ParseTimeSeriesText(text, path, choice, series, error);
}

TimeSeries InMagnitudes(const TimeSeries& s) {
    if (s.unit == BrightnessUnit::Magnitude) return s;
    // The copy carries over the column names and the count of rows already skipped, to which the
    // loop adds.
    TimeSeries m = s;
    m.time.clear();
    m.value.clear();
    m.error.clear();
    m.unit = BrightnessUnit::Magnitude;
    constexpr double Pogson = 2.5 / 2.302585092994046;  // 2.5 / ln 10
    for (std::size_t k = 0; k < s.size(); ++k) {
        // Zero or negative flux has no logarithm, so the observation is counted as skipped.
        if (!(s.value[k] > 0)) {
            ++m.skipped;
            continue;
        }
        m.time.push_back(s.time[k]);
        m.value.push_back(-2.5 * std::log10(s.value[k]));
        // The error follows from the derivative of the logarithm: flux 100 with error 1 becomes
        // magnitude -5 with error about 0.0109.
        if (s.hasErrors()) m.error.push_back(Pogson * s.error[k] / s.value[k]);
    }
    return m;
}

// Gives, for instance, "120 observations read (TIME, SAP_FLUX as flux, errors SAP_FLUX_ERR); 3
// skipped"; the parts on errors and skipped rows appear when there are some.
std::string TimeSeriesSummary(const TimeSeries& s) {
    std::string out = std::to_string(s.size()) + " observations read (" + s.timeColumn + ", " + s.valueColumn;
    out += s.unit == BrightnessUnit::Flux ? " as flux" : " as magnitudes";
    if (s.hasErrors()) out += ", errors " + s.errorColumn;
    out += ")";
    if (s.skipped) out += "; " + std::to_string(s.skipped) + " skipped";
    return out;
}

}  // namespace orv
