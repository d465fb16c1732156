// The time-series readers: text tables of every layout and a Kepler-style FITS
// table written with CFITSIO itself.
#include "photometry/time_series.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "tests/light_curve_fits.h"

namespace orv {
namespace {

// One row of the table: an input, the columns asked for and what the parse must return. Only the
// first kept observation is compared by value; the later ones are covered by the counts.
struct TextCase {
    const char* what;
    const char* text;
    // An empty choice leaves the columns to be found from the header or, without one, from their
    // position. A field that is set may hold a column's name or its number.
    ColumnChoice choice;
    // Header and comment lines count in neither number: the text that opens with "# comment"
    // expects 2 points and 0 skipped.
    std::size_t points, skipped;
    double time1, value1, error1;  // the first observation kept; error1 0: no errors
    BrightnessUnit unit;
};

TEST(TimeSeriesText, LayoutsHeadersAndChosenColumns) {
    const TextCase cases[] = {
        {"survey CSV with header", "ID,MJD,Mag,Mag_err,RA\n7,53706.26,13.25,0.05,19.7\n7,53706.27,13.39,0.06,19.7\n",
         {}, 2, 0, 53706.26, 13.25, 0.05, BrightnessUnit::Magnitude},
        {"no header, blank separated, with errors", "# comment\n2455000.1  12.0 0.01\n2455000.2 12.5 0.02\n", {}, 2, 0,
         2455000.1, 12.0, 0.01, BrightnessUnit::Magnitude},
        {"tabs, flux by name, BJD_TDB", "BJD_TDB\tflux\tflux_err\n1.5\t1000\t3\n2.5\t990\t3\n", {}, 2, 0, 1.5, 1000, 3,
         BrightnessUnit::Flux},
        {"two columns, no header, no errors", "10,1.0\n11,2.0\n12,3.0\n", {}, 3, 0, 10, 1, 0, BrightnessUnit::Magnitude},
        {"a folded curve with a header", "Phase,Vmag\n0.1,12.0\n0.6,12.2\n", {}, 2, 0, 0.1, 12, 0, BrightnessUnit::Magnitude},
        {"bad and missing values skipped", "HJD,V,sigma\n1,12,0.1\n2,,0.1\n3,nan,0.1\nx,12,0.1\n4,12,-1\n5,13,0.1\n",
         {.time = "", .value = "V", .error = "", .unit = {}, .noError = false}, 2, 4, 1, 12, 0.1,
         BrightnessUnit::Magnitude},
        {"columns chosen by number, flux forced",
         "a,b,c\n1,5,100\n2,6,110\n", {.time = "2", .value = "3", .error = "", .unit = BrightnessUnit::Flux, .noError = true},
         2, 0, 5, 100, 0, BrightnessUnit::Flux},
    };
    for (const TextCase& c : cases) {
        TimeSeries s;
        std::string error;
        // A failed parse ends the whole test here, so the checks below never look at a series that
        // was refused.
        ASSERT_TRUE(ParseTimeSeriesText(c.text, "f.csv", c.choice, s, error)) << c.what << ": " << error;
        EXPECT_EQ(s.size(), c.points) << c.what;
        // In the case of bad values, six data rows give 2 points and 4 skipped: the empty value,
        // the nan, the time "x" and the sigma of -1 each cost their row.
        EXPECT_EQ(s.skipped, c.skipped) << c.what;
        EXPECT_EQ(s.unit, c.unit) << c.what;
        // Column numbers count from 1: with time "2" and value "3", the row 1,5,100 gives time 5
        // and value 100.
        EXPECT_DOUBLE_EQ(s.time[0], c.time1) << c.what;
        EXPECT_DOUBLE_EQ(s.value[0], c.value1) << c.what;
        EXPECT_EQ(s.hasErrors(), c.error1 > 0) << c.what;
        // Without an error column there may be no element to read, so error[0] is looked at only
        // where the case expects one.
        if (c.error1 > 0) {
            EXPECT_DOUBLE_EQ(s.error[0], c.error1) << c.what;
        }
    }
}

TEST(TimeSeriesText, RefusalsNameTheFileAndTheReason) {
    const struct {
        const char* text;
        ColumnChoice choice;
        // Searched for as a part of the message, so the wording around it is free to change.
        const char* says;
    } cases[] = {
        {"", {}, "no observations"},
        {"RA,Dec\n1,2\n", {}, "no time column"},
        {"MJD,RA\n1,2\n", {}, "no magnitude or flux column"},
        {"MJD,Mag\n1,2\n", {.time = "HJD", .value = "", .error = "", .unit = {}, .noError = false}, "no time column 'HJD'"},
        {"MJD,Mag\n1,x\n2,\n", {}, "no usable observation (2 skipped)"},
    };
    for (const auto& c : cases) {
        TimeSeries s;
        std::string error;
        EXPECT_FALSE(ParseTimeSeriesText(c.text, "obs.csv", c.choice, s, error)) << c.text;
        EXPECT_NE(error.find("obs.csv"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(TimeSeriesText, FluxesBecomeMagnitudesWithTheirErrors) {
    TimeSeries s;
    std::string error;
    ASSERT_TRUE(ParseTimeSeriesText("time,flux,flux_err\n1,100,1\n2,0,1\n3,10,0.5\n", "f", {}, s, error)) << error;
    const TimeSeries m = InMagnitudes(s);
    // The dropped row leaves no gap: index 1 below is the observation at time 3, with flux 10. Its
    // magnitude is -2.5 log10(10) = -2.5, and flux 100 gives -5.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.skipped, 1u);  // the zero flux has no magnitude
    EXPECT_DOUBLE_EQ(m.value[0], -5.0);
    EXPECT_DOUBLE_EQ(m.value[1], -2.5);
    // sigma_m = 1.0857 sigma_F / F: 1 % in flux is 0.010857 mag.
    EXPECT_NEAR(m.error[0], 0.0108574, 1e-6);
    // 0.5 in 10 is 5 % in flux, five times the relative error of the first point, hence 0.0542868.
    EXPECT_NEAR(m.error[1], 0.0542868, 1e-6);
}

// A table as the Kepler and TESS pipelines write it: TIME, SAP_FLUX,
// PDCSAP_FLUX with their errors, and QUALITY flags.
TEST(TimeSeriesFits, PdcsapFluxWithQualityFlagsAndMissingValues) {
    QTemporaryDir dir;
    // Brackets in the name are part of it, not a CFITSIO filter.
    const std::string path = dir.filePath("kplr[1]_llc.fits").toStdString();
    writeLightCurveFits(path);
    TimeSeries s;
    std::string error;
    // With no column named, the reader must settle on PDCSAP_FLUX although SAP_FLUX is in the
    // table too.
    ASSERT_TRUE(ReadTimeSeriesFile(path, {}, s, error)) << error;
    EXPECT_EQ(s.unit, BrightnessUnit::Flux);
    EXPECT_EQ(s.valueColumn, "PDCSAP_FLUX");
    // Row 3 has no flux (NaN), row 4 a quality flag.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.skipped, 2u);
    EXPECT_DOUBLE_EQ(s.time[2], 1000.08);
    EXPECT_DOUBLE_EQ(s.value[1], 1010);
    EXPECT_DOUBLE_EQ(s.error[2], 5);

    ColumnChoice sap;
    sap.value = "SAP_FLUX";
    // The same series is passed in again, still holding the first read. A size of 4, not 7, shows
    // that reading replaces the old observations, and the errors of the first read must be gone as
    // well.
    ASSERT_TRUE(ReadTimeSeriesFile(path, sap, s, error)) << error;
    EXPECT_EQ(s.size(), 4u);  // only the quality flag
    EXPECT_FALSE(s.hasErrors());
    EXPECT_DOUBLE_EQ(s.value[2], 520);

    ColumnChoice wrong;
    wrong.value = "KSPSAP_FLUX";
    // A column asked for by name but absent is refused; the reader does not fall back on
    // PDCSAP_FLUX, which it would pick unasked.
    EXPECT_FALSE(ReadTimeSeriesFile(path, wrong, s, error));
    EXPECT_NE(error.find("no column KSPSAP_FLUX"), std::string::npos) << error;
}

}  // namespace
}  // namespace orv
