// The "Differential Corrections" grid search driven through the extras panel:
// the presets, the error-grid file line by line, the progress box, stopping
// by clearing the box and the searches that must not start.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "photometry/grid_search.h"
#include "platform/clock.h"
#include "window_end.h"
#include "window_fixture.h"

namespace orv {
namespace {

constexpr const char* Legend = "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)";

std::tm startTime() {
    std::tm t{};
    t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 3;
    t.tm_isdst = -1;
    return t;
}

class GridSearchTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The calendar clock starts at 5 March 2024, 9:07:03 and moves 10
        // minutes at every reading. A search reads it at its start (date and
        // time, then days), at the end of each row (time) and for each
        // progress report (days).
        SetClockForTesting(startTime(), 600);
        typeInto(w->box("txtN1"), "4");  // coarse meshes keep each grid point cheap
        w->frame("TestingAreaFrame")->show();
    }
    void TearDown() override {
        ClearClockForTesting();
        WindowTest::TearDown();
    }

    std::string gridPath() const {
        return dir.path().toStdString() + "/RelativeErrors20240305090703.csv";
    }

    void loadCurve(const std::string& text) {
        const std::string path = dir.path().toStdString() + "/observed.csv";
        std::ofstream(path, std::ios::binary) << text;
        w->action("mnuLoadLightCurve")->trigger();
        w->box("txtLCName")->setText(QString::fromStdString(path));
        QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
        ASSERT_GT(w->state().ObsCount, 0);
    }
    // Six points of an eclipse-like curve, magnitudes 11 to 12.
    void loadEclipse() { loadCurve("0,12\n0.1,11.5\n0.25,11\n0.5,11.6\n0.6,11.2\n0.75,11\n"); }
    // The model itself at inclination 85 and mass ratio 0.4, measured at the
    // phases of loadEclipse, as an observed curve (magnitudes fall as the
    // measured light grows).
    void loadModelCurve() {
        loadEclipse();
        typeInto(w->box("txtIota"), "85");
        typeInto(w->box("Qratio"), "0.4");
        QTest::mouseClick(w->check("chkError"), Qt::LeftButton, {}, QPoint(8, w->check("chkError")->height() / 2));
        ASSERT_FALSE(w->check("chkError")->isChecked());
        std::ostringstream model;
        model.precision(17);
        for (int j = 1; j <= w->state().ObsCount; ++j)
            model << w->state().ObsPhase[j] << "," << -w->state().ObsModel[j] << "\n";
        loadCurve(model.str());
    }

    void setAxis(QComboBox* list, const char* name, QLineEdit* initial, const char* from,
                 QLineEdit* final, const char* to, QLineEdit* steps, const char* count) {
        list->setEditText(name);
        initial->setText(from);
        final->setText(to);
        steps->setText(count);
    }

    // Inclination 80 and 85 by mass ratio 0.3 and 0.4: four points.
    void twoByTwo() { twoByTwo(*w); }
    void twoByTwo(const WindowDriver& d) {
        setAxis(d.combo("cmbParameter"), "Inclination", d.box("txtInitial"), "80", d.box("txtFinal"), "85",
                d.box("txtSteps"), "1");
        setAxis(d.combo("cmbParameter2"), "Mass Ratio", d.box("txtInitial2"), "0.3", d.box("txtFinal2"), "0.4",
                d.box("txtSteps2"), "1");
    }

    // What the event loop sees while the search runs: every new text of the
    // progress box, with the comparison table and the model's inclination and
    // mass ratio at that moment.
    struct Snapshot {
        std::string progress, table;
        double Iota, Q;
    };
    std::vector<Snapshot> snapshots;
    std::function<void(const Snapshot&)> onSnapshot;

