#pragma once
// Time series as observers get them: a table of times and brightnesses, from a
// text or CSV file or from a Kepler or TESS light-curve FITS file.
//
// Text files: one observation a line; fields separated by commas, or else by
// tabs, or else by blanks (the first data line decides); lines starting with
// '#' are comments. A first line that is not all numbers is a header: the time
// column is the first whose name is time, JD, HJD, BJD, BTJD, BKJD or MJD (any
// case, a suffix after '_' or '-' allowed, such as BJD_TDB or HJD-2450000),
// or phase for a folded curve with a header;
// the brightness column the first named mag... (magnitudes) or ...flux...
// (fluxes) that is not an error column; the error column the first named like
// an error of it (err, error, sigma, e_mag, mag_err, flux_err, ...). Without a
// header the columns are time, value and (when present) error, in that order.
// The user may name any column instead, by header name or by its number from 1.
//
// FITS files (Kepler and TESS light curves): the first table that holds rows; TIME,
// PDCSAP_FLUX (else SAP_FLUX, or the column the user names) and its _ERR
// column; rows with a non-zero QUALITY flag are left out.
//
// Rows whose time or value is missing or not a finite number, or whose error is
// not a positive finite number, are skipped and counted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class BrightnessUnit { Magnitude, Flux };

// At most this many observations are read from one file (a Kepler short-cadence
// quarter holds about 130 000); past it the file is refused.
inline constexpr std::size_t MaxTimeSeriesPoints = 2'000'000;

struct TimeSeries {
    std::vector<double> time;   // days, in the file's own time system
    std::vector<double> value;  // magnitudes (larger is fainter) or linear fluxes
    std::vector<double> error;  // 1-sigma errors in the value's unit; empty when the file has none
    BrightnessUnit unit = BrightnessUnit::Magnitude;
    std::string timeColumn, valueColumn, errorColumn;  // as named in the file (or "column N")
    std::size_t skipped = 0;  // rows left out: bad or missing values, quality flags
    bool hasErrors() const { return !error.empty(); }
    std::size_t size() const { return time.size(); }
};

// The user's choice of columns: a header name (any case) or a column number
// from 1; empty to find the column by its name. unit overrides the unit the
// value column's name suggests.
struct ColumnChoice {
    std::string time, value, error;
    std::optional<BrightnessUnit> unit;
    bool noError = false;  // ignore any error column
};

// Reads a text table. False with a message naming fileName for a file with no
// usable row, a chosen column that does not exist, a header that names no time
// or value column, or more than MaxTimeSeriesPoints rows.
bool ParseTimeSeriesText(std::string_view text, const std::string& fileName, const ColumnChoice& choice,
                         TimeSeries& series, std::string& error);

// Reads a light-curve FITS file through CFITSIO (choice.value may name the flux
// column; choice.time the time column).
bool ReadFitsLightCurve(const std::string& path, const ColumnChoice& choice, TimeSeries& series,
                        std::string& error);

// Either reader, by the file's first bytes ("SIMPLE  =" is FITS).
bool ReadTimeSeriesFile(const std::string& path, const ColumnChoice& choice, TimeSeries& series,
                        std::string& error);

// The series in magnitudes: a flux F becomes m = -2.5 log10 F and its error
// sigma_m = (2.5 / ln 10) sigma_F / F; non-positive fluxes are skipped and
// counted. A series already in magnitudes is returned as it is.
TimeSeries InMagnitudes(const TimeSeries& series);

// "300 observations read (MJD, Mag, errors Mag_err); 2 skipped" for messages.
std::string TimeSeriesSummary(const TimeSeries& series);

}  // namespace orv
