// The "Fold Time Series" panel driven as a user would: a synthetic series
// with a known period and epoch (seeded noise), folded with the typed values
// or with the found ones, and loaded as the window's observed light curve.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "core/number_format.h"
#include "photometry/observed_curve.h"
#include "ui/fold_panel_window.h"
#include "window_fixture.h"

namespace orv {
namespace {

constexpr int Points = 200;
constexpr double Period = 0.7, Epoch = 2455000.123;

// Point k lies at phase (k + 0.5) / Points, in cycle n_k (0..49, scattered):
// folded on Period and Epoch the phases are known exactly, and the point
// nearest the primary minimum is the faintest.
double phaseOf(int k) { return (k + 0.5) / Points; }

// Two Gaussian eclipses, 0.5 mag at phase 0 and 0.2 mag at 0.5.
double eclipses(double phase) {
    auto dip = [](double d) {
        d -= std::round(d);
        return std::exp(-0.5 * (d / 0.04) * (d / 0.04));
    };
    return 12 + 0.5 * dip(phase) + 0.2 * dip(phase - 0.5);
}

// The phase of the faintest loaded point, whose mirrored value is the least.
double FaintestPhase(const SimState& s) {
    int faintest = 1;
    for (int j = 2; j <= s.ObsCount; ++j)
        if (s.ObsValue[j] < s.ObsValue[faintest]) faintest = j;
    return s.ObsPhase[faintest];
}

class FoldPanelTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::mt19937 draw(7);  // the noise: uniform within +-2 mmag
        std::vector<std::pair<double, double>> rows;
        for (int k = 0; k < Points; ++k) {
            const int cycle = (k * 37) % 50;
            const double noise = 0.004 * (static_cast<double>(draw()) / 4294967296.0 - 0.5);
            // As the file holds it, to six decimals.
            mag.push_back(std::round((eclipses(phaseOf(k)) + noise) * 1e6) / 1e6);
            rows.push_back({Epoch + Period * (cycle + phaseOf(k)), mag.back()});
        }
        std::sort(rows.begin(), rows.end());
        path = dir.path().toStdString() + "/series.csv";
        std::ofstream out(path);
        out << "HJD,Mag\n";
        char line[80];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::snprintf(line, sizeof line, "%.10f,%.6f\n", rows[r].first, rows[r].second);
            out << line;
            if (r == 100) out << "2455017.5,\n";  // a missing magnitude: skipped and counted
        }
        out.close();
        w->action("mnuFoldTimeSeries")->trigger();
        panel = w->find<FoldPanel>("FoldPanel");
        ASSERT_TRUE(panel->isVisible());
        typeInto(panel->txtSeriesName, QString::fromStdString(path));
    }
    std::string status() const { return panel->lblFoldStatus->text().toStdString(); }
    QStringList foldedFiles() const { return QDir(dir.path()).entryList({"Folded*.csv"}, QDir::Files, QDir::Name); }

    std::string path;
    std::vector<double> mag;  // by k, that is by phase
    FoldPanel* panel = nullptr;
};

TEST_F(FoldPanelTest, UseFoldsOnTheTypedPeriodAndLoadsTheCurveAsTheObservedOne) {
    typeInto(panel->txtPeriod, "0.7");
    typeInto(panel->txtEpoch, "2455000.123");
    QTest::mouseClick(panel->cmdUse, Qt::LeftButton);
    ASSERT_EQ(w->state().ObsCount, Points) << status();
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(status().find("200 observations read (HJD, Mag as magnitudes); 1 skipped"), std::string::npos) << status();
    // Sorted by phase, point j is point k = j - 1, paired with its own
    // magnitude (the loader stores the values mirrored within their range).
    for (int j = 1; j <= Points; ++j) {
        EXPECT_NEAR(w->state().ObsPhase[j], phaseOf(j - 1), 1e-8) << j;
        EXPECT_NEAR(w->state().ObsMax + w->state().ObsMin - w->state().ObsValue[j], mag[j - 1], 1e-9) << j;
    }
    EXPECT_GT(std::abs(FaintestPhase(w->state()) - 0.5), 0.49);  // next to the primary minimum
    ASSERT_EQ(foldedFiles().size(), 1);
    EXPECT_EQ(w->observedFileName(), panel->writtenFile);
    EXPECT_EQ(QFileInfo(QString::fromStdString(w->observedFileName())).absolutePath(),
              QFileInfo(dir.path()).absoluteFilePath());

    // Binned into 20: ten points a bin, whose mean phase is the bin's middle.
    // The first folded file stays.
    typeInto(panel->txtBins, "20");
    QTest::mouseClick(panel->cmdUse, Qt::LeftButton);
    ASSERT_EQ(w->state().ObsCount, 20) << status();
    for (int j = 1; j <= 20; ++j) EXPECT_NEAR(w->state().ObsPhase[j], (j - 0.5) / 20, 1e-8) << j;
    EXPECT_EQ(foldedFiles().size(), 2);

    // An empty Epoch box is found from the deepest minimum: the same phases.
    panel->txtEpoch->clear();
    QTest::mouseClick(panel->cmdUse, Qt::LeftButton);
    ASSERT_EQ(w->state().ObsCount, 20) << status();
    double found = 0;
    ASSERT_TRUE(parseStrict(panel->txtEpoch->text().toStdString(), found));
    const double cycles = (found - Epoch) / Period;
    EXPECT_NEAR(cycles - std::round(cycles), 0, 0.003);
}