    void clickActivate() {
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const std::string progress = w->textArea("Text2")->toPlainText().toStdString();
            if (!snapshots.empty() && snapshots.back().progress == progress) return;
            snapshots.push_back(
                {progress, w->textArea("Text1")->toPlainText().toStdString(), w->state().Iota, w->state().Q});
            if (onSnapshot) onSnapshot(snapshots.back());
        });
        watch.start();
        QTest::mouseClick(w->check("chkDC"), Qt::LeftButton, {}, QPoint(8, w->check("chkDC")->height() / 2));
        watch.stop();
    }

    std::vector<std::string> gridLines() const {
        std::ifstream in(gridPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str(), line;
        EXPECT_TRUE(all.empty() || (all.size() >= 2 && all.substr(all.size() - 2) == "\r\n"))
            << "unended line";
        for (std::size_t at = 0; at < all.size();) {
            std::size_t end = all.find("\r\n", at);
            if (end == std::string::npos) end = all.size();
            lines.push_back(all.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    QStringList gridFiles() const {
        return QDir(dir.path())
            .entryList({"RelativeErrors*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // The relative error recomputed from a comparison table "j,phase,ObsNorm,CalcNorm".
    static double rootMeanSquare(const std::string& table) {
        std::stringstream lines(table);
        double sum = 0;
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            std::stringstream f(line);
            std::string j, phase, obs, calc;
            std::getline(f, j, ',');
            std::getline(f, phase, ',');
            std::getline(f, obs, ',');
            std::getline(f, calc);
            sum += std::pow(std::stod(calc) - std::stod(obs), 2);
            ++n;
        }
        return n ? std::sqrt(sum / n) : -1;
    }
};

std::string progress(int i, int j, const char* percent, const char* minutes, const char* hours) {
    std::string text = std::to_string(i) + " rows of 1 completed.\n" + std::to_string(j) +
                       " cols of 1 completed.\n" + percent + " percent completed.\n" + minutes +
                       " minutes elapsed.\n";
    if (hours) text += std::string(hours) + " hours remaining (estimated).\n";
    return text;
}

// A click runs the search from inside the box's own click handling. The box
// must still be drawn checked while the search runs, so that "clear the box to
// stop" makes sense: it is painted, checked, before the first point is done.
TEST_F(GridSearchTest, ActivateIsDrawnCheckedWhileTheSearchRuns) {
    loadEclipse();
    twoByTwo();
    struct PaintWatch : QObject {
        QCheckBox* box = nullptr;
        int checkedPaints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && box->isChecked()) ++checkedPaints;
            return false;
        }
    } watch;
    watch.box = w->check("chkDC");
    w->check("chkDC")->installEventFilter(&watch);
    int paintsBeforeFirstPoint = -1;
    w->setOnGridPoint([&](int, int, const std::string&, const std::string&, const std::string&) {
        if (paintsBeforeFirstPoint < 0) paintsBeforeFirstPoint = watch.checkedPaints;
    });
    QTest::mouseClick(w->check("chkDC"), Qt::LeftButton);
    EXPECT_GT(paintsBeforeFirstPoint, 0);
    EXPECT_FALSE(w->check("chkDC")->isChecked());  // and cleared at the end
    w->check("chkDC")->removeEventFilter(&watch);
}

TEST_F(GridSearchTest, ChoosingAParameterAppliesItsPresets) {
    // Start-up chose "Inclination" and "Mass Ratio" around its system
    // (inclination 80, mass ratio 0.47); clearing " Around the System" puts
    // the presets in.
    EXPECT_EQ(textOf(w->box("txtInitial")) + " " + textOf(w->box("txtFinal")) + " " + textOf(w->box("txtSteps")),
              "77.5 82.5 10");
    EXPECT_EQ(textOf(w->box("txtInitial2")) + " " + textOf(w->box("txtFinal2")) + " " + textOf(w->box("txtSteps2")),
              "0.376 0.564 10");
    ASSERT_TRUE(w->check("chkAround")->isChecked());
    QTest::mouseClick(w->check("chkAround"), Qt::LeftButton, {}, QPoint(8, w->check("chkAround")->height() / 2));
    ASSERT_FALSE(w->check("chkAround")->isChecked());
    EXPECT_EQ(textOf(w->box("txtInitial")) + " " + textOf(w->box("txtFinal")) + " " + textOf(w->box("txtSteps")),
              "80 85 10");
    EXPECT_EQ(textOf(w->box("txtInitial2")) + " " + textOf(w->box("txtFinal2")) + " " + textOf(w->box("txtSteps2")),
              "0.200 0.300 10");
    const char* expected[] = {"80 85 10", "0.200 0.300 10", "0.200 0.300 10", "4500 5000 10",
                              "4500 5000 10"};
    for (int pass = 0; pass < 2; ++pass) {
        QComboBox* list = pass == 0 ? w->combo("cmbParameter") : w->combo("cmbParameter2");
        QLineEdit* initial = pass == 0 ? w->box("txtInitial") : w->box("txtInitial2");
        QLineEdit* final = pass == 0 ? w->box("txtFinal") : w->box("txtFinal2");
        QLineEdit* steps = pass == 0 ? w->box("txtSteps") : w->box("txtSteps2");
        ASSERT_EQ(list->count(), 5);
        for (int k = 0; k < 5; ++k) {
            initial->setText("x"), final->setText("x"), steps->setText("x");
            list->setFocus();
            list->setCurrentIndex(k == 0 ? 1 : k - 1);
            QTest::keyClick(list, k == 0 ? Qt::Key_Up : Qt::Key_Down);  // the user's choice
            ASSERT_EQ(list->currentIndex(), k);
            EXPECT_EQ(textOf(initial) + " " + textOf(final) + " " + textOf(steps), expected[k])
                << list->currentText().toStdString();
        }
        // A typed text that names no parameter leaves the boxes alone.
        list->setEditText("Spin Period");
        pass == 0 ? w->runClick("cmbParameter") : w->runClick("cmbParameter2");
        EXPECT_EQ(textOf(initial) + " " + textOf(final) + " " + textOf(steps), expected[4]);
    }
}

TEST_F(GridSearchTest, EachParameterNamesTheBoxItSets) {
    const std::pair<const char*, QLineEdit*> expected[] = {
        {"Inclination", w->box("txtIota")},       {"Mass Ratio", w->box("Qratio")},
        {"Pole Radius #1", w->box("txtRadius1")}, {"Temperature #1", w->box("txtTemp1")},
        {"Temperature #2", w->box("txtTemp2")},
    };
    ASSERT_EQ(std::size(GridPresets), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_STREQ(GridPresets[k].Name, expected[k].first);
        EXPECT_EQ(w->find<QWidget>("Form")->findChild<QLineEdit*>(GridPresets[k].Box), expected[k].second)
            << GridPresets[k].Box;
    }
}

TEST_F(GridSearchTest, TwoByTwoSearchWritesTheTableAndReportsProgress) {
    loadEclipse();
    twoByTwo();
    ASSERT_TRUE(w->state().AnimCheck);
    messages.clear();
    clickActivate();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Done!");
    EXPECT_FALSE(w->check("chkDC")->isChecked());
    EXPECT_FALSE(w->state().AnimCheck);  // the orbit stays paused
    // The panel is back where it was before the search.
    EXPECT_EQ(textOf(w->box("txtIota")), "80");
    EXPECT_EQ(textOf(w->box("Qratio")), "0.47");

    const std::vector<std::string> lines = gridLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "------------------------3/5/2024 9:07:03----------------------------");
    EXPECT_EQ(lines[1], Legend);
    EXPECT_EQ(lines[2], "0.3,80," + textOf(w->box("txtRadius1")) + "," + textOf(w->box("txtRadius2")) + "," +
                            textOf(w->box("txtTemp1")) + "," + textOf(w->box("txtTemp2")) + "," +
                            textOf(w->box("txtLimb1")) + "," + textOf(w->box("txtLimb2")) +
                            ",4,Inclination,Mass Ratio");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], ",0.3,0.4,Completed At");

    // The progress box: the file's name and the legend, then one report a
    // point; the first has no estimate. Readings 10 minutes apart: the start
    // (two), then a report each point and a row time at the end of each row.
    const std::string saved = "Saved As " + gridPath() + "\n";
    const std::vector<std::string> expected = {
        saved + Legend + "\n",
        progress(0, 0, "0.0", "10.0", nullptr),
        progress(0, 1, "50.0", "30.0", "0.5"),  // F = 1/2 after 30 minutes
        progress(1, 0, "50.0", "40.0", "0.7"),  // F = 1/2 after 40 minutes
        progress(1, 1, "100.0", "60.0", "0.0"),
        progress(1, 1, "100.0", "60.0", "0.0") + saved,  // seen by the refresh that puts the panel back
    };
    ASSERT_EQ(snapshots.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(snapshots[k].progress, expected[k]) << k;
    EXPECT_EQ(w->textArea("Text2")->toPlainText().toStdString(), expected.back());

    // Each row: y between blanks, the error of each column and the time the
    // row was finished. Each error is the one the comparison of that point
    // tabulated, and the model compared had that point's values.
    const char* rowStart[] = {" 80 ", " 85 "};
    const char* rowTime[] = {"9:37:03", "10:07:03"};
    for (int i = 0; i < 2; ++i) {
        const QStringList f = QString::fromStdString(lines[5 + i]).split(',');
        ASSERT_EQ(f.size(), 4) << lines[5 + i];
        EXPECT_EQ(f[0].toStdString(), rowStart[i]);
        EXPECT_EQ(f[3].toStdString(), rowTime[i]);
        for (int j = 0; j < 2; ++j) {
            const Snapshot& at = snapshots[1 + 2 * i + j];
            const double error = std::stod(f[1 + j].toStdString());
            EXPECT_NEAR(error, rootMeanSquare(at.table), 1e-12) << i << "," << j;
            EXPECT_GT(error, 0);
            EXPECT_LT(error, 1);
            EXPECT_NEAR(at.Iota, (i ? 85 : 80) * 3.14159265358979 / 180, 1e-15);
            EXPECT_EQ(at.Q, j ? 0.4 : 0.3);
        }
    }
}

// A search in an unseen window (updates off, as the command line runs it)
// keeps each comparison table aside and writes only the last into "Text1",
// and lets events run once per point's frames: it ends exactly as a seen
// window does, and a driver that reads the box between points still finds
// that point's own table.
TEST_F(GridSearchTest, AnUnseenWindowEndsTheSearchAsASeenOneDoes) {
    const std::string curve = dir.path().toStdString() + "/eclipse.csv";
    std::ofstream(curve, std::ios::binary) << "0,12\n0.1,11.5\n0.25,11\n0.5,11.6\n0.6,11.2\n0.75,11\n";
    struct Search {
        WindowEnd end;
        std::vector<std::string> lines;
        std::vector<double> cells, tables;  // per point: the file's cell, the RMS of the table read then
    };
    auto search = [&](bool seen, bool readTables) {
        Search run;
        SetClockForTesting(startTime(), 600);
        MainWindow window;
        window.setUpdatesEnabled(seen);
        WindowDriver d(window);
        d.start();
        d.timer("Timer1")->stop();
        WindowDriver::setText(d.box("txtN1"), "4");
        WindowDriver::setText(d.box("txtLCName"), curve);
        d.runClick("cmdLoadLight");
        twoByTwo(d);
        if (readTables)
            d.setOnGridPoint([&](int, int, const std::string&, const std::string& cell, const std::string&) {
                run.cells.push_back(std::stod(cell.substr(1)));
                run.tables.push_back(rootMeanSquare(d.textArea("Text1")->toPlainText().toStdString()));
            });
        d.check("chkDC")->click();
        d.setOnGridPoint(nullptr);
        run.end = windowEnd(d);
        run.lines = gridLines();
        std::filesystem::remove(gridPath());  // the next search writes a file of the same name
        return run;
    };
    const Search seen = search(true, false), unseen = search(false, false);
    ASSERT_EQ(seen.lines.size(), 7u);
    EXPECT_EQ(unseen.lines, seen.lines);
    ExpectSameEnd(unseen.end, seen.end);

    const Search read = search(false, true);
    ASSERT_EQ(read.cells.size(), 4u);
    for (std::size_t k = 0; k < read.cells.size(); ++k) EXPECT_NEAR(read.tables[k], read.cells[k], 1e-12) << k;
    ExpectSameEnd(read.end, seen.end);
}

TEST_F(GridSearchTest, TheSameParameterTwiceWritesTheSameBox) {
    loadEclipse();
    setAxis(w->combo("cmbParameter"), "Inclination", w->box("txtInitial"), "80", w->box("txtFinal"), "85",
            w->box("txtSteps"), "1");
    setAxis(w->combo("cmbParameter2"), "Inclination", w->box("txtInitial2"), "60", w->box("txtFinal2"), "70",
            w->box("txtSteps2"), "1");
    clickActivate();
    const std::vector<std::string> lines = gridLines();
    ASSERT_EQ(lines.size(), 7u);
    // Parameter 2's value replaced parameter 1's before the comparison.
    EXPECT_EQ(lines[2].substr(0, lines[2].find(',', lines[2].find(',') + 1)),
              textOf(w->box("Qratio")) + ",60");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 24), ",Inclination,Inclination");
    EXPECT_EQ(lines[5].substr(0, 5), " 80 ,");
    EXPECT_EQ(lines[6].substr(0, 5), " 85 ,");
    ASSERT_EQ(snapshots.size(), 6u);  // the last seen by the refresh that puts the panel back
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(snapshots[k].Iota, (k % 2 ? 60 : 70) * 3.14159265358979 / 180, 1e-15) << k;
    EXPECT_EQ(textOf(w->box("txtIota")), "80");  // back as before the search
}

