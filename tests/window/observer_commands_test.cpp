// The observer's commands end to end, run as the program itself: fold the
// shipped Catalina time series (its period is known from the survey's
// catalogue), and fit a folded curve.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "photometry/observed_curve.h"
#include "tests/test_files.h"

namespace orv {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

class ObserverCommands : public ::testing::Test {
protected:
    Outcome run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QString::fromStdString(besideTestProgram("orvande")), args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(' ').toStdString();
        Outcome o;
        o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput().toStdString();
        o.err = p.readAllStandardError().toStdString();
        return o;
    }
    QString path(const char* name) const { return dir.filePath(name); }
    static QString sample(const char* name) {
        return QString::fromStdString(besideTestProgram(std::string("samples/") + name));
    }
    static std::string text(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    QTemporaryDir dir;
};

TEST_F(ObserverCommands, FoldFindsTheCatalinaPeriodAndWritesALoadableCurve) {
    const Outcome o = run({"fold", sample("CSS_J011848.8+132108_times.csv"), "--find-period", "-o", path("f.csv")});
    ASSERT_EQ(o.status, 0) << o.err;
    const QRegularExpressionMatch m = QRegularExpression(R"(Period: ([0-9.]+) d)").match(QString::fromStdString(o.out));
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
    for (const ObservedPoint& p : points) {
        EXPECT_GE(p.Phase, 0);
        EXPECT_LT(p.Phase, 1);
    }
}

TEST_F(ObserverCommands, FoldWithTypedPeriodBinsAndFitWritesResultAndCurve) {
    const Outcome fold = run({"fold", sample("CSS_J011848.8+132108_times.csv"), "--period", "0.3439788", "--epoch",
                              "53706.90022", "--bins", "40", "-o", path("binned.csv")});
    ASSERT_EQ(fold.status, 0) << fold.err;
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ParseObservedCurve(text(path("binned.csv")), "binned.csv", points, error)) << error;
    EXPECT_LE(points.size(), 40u);
    EXPECT_GE(points.size(), 35u);

    const Outcome fit = run({"fit", "--observed", path("binned.csv"), "--free", "incl", "-o", path("r.json")});
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string json = text(path("r.json"));
    EXPECT_NE(json.find("\"name\": \"incl\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"rms_mag\""), std::string::npos);
    const std::string curve = text(path("r.csv"));
    EXPECT_EQ(curve.rfind("phase,observed,model,residual\n", 0), 0u) << curve.substr(0, 80);
    EXPECT_EQ(std::count(curve.begin(), curve.end(), '\n'), static_cast<long>(points.size()) + 1);
    EXPECT_NE(fit.out.find("incl = "), std::string::npos) << fit.out;
}

TEST_F(ObserverCommands, WrongRequestsAreRefusedWithTheirReason) {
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
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.join(' ').toStdString() << "\n" << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

}  // namespace
}  // namespace orv