TEST_F(FoldPanelTest, FindPeriodFindsTheKnownPeriodAndMarksItOnThePeriodogram) {
    QTest::mouseClick(panel->cmdFindPeriod, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->searchRunning(); }, 20000));
    EXPECT_EQ(panel->cmdFindPeriod->text(), "Find Period");
    EXPECT_TRUE(panel->cmdUse->isEnabled());
    double period = 0, epoch = 0;
    ASSERT_TRUE(parseStrict(panel->txtPeriod->text().toStdString(), period)) << status();
    // 50 cycles: a period error of 1e-5 d moves the last cycle by 0.07 % of a cycle.
    EXPECT_NEAR(period, Period, 1e-5);
    ASSERT_TRUE(parseStrict(panel->txtEpoch->text().toStdString(), epoch)) << status();
    const double cycles = (epoch - Epoch) / Period;
    EXPECT_NEAR(cycles - std::round(cycles), 0, 0.003);
    EXPECT_FALSE(panel->txtPeaks->toPlainText().isEmpty());

    ASSERT_TRUE(panel->periodogram->search().found);
    EXPECT_NEAR(panel->periodogram->markedPeriod(), Period, 1e-5);
    const double x = panel->periodogram->xOfPeriod(Period);
    ASSERT_GT(x, 0);
    const QImage shown = panel->periodogram->grab().toImage();
    EXPECT_EQ(shown.pixelColor(static_cast<int>(x), shown.height() / 2), QColor(Qt::red));

    // Use then folds on the found values.
    QTest::mouseClick(panel->cmdUse, Qt::LeftButton);
    ASSERT_EQ(w->state().ObsCount, Points) << status();
    EXPECT_GT(std::abs(FaintestPhase(w->state()) - 0.5), 0.49);
}

// While the search runs its button stops it and Use waits; a stopped search
// leaves the boxes as they were.
TEST_F(FoldPanelTest, StopEndsTheSearchAndKeepsTheBoxes) {
    typeInto(panel->txtPeriod, "0.35");
    QTest::mouseClick(panel->cmdFindPeriod, Qt::LeftButton);
    ASSERT_TRUE(panel->searchRunning());
    EXPECT_EQ(panel->cmdFindPeriod->text(), "Stop");
    EXPECT_FALSE(panel->cmdUse->isEnabled());
    QTest::mouseClick(panel->cmdFindPeriod, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->searchRunning(); }, 20000));
    EXPECT_NE(status().find("The period search was stopped; the boxes are as they were."), std::string::npos) << status();
    EXPECT_EQ(panel->txtPeriod->text(), "0.35");
    EXPECT_TRUE(panel->cmdUse->isEnabled());
    EXPECT_FALSE(panel->periodogram->search().found);
}

TEST_F(FoldPanelTest, RefusalsAreSaidInThePanelAndLoadNothing) {
    struct Case {
        const char *file, *period, *bins, *said;
    } cases[] = {
        {"missing.csv", "0.7", "", "Nothing was folded."},
        {nullptr, "0", "", "The period must be a positive number of days (type it, or Find Period)."},
        {nullptr, "abc", "", "The period must be a positive number of days (type it, or Find Period)."},
        {nullptr, "0.7", "5001", "Bins must be a whole number from 1 to 5000, or empty for every point."},
    };
    for (const Case& c : cases) {
        typeInto(panel->txtSeriesName, c.file ? dir.path() + "/" + c.file : QString::fromStdString(path));
        typeInto(panel->txtPeriod, c.period);
        typeInto(panel->txtBins, c.bins);
        QTest::mouseClick(panel->cmdUse, Qt::LeftButton);
        EXPECT_EQ(status().rfind(c.said, 0), 0u) << status();
        EXPECT_EQ(w->state().ObsCount, 0);
    }
    typeInto(panel->txtSeriesName, dir.path() + "/missing.csv");
    QTest::mouseClick(panel->cmdFindPeriod, Qt::LeftButton);
    EXPECT_EQ(status().rfind("The time series was not read.\n", 0), 0u) << status();
    EXPECT_NE(status().find("missing.csv"), std::string::npos) << status();
    EXPECT_TRUE(foldedFiles().isEmpty());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace orv