TEST_F(GridSearchTest, APointWithoutAResultIsAnEmptyFieldAndTheSearchGoesOn) {
    loadCurve("0,12\n0.25,12\n0.5,12\n");  // no range: no comparison has a result
    const std::string q = textOf(w->box("Qratio"));
    setAxis(w->combo("cmbParameter"), "Inclination", w->box("txtInitial"), "80", w->box("txtFinal"), "85",
            w->box("txtSteps"), "1");
    // A list text that names no parameter sets no box.
    setAxis(w->combo("cmbParameter2"), "Spin", w->box("txtInitial2"), "1", w->box("txtFinal2"), "2",
            w->box("txtSteps2"), "1");
    w->state().RelError = 0.25;  // an earlier result must not be repeated
    clickActivate();
    // No point had a result: no "Done!", but why.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "No grid point could be compared: the observed light curve has no range (all its "
                                "values are equal), so it has no shape to compare.\nThe error grid file " +
                                    gridPath() + " holds the empty table.");
    const std::vector<std::string> lines = gridLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 17), ",Inclination,Spin");
    EXPECT_EQ(lines[4], ",1,2,Completed At");
    EXPECT_EQ(lines[5], " 80 ,,,9:37:03");
    EXPECT_EQ(lines[6], " 85 ,,,10:07:03");
    EXPECT_EQ(textOf(w->box("Qratio")), q);
    // Nothing to apply, no map.
    EXPECT_EQ(w->label("lblGridBest")->text().toStdString(),
              "No grid point could be compared, so there is no best cell.");
    EXPECT_FALSE(w->button("cmdApplyBest")->isEnabled());
    EXPECT_FALSE(w->frame("frameErrorMap")->isVisible());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(gridPath().substr(0, gridPath().size() - 4) + ".png")));
}

