// The observer's commands end to end, run as the program itself: fold the
// shipped Catalina time series (its period is known from the survey's
// catalogue), and fit a folded curve.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <cmath>
#include <string>
#include <vector>

#include "photometry/observed_curve.h"
#include "tests/light_curve_fits.h"
#include "tests/test_files.h"
#include "run_program.h"

namespace orv {
namespace {

using Outcome = ProgramRun;

// Each test gets its own fixture object and so a fresh temporary folder, deleted with everything
// in it when the test ends. Tests pass data only through files in that folder and through the exit
// status, standard output and standard error of the program they run, so they can run in any
// order.
class ObserverCommands : public ::testing::Test {
protected:
    Outcome run(const QStringList& args) { return runProgram(dir.path(), args); }
    QString path(const char* name) const { return dir.filePath(name); }
    static QString sample(const char* name) {
        return QString::fromStdString(besideTestProgram(std::string("samples/") + name));
    }
    // Reads the bytes as they are, without text-mode translation, so a check can tell "\r\n" from
    // "\n". A file that cannot be opened gives an empty string, so an output the program failed to
    // write shows up as a failed search or parse in the calling test.
    static std::string text(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    QTemporaryDir dir;
};

TEST_F(ObserverCommands, FoldFindsTheCatalinaPeriodAndWritesALoadableCurve) {
    // The limits hold both the true period and its half, about 0.172 d, so the search can land on
    // the half and has to double it to arrive at 0.344 d.
    const Outcome o = run({"fold", sample("CSS_J011848.8+132108_times.csv"), "--find-period", "--min-period", "0.15",
                           "--max-period", "1", "-o", path("f.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    const QRegularExpressionMatch m = QRegularExpression(R"(Period: ([0-9.]+) d)").match(QString::fromStdString(o.out));
    // Must stop the test here: without a match the captured text is empty and would convert to 0,
    // hiding the real cause, which is the program's output.
    ASSERT_TRUE(m.hasMatch()) << o.out;
    // The Catalina periodic-variable catalogue (Drake et al. 2014): 0.3439788 d.
    EXPECT_NEAR(m.captured(1).toDouble(), 0.3439788, 1e-6) << o.out;
    // The two minima of the contact pair are near equal: the best dispersion
    // was at half the period, and the output says it doubled it.
    EXPECT_NE(o.out.find("twice the best dispersion"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("300 observations read (MJD, Mag as magnitudes, errors Mag_err)"), std::string::npos);
    EXPECT_NE(o.out.find("Epoch of primary minimum"), std::string::npos);
    // The folded file is one the window's loader reads.
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ParseObservedCurve(text(path("f.csv")), "f.csv", points, error)) << error;
    EXPECT_EQ(points.size(), 300u);
    // Phases lie in the half-open range from 0 to 1, since 1 would be the same point of the orbit
    // as 0.
    for (const ObservedPoint& p : points) {
        EXPECT_GE(p.Phase, 0);
        EXPECT_LT(p.Phase, 1);
    }
}

// The program loads CFITSIO only when it reads a FITS file; this reads one
// through the program itself, not through a test linked with the library.
TEST_F(ObserverCommands, FoldReadsAKeplerFitsTable) {
    writeLightCurveFits(path("kplr_llc.fits").toStdString());
    // With period and epoch both typed, no search takes part and the phases follow by hand: 0.08 d
    // after the epoch over a period of 0.1 d is phase 0.8.
    const Outcome o = run({"fold", path("kplr_llc.fits"), "--period", "0.1", "--epoch", "1000", "-o", path("f.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("3 observations read (TIME, PDCSAP_FLUX as flux, errors PDCSAP_FLUX_ERR); 2 skipped"),
              std::string::npos)
        << o.out;
    // Fluxes 1000, 1010 and 1040 at times 0, 0.02 and 0.08 d after the epoch:
    // phases 0, 0.2 and 0.8, magnitudes -2.5 log10(flux).
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ParseObservedCurve(text(path("f.csv")), "f.csv", points, error)) << error;
    ASSERT_EQ(points.size(), 3u);
    const double phase[] = {0, 0.2, 0.8}, flux[] = {1000, 1010, 1040};
    // Comparing by index also checks that the points come out in order of phase. The magnitudes
    // carry no added zero point: flux 1000 gives exactly -7.5.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(points[k].Phase, phase[k], 1e-9) << k;
        EXPECT_NEAR(points[k].Value, -2.5 * std::log10(flux[k]), 1e-9) << k;
    }
}

TEST_F(ObserverCommands, FoldWithTypedPeriodBinsAndFitWritesResultAndCurve) {
    const Outcome fold = run({"fold", sample("CSS_J011848.8+132108_times.csv"), "--period", "0.3439788", "--epoch",
                              "53706.90022", "--bins", "40", "-o", path("binned.csv")});
    ASSERT_EQ(fold.status, 0) << fold.err;
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ParseObservedCurve(text(path("binned.csv")), "binned.csv", points, error)) << error;
    // Forty bins can give at most 40 points; the lower limit leaves room for up to five bins
    // without one, each bin being 0.025 of a phase wide.
    EXPECT_LE(points.size(), 40u);
    EXPECT_GE(points.size(), 35u);

    // A coarse, quick model: the test is of the command, not of the model's precision.
    const Outcome fit = run({"fit", "--observed", path("binned.csv"), "--free", "incl", "--resolution", "1",
                             "--model-phases", "40", "--reflection", "off", "--uncertainties", "profile", "-o",
                             path("r.json")});
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string json = text(path("r.json"));
    EXPECT_NE(json.find("\"name\": \"incl\""), std::string::npos) << json;
    // The search text leaves the JSON string open after "likelihood", so the program may add
    // further wording there without breaking the test.
    EXPECT_NE(json.find("\"uncertainties\": \"profile likelihood"), std::string::npos) << json;
    EXPECT_NE(json.find("\"sigma_above\": "), std::string::npos) << json;
    EXPECT_NE(json.find("\"rms_mag\""), std::string::npos);
    // The -o option names only the JSON result; the curve is written beside it under the same name
    // with the extension csv.
    const std::string curve = text(path("r.csv"));
    EXPECT_EQ(curve.rfind("phase,observed,model,residual\n", 0), 0u) << curve.substr(0, 80);
    // One line for each observed point plus the header, each ended by a newline: 40 points would
    // give 41.
    EXPECT_EQ(std::count(curve.begin(), curve.end(), '\n'), static_cast<long>(points.size()) + 1);
    EXPECT_NE(fit.out.find("incl = "), std::string::npos) << fit.out;
    EXPECT_NE(fit.out.find(" +"), std::string::npos) << fit.out;
}

TEST_F(ObserverCommands, AStoppedFitKeepsTheBestSoFar) {
    // Driven by hand instead of through run(), because the test has to act while the program is
    // still working. Four free parameters from 500 starts keep it busy long enough for the signal
    // to arrive during the fit.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // waitForReadyRead watches only the current read channel, which is standard output by default;
    // the line waited for comes on standard error.
    p.setReadChannel(QProcess::StandardError);
    p.start(QString::fromStdString(besideTestProgram("orvande")),
            {"fit", "--check", "tidal=on", "--observed", sample("KIC_6048106.csv"), "--free", "incl,q,r1,t2",
             "--starts", "500", "--resolution", "1", "--reflection", "off", "-o", path("s.json")});
    // Once the fit has begun (it says so), the user stops it.
    std::string err;
    // The message may arrive in pieces, so the text is gathered until it is complete. The wait
    // returns false after 60 seconds without data or when the program ends, and the assertion
    // below then shows what was received.
    while (err.find("orvande: fitting") == std::string::npos && p.waitForReadyRead(60000))
        err += p.readAllStandardError().toStdString();
    ASSERT_NE(err.find("orvande: fitting 4 parameter(s) to 800 points from 500 start(s)"), std::string::npos) << err;
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(120000));
    err += p.readAllStandardError().toStdString();
    // 130 is 128 plus 2, the number of SIGINT, the usual shell convention for an interrupted
    // command. The program returns it itself after writing its results.
    EXPECT_EQ(p.exitCode(), 130) << err;
    const std::string json = text(path("s.json"));
    EXPECT_NE(json.find("\"stop_reason\": \"stopped\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"incl\""), std::string::npos);
    EXPECT_NE(json.find("not computed: the fit was stopped"), std::string::npos);
    EXPECT_NE(text(path("s.csv")).find("phase,observed,model,residual"), std::string::npos);
}

TEST_F(ObserverCommands, WrongRequestsAreRefusedWithTheirReason) {
    // Status 2 stands for options that are wrong or do not fit together or suit the data, status 1
    // for an input file that cannot be opened or holds times where a folded curve is needed. The
    // last member is a part of the reason expected on standard error.
    const struct {
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {{"fold", sample("CSS_J011848.8+132108_times.csv"), "-o", "x.csv"}, 2, "--find-period"},
        {{"fold", sample("CSS_J011848.8+132108_times.csv"), "--find-period", "--period", "1", "-o", "x.csv"}, 2,
         "exclude each other"},
        {{"fold", "missing.csv", "--period", "1", "-o", "x.csv"}, 1, "cannot open missing.csv"},
        {{"fit", "--observed", sample("CSS_J011848.8+132108_times.csv"), "--free", "incl", "-o", "r.json"}, 1,
         "holds times"},
        {{"fit", "--observed", sample("KIC_6048106.csv"), "--free", "incl,size", "-o", "r.json"}, 2,
         "'size' is not a fit parameter"},
        {{"fit", "--observed", sample("KIC_6048106.csv"), "--free", "incl", "--measure", "chi2", "-o", "r.json"}, 2,
         "chi2 needs errors"},
        {{"fit", "--observed", sample("KIC_6048106.csv"), "--config", "contact", "--free", "r1", "-o", "r.json"}, 2,
         "fill-out"},
        {{"fit", "--observed", sample("KIC_6048106.csv"), "--free", "incl", "--uncertainties", "bootstrap", "-o",
          "r.json"},
         2, "--uncertainties wants curvature or profile"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.join(' ').toStdString() << "\n" << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

TEST_F(ObserverCommands, GridWithTheRmsMeasureWritesTidyRowsAndAMap) {
    // Every 40th point of the Kepler sample: a 20-point curve, a 2 x 2 grid.
    const std::string kepler = text(sample("KIC_6048106.csv"));
    std::string small;
    int n = 0;
    for (std::size_t start = 0; start < kepler.size(); ++n) {
        const std::size_t end = kepler.find('\n', start);
        if (n % 40 == 0) small += kepler.substr(start, end - start) + "\n";
        start = end == std::string::npos ? kepler.size() : end + 1;
    }
    QFile f(path("small.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(small.c_str());
    // Closing flushes the buffered text to disk; the program is a separate process and could
    // otherwise read an incomplete file.
    f.close();

    // The third number after each parameter counts intervals, not values: 80 to 85 in 1 interval
    // gives 80 and 85, and with 0.4 and 0.5 for q that makes four cells.
    const Outcome plain = run({"grid", "--observed", path("small.csv"), "--p1", "incl", "80", "85", "1", "--p2", "q",
                               "0.4", "0.5", "1", "--measure", "rms", "-o", path("g.csv")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string file = text(path("g.csv"));
    // The file's layout, with the legend line that names the measure after the column legend.
    EXPECT_NE(file.find("Parameter #2 (x)\r\nMeasure: RMS of the residuals in magnitudes, zero point free\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(plain.out.find("Best cell: Inclination = "), std::string::npos) << plain.out;

    const Outcome tidy = run({"grid", "--observed", path("small.csv"), "--p1", "incl", "80", "85", "1", "--p2", "q",
                              "0.4", "0.5", "1", "--measure", "rms", "--tidy", "--map", path("map.png"), "-o",
                              path("t.csv")});
    ASSERT_EQ(tidy.status, 0) << tidy.err;
    const std::string rows = text(path("t.csv"));
    EXPECT_EQ(rows.rfind("Inclination,Mass Ratio,measure\n80,0.4,", 0), 0u) << rows;
    // The header and one row for each of the four cells.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5);
    // Every RMS a magnitude difference well below the 0.37 mag eclipse.
    for (const QString& line : QString::fromStdString(rows).split('\n', Qt::SkipEmptyParts).mid(1)) {
        const double rms = line.section(',', 2).toDouble();
        EXPECT_GT(rms, 0.005);
        EXPECT_LT(rms, 0.3);
    }
    // A PNG file starts with one non-text byte followed by these three letters, so the comparison
    // skips the first byte.
    EXPECT_EQ(text(path("map.png")).substr(1, 3), "PNG");

    const Outcome chi = run({"grid", "--observed", path("small.csv"), "--p1", "incl", "80", "85", "1", "--p2", "q",
                             "0.4", "0.5", "1", "--measure", "chi2", "-o", path("c.csv")});
    // The small curve has only phase and value on each line, so chi2 has no errors to weigh by,
    // and grid refuses it with the same status as fit does.
    EXPECT_EQ(chi.status, 2);
    EXPECT_NE(chi.err.find("needs errors"), std::string::npos) << chi.err;
}

}  // namespace
}  // namespace orv