TEST_F(GridSearchTest, ClearingTheBoxEndsTheSearchAfterThePoint) {
    loadEclipse();
    twoByTwo();
    const std::string firstReport = progress(0, 0, "0.0", "10.0", nullptr);
    onSnapshot = [&](const Snapshot& at) {
        if (at.progress == firstReport)  // the user clears the box after the first point
            QTest::mouseClick(w->check("chkDC"), Qt::LeftButton, {}, QPoint(8, w->check("chkDC")->height() / 2));
    };
    messages.clear();
    clickActivate();
    EXPECT_TRUE(messages.empty());  // no "Done!"
    EXPECT_FALSE(w->check("chkDC")->isChecked());
    EXPECT_EQ(snapshots.back().progress, firstReport);
    EXPECT_EQ(w->textArea("Text2")->toPlainText().toStdString(), firstReport);
    const std::vector<std::string> lines = gridLines();  // every line ended
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], ",0.3,0.4,Completed At");
    const QStringList f = QString::fromStdString(lines[5]).split(',');
    ASSERT_EQ(f.size(), 2) << lines[5];
    EXPECT_EQ(f[0].toStdString(), " 80 ");
    EXPECT_NEAR(std::stod(f[1].toStdString()), rootMeanSquare(snapshots.back().table), 1e-12);
    // The panel is back as before the search, and the best of the points
    // finished (the only one) is named.
    EXPECT_EQ(textOf(w->box("txtIota")), "80");
    EXPECT_EQ(textOf(w->box("Qratio")), "0.47");
    EXPECT_EQ(w->label("lblGridBest")->text().toStdString(),
              "Best cell: Inclination = 80, Mass Ratio = 0.3, relative error " +
                  formatPattern(f[1].toDouble(), "0.######") + " (of the points finished)");
    EXPECT_TRUE(w->button("cmdApplyBest")->isEnabled());
}

TEST_F(GridSearchTest, AFileThatFailsDuringTheSearchStopsIt) {
    const std::string observed = dir.path().toStdString() + "/observed.csv";
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::size_t messageCount;  // the loader's own message comes first
        std::string message;
    } cases[] = {
        {"observed", [&] { std::ofstream(observed, std::ios::binary) << "0,12\n0.5,dim\n"; }, 2,
         "The search has stopped at row 0, column 1: the observed light curve could not be read "
         "again.\nThe error grid file " +
             gridPath() + " keeps the rows finished so far."},
        // A sound curve, but not the one the search began with.
        {"changed", [&] { std::ofstream(observed, std::ios::binary) << "0,12\n0.5,13\n0.7,12.5\n"; }, 2,
         "The search has stopped at row 0, column 1: the observed light curve could not be read "
         "again.\nThe error grid file " +
             gridPath() + " keeps the rows finished so far."},
        {"grid",
         [&] {
             QFile::remove(QString::fromStdString(gridPath()));
             QDir(dir.path()).mkdir("RelativeErrors20240305090703.csv");
         },
         1,
         "The error grid file " + gridPath() +
             " cannot be written any more, so the search has stopped at row 0, column 1."},
    };
    for (const auto& c : cases) {
        QDir(QString::fromStdString(gridPath())).removeRecursively();
        QFile::remove(QString::fromStdString(gridPath()));
        SetClockForTesting(startTime(), 600);
        loadEclipse();
        twoByTwo();
        snapshots.clear();
        const std::string firstReport = progress(0, 0, "0.0", "10.0", nullptr);
        onSnapshot = [&](const Snapshot& at) {
            if (at.progress == firstReport) c.spoil();
        };
        messages.clear();
        clickActivate();
        ASSERT_EQ(messages.size(), c.messageCount) << c.what;
        EXPECT_EQ(messages.back().text, c.message) << c.what;
        if (std::string(c.what) == "changed") {
            EXPECT_EQ(messages[0].text, "The observed light curve was not loaded.\nThe file " + observed +
                                            " has changed since it was loaded (its size, time or content "
                                            "differ), so it was not read again. Load it again to compare with "
                                            "what it holds now.\nThe light curve loaded before is kept.");
        }
        EXPECT_FALSE(w->check("chkDC")->isChecked()) << c.what;
        EXPECT_EQ(w->state().ObsCount, 6) << c.what;  // the curve loaded before is kept
        if (c.messageCount == 2) {
            // The file keeps the first point, its row ended.
            const std::vector<std::string> lines = gridLines();
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[5].substr(0, 5), " 80 ,");
            EXPECT_EQ(lines[5].find(',', 5), std::string::npos) << lines[5];
        }
        EXPECT_EQ(textOf(w->box("txtIota")), "80") << c.what;  // back as before the search
    }
}

TEST_F(GridSearchTest, ASearchThatCannotGiveATrueTableDoesNotStart) {
    const std::string iota = textOf(w->box("txtIota")), q = textOf(w->box("Qratio"));
    twoByTwo();
    auto expectRefused = [&](const std::string& message, const std::string& why) {
        ASSERT_EQ(messages.size(), 1u) << why;
        EXPECT_EQ(messages[0].text, message) << why;
        EXPECT_FALSE(w->check("chkDC")->isChecked()) << why;
        EXPECT_FALSE(w->state().chkDC) << why;
        EXPECT_TRUE(w->state().AnimCheck) << why;
        EXPECT_EQ(textOf(w->box("txtIota")), iota) << why;
        EXPECT_EQ(textOf(w->box("Qratio")), q) << why;
        EXPECT_TRUE(w->textArea("Text2")->toPlainText().isEmpty()) << why;
        messages.clear();
    };

    // No observed curve: the table would repeat one stale value.
    clickActivate();
    expectRefused(
        "The search compares the model with an observed light curve, and none is loaded.\n"
        "Load one first with File, Load Light Curve...",
        "no curve");
    EXPECT_TRUE(gridFiles().isEmpty());

    loadEclipse();
    messages.clear();
    for (const char* steps : {"abc", "0", "2.5", "-3", ""}) {
        for (int box = 1; box <= 2; ++box) {
            (box == 1 ? w->box("txtSteps") : w->box("txtSteps2"))->setText(steps);
            clickActivate();
            expectRefused("The Steps box of Parameter #" + std::to_string(box) +
                              " must hold a whole number of steps from 1 to 32767.",
                          std::string("steps ") + steps);
            (box == 1 ? w->box("txtSteps") : w->box("txtSteps2"))->setText("1");
        }
    }
    EXPECT_TRUE(gridFiles().isEmpty());

    // A file that cannot be written (a folder stands in its place): the
    // animation comes back as it was, the folder is left alone.
    ASSERT_TRUE(QDir(dir.path()).mkdir("RelativeErrors20240305090703.csv"));
    for (bool ticking : {false, true}) {
        ticking ? w->timer("Timer1")->start() : w->timer("Timer1")->stop();
        clickActivate();
        expectRefused("The error grid file " + gridPath() +
                          " cannot be written, so the search did not start.",
                      "unwritable");
        EXPECT_EQ(w->timer("Timer1")->isActive(), ticking);
        SetClockForTesting(startTime(), 600);
    }
    EXPECT_EQ(gridFiles(), QStringList{"RelativeErrors20240305090703.csv"});
    EXPECT_TRUE(QFileInfo(QString::fromStdString(gridPath())).isDir());
}

// " Around the System" (on at start-up): the range boxes lie about the
// panel's value of each parameter, and follow a system put in from the atlas.
TEST_F(GridSearchTest, RangesLieAroundTheLoadedSystem) {
    // VW Cep, atlas entry 4: mass ratio 3.311, inclination 62.86, T2 5050 K.
    QListWidgetItem* vwCep = w->list("StarNameList")->item(3);
    ASSERT_EQ(vwCep->text().toStdString().rfind("VW Cep", 0), 0u);
    w->list("StarNameList")->scrollToItem(vwCep);
    QTest::mouseClick(w->list("StarNameList")->viewport(), Qt::LeftButton, {},
                      w->list("StarNameList")->visualItemRect(vwCep).center());
    ASSERT_EQ(textOf(w->box("Qratio")), "3.311");
    auto range = [&](int list) {
        return list == 1
                   ? textOf(w->box("txtInitial")) + " " + textOf(w->box("txtFinal")) + " " + textOf(w->box("txtSteps"))
                   : textOf(w->box("txtInitial2")) + " " + textOf(w->box("txtFinal2")) + " " +
                         textOf(w->box("txtSteps2"));
    };
    EXPECT_EQ(range(1), "60.36 65.36 10");     // 62.86 -+ 2.5 degrees
    EXPECT_EQ(range(2), "2.6488 3.9732 10");   // 3.311 -+ 20 %
    // Choosing a parameter takes the panel's value as it is now.
    typeInto(w->box("Qratio"), "3.3");
    w->combo("cmbParameter")->setFocus();
    w->combo("cmbParameter")->setCurrentIndex(0);
    QTest::keyClick(w->combo("cmbParameter"), Qt::Key_Down);  // "Mass Ratio"
    EXPECT_EQ(range(1), "2.64 3.96 10");
    w->combo("cmbParameter2")->setFocus();
    w->combo("cmbParameter2")->setCurrentIndex(3);
    QTest::keyClick(w->combo("cmbParameter2"), Qt::Key_Down);  // "Temperature #2"
    EXPECT_EQ(range(2), "4797.5 5302.5 10");  // 5050 -+ 5 %
    // Cleared, the presets; ticked again, around the system.
    QTest::mouseClick(w->check("chkAround"), Qt::LeftButton, {}, QPoint(8, w->check("chkAround")->height() / 2));
    EXPECT_EQ(range(1), "0.200 0.300 10");
    EXPECT_EQ(range(2), "4500 5000 10");
    QTest::mouseClick(w->check("chkAround"), Qt::LeftButton, {}, QPoint(8, w->check("chkAround")->height() / 2));
    EXPECT_EQ(range(1), "2.64 3.96 10");
    // A star file loaded: the ranges follow it (mass ratio 0.5 -+ 20 %, T2 6000 K -+ 5 %).
    const std::string star = dir.path().toStdString() + "/star.txt";
    std::ofstream(star, std::ios::binary) << "q, i, r1, r2, T1, T2, w1, w2\r\n0.5,70,0.3,0.25,6500,6000,0.6,0.4\r\n";
    w->action("mnuLoad")->trigger();
    w->box("txtBMPName")->setText(QString::fromStdString(star));
    QTest::mouseClick(w->button("cmbSaveBMP"), Qt::LeftButton);
    EXPECT_EQ(range(1), "0.4 0.6 10");
    EXPECT_EQ(range(2), "5700 6300 10");
}

// An observed curve made by the model itself at inclination 85 and mass
// ratio 0.4: of the four cells, that one has the relative error 0. The search
// names it, can apply it, puts the panel back as it was and shows its map.
TEST_F(GridSearchTest, TheBestCellIsNamedAndAppliedThePanelRestoredAndTheMapShown) {
    loadModelCurve();
    typeInto(w->box("txtIota"), "83");
    typeInto(w->box("Qratio"), "0.35");
    auto panel = [&] {
        std::vector<std::string> all;
        // Every refresh restarts the orbit at phase 0, and the orbit stays
        // paused after a search, as it always did.
        for (const QLineEdit* box : w->window().findChildren<QLineEdit*>())
            if (box != w->box("txtEta")) all.push_back(box->objectName().toStdString() + "=" + textOf(box));
        for (const QAbstractButton* box : w->window().findChildren<QAbstractButton*>())
            if (box->isCheckable() && box != w->check("chkDC") && box != w->check("AnimCheck"))
                all.push_back(box->objectName().toStdString() + (box->isChecked() ? " on" : " off"));
        return all;
    };
    const std::vector<std::string> before = panel();
    twoByTwo();
    const std::vector<std::string> ranges = panel();
    messages.clear();
    clickActivate();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Done!");

    // Back where it was, and refreshed: the state is that of the boxes.
    EXPECT_EQ(panel(), ranges);
    EXPECT_NE(ranges, before);  // only the range boxes differ from before twoByTwo
    EXPECT_NEAR(w->state().Iota, 83 * 3.14159265358979 / 180, 1e-15);
    EXPECT_EQ(w->state().Q, 0.35);

    const std::string label = w->label("lblGridBest")->text().toStdString();
    const std::string named = "Best cell: Inclination = 85, Mass Ratio = 0.4, relative error ";
    ASSERT_EQ(label.substr(0, named.size()), named);
    EXPECT_LT(std::stod(label.substr(named.size())), 1e-9);
    const std::vector<std::string> lines = gridLines();
    ASSERT_EQ(lines.size(), 7u);
    // The other three cells are far from it.
    const QStringList row80 = QString::fromStdString(lines[5]).split(',');
    const QStringList row85 = QString::fromStdString(lines[6]).split(',');
    for (const QString& other : {row80[1], row80[2], row85[1]}) EXPECT_GT(other.toDouble(), 1e-4);

    ASSERT_TRUE(w->button("cmdApplyBest")->isEnabled());
    QTest::mouseClick(w->button("cmdApplyBest"), Qt::LeftButton);
    EXPECT_EQ(textOf(w->box("txtIota")), "85");
    EXPECT_EQ(textOf(w->box("Qratio")), "0.4");
    EXPECT_NEAR(w->state().Iota, 85 * 3.14159265358979 / 180, 1e-15);
    EXPECT_EQ(w->state().Q, 0.4);

    // The map: in its own window and beside the grid file as PNG, the same
    // picture; the ring of the minimum on the cell of row 85, column 0.4 (the
    // upper right of the four, at 420, 142.5 in the 640 x 520 picture).
    ASSERT_TRUE(w->frame("frameErrorMap")->isVisible());
    const QImage shown = w->label("lblErrorMap")->pixmap().toImage();
    const std::string png = gridPath().substr(0, gridPath().size() - 4) + ".png";
    const QImage written(QString::fromStdString(png));
    ASSERT_FALSE(written.isNull()) << png;
    EXPECT_EQ(w->frame("frameErrorMap")->windowTitle().toStdString(), "Orvande Pro - Error Map - " + png);
    EXPECT_EQ(written.size(), QSize(640, 520));
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    const QColor ring = written.pixelColor(428, 142), cell = written.pixelColor(420, 142);
    EXPECT_GT(ring.lightness(), 200);
    EXPECT_EQ(cell, QColor(68, 1, 84));  // the smallest value's colour
    w->frame("frameErrorMap")->close();
    QTest::mouseClick(w->button("cmdShowMap"), Qt::LeftButton);
    EXPECT_TRUE(w->frame("frameErrorMap")->isVisible());
}

// The RMS chosen in the group: the file says so in its legend line, the best
// cell is the model's own system with its RMS near 0 (the curve is the
// model's measured light in magnitudes).
TEST_F(GridSearchTest, TheRmsMeasureChosenInTheGroupFindsTheModelsOwnCell) {
    loadModelCurve();
    twoByTwo();
    w->combo("cmbGridMeasure")->setFocus();
    QTest::keyClick(w->combo("cmbGridMeasure"), Qt::Key_Down);
    ASSERT_EQ(w->combo("cmbGridMeasure")->currentIndex(), 1);
    // While the search runs the measure cannot change: every cell holds the same one.
    int enabledDuring = 0;
    w->setOnGridPoint([&](int, int, const std::string&, const std::string&, const std::string&) {
        enabledDuring += w->combo("cmbGridMeasure")->isEnabled();
    });
    clickActivate();
    EXPECT_EQ(enabledDuring, 0);
    EXPECT_TRUE(w->combo("cmbGridMeasure")->isEnabled());
    const std::vector<std::string> lines = gridLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Measure: RMS of the residuals in magnitudes, zero point free");
    const std::string label = w->label("lblGridBest")->text().toStdString();
    const std::string named = "Best cell: Inclination = 85, Mass Ratio = 0.4, RMS ";
    ASSERT_EQ(label.substr(0, named.size()), named);
    ASSERT_EQ(label.substr(label.size() - 4), " mag");
    EXPECT_LT(std::stod(label.substr(named.size())), 1e-3);
    // The relative error again: the file as always.
    QTest::keyClick(w->combo("cmbGridMeasure"), Qt::Key_Up);
    EXPECT_EQ(w->gridMeasure(), FitMeasure::RelativeError);
}

// A map that cannot be written is said before "Done!"; the search's file and
// the rest stand.
TEST_F(GridSearchTest, AMapThatCannotBeWrittenIsSaid) {
    loadEclipse();
    twoByTwo();
    ASSERT_TRUE(QDir(dir.path()).mkdir("RelativeErrors20240305090703.png"));
    messages.clear();
    clickActivate();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text.rfind("The error map was not written: ", 0), 0u) << messages[0].text;
    EXPECT_NE(messages[0].text.find("RelativeErrors20240305090703.png"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[1].text, "Done!");
    EXPECT_EQ(gridLines().size(), 7u);
    EXPECT_TRUE(w->button("cmdApplyBest")->isEnabled());
}

}  // namespace
}  // namespace orv
