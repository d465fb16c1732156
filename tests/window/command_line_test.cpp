// The headless commands, run as the program itself, against what the window's
// own procedures give in this process for the same settings.
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "atlas/atlas_data.h"
#include "core/constants.h"
#include "photometry/grid_split.h"
#include "photometry/light_curve_file.h"
#include "platform/shared_counter.h"
#include "tests/test_files.h"
#include "run_program.h"
#include "window_fixture.h"

namespace orv {
namespace {

using CliResult = ProgramRun;

class CommandLineTest : public WindowTest {
protected:
    // Runs the program in the scratch folder, so that relative names land there.
    CliResult run(const QStringList& args) { return runProgram(dir.path(), args); }
    QString path(const char* name) const { return dir.filePath(name); }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A grid search over 4 x 2 points with "Auto", on the observed curve
    // written here.
    QStringList autoGridSearch() {
        writeObservedCurve();
        return {"grid", "--check", "auto=on", "--observed", "observed.csv",
                "--p1", "r1", "0.46", "0.30", "3", "--p2", "q", "0.5", "0.7", "1"};
    }

    // A small observed curve in magnitudes (growing in the eclipses), with a
    // primary and a secondary minimum of light.
    QString writeObservedCurve() {
        const QString file = path("observed.csv");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 0; k < 16; ++k) {
            const double phase = k / 16.0;
            const double value = 0.35 * std::exp(-std::pow(phase / 0.06, 2)) +
                                 0.35 * std::exp(-std::pow((phase - 1) / 0.06, 2)) +
                                 0.2 * std::exp(-std::pow((phase - 0.5) / 0.06, 2));
            f.write(QByteArray::number(phase, 'g', 6) + "," + QByteArray::number(value, 'g', 6) + "\n");
        }
        return file;
    }

    void chooseAtlasEntry(int index) {
        w->list("StarNameList")->setCurrentRow(index - 1);
        w->runClick("StarNameList");
    }

    std::vector<MsgAnswer> none;
};

TEST_F(CommandLineTest, ReportShowsTheWindowsCaptionsAndLists) {
    const CliResult r = run({"report", "--atlas", "3", "--set", "incl=80", "--check", "tidal=on",
                             "--check", "auto=on", "--equator"});
    ASSERT_EQ(r.status, 0) << r.err;

    chooseAtlasEntry(3);
    typeInto(w->box("txtIota"), "80");
    w->check("chkSpherical")->click();
    w->check("chkAuto")->click();
    std::string expected = "Window caption: " + w->window().windowTitle().toStdString() + "\n" +
                           "Star 1 frame: " + w->group("FrameStar1")->title().toStdString() + "\n" +
                           "Star 2 frame: " + w->group("FrameStar2")->title().toStdString() + "\n" +
                           "Contact Neck: " + (w->state().chkNeck ? "set" : "clear") + "\n" + "Roche Lobe:\n";
    for (const std::string& item : WindowDriver::items(w->list("RocheList"))) expected += item + "\n";
    expected += "Current Parameters:\n";
    for (const std::string& item : WindowDriver::items(w->list("StarSizeList"))) expected += item + "\n";
    w->runClick("mnuEquator");
    expected += "Equator:\n" + w->textArea("Text1")->toPlainText().toStdString();
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    // The atlas entry and the typed inclination took effect.
    EXPECT_EQ(textOf(w->box("txtIota")), "80");
    EXPECT_NE(r.out.find("Star 1 frame:  Star 1 - Contact "), std::string::npos);
}

TEST_F(CommandLineTest, RenderWritesTheWindowsBitmapAtThePhase) {
    const QStringList settings{"--size", "900x650", "--atlas", "3", "--set", "q=0.6", "--mode", "grid"};
    CliResult r = run(QStringList{"render"} + settings + QStringList{"--phase", "45", "-o", "view.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(QStringList{"render"} + settings + QStringList{"--phase", "45", "-o", "view.png"});
    ASSERT_EQ(r.status, 0) << r.err;

    const int designWidth = w->state().StarView.ScaleWidth();
    w->window().resize(900, 650);
    WindowDriver::letEventsRun();  // events run: the resize lays the views out again
    EXPECT_LT(w->state().StarView.ScaleWidth(), designWidth);
    chooseAtlasEntry(3);
    typeInto(w->box("Qratio"), "0.6");
    w->option("chkGrid")->click();
    w->state().Eta = 45 * Pi / 180;
    w->renderFrame();
    // File, Save Bitmap through the file panel.
    w->runClick("mnuSaveBitmap");
    w->box("txtBMPName")->setText(path("window.bmp"));
    w->runClick("cmbSaveBMP");
    const QByteArray window = bytes(path("window.bmp"));
    ASSERT_GT(window.size(), 1000);
    EXPECT_EQ(bytes(path("view.bmp")), window);
    const QImage png(path("view.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), w->state().StarView.image());
}

// A phase typed key by key with "Animate" clear holds, and its frame is the
// one the command line renders at that phase.
TEST_F(CommandLineTest, TypedPhaseIsDrawnAsTheRenderAtThatPhase) {
    const CliResult r = run({"render", "--phase", "45", "-o", "held.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    w->check("AnimCheck")->setChecked(false);
    w->box("txtEta")->setFocus();
    w->box("txtEta")->selectAll();
    QTest::keyClick(w->box("txtEta"), Qt::Key_Backspace);
    QTest::keyClicks(w->box("txtEta"), "45");
    EXPECT_EQ(w->state().Eta, 45 * Pi / 180);
    const QImage png(path("held.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), w->state().StarView.image());
}

TEST_F(CommandLineTest, LightCurveIsTheFileTheOrbitWrites) {
    const CliResult r =
        run({"lightcurve", "--filter", "RGB", "--set", "step=10", "--check", "magnitudes=off", "-o", "lc.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The light curves have been saved to"), std::string::npos);

    w->setManualTicks(true);
    w->combo("cmbFilter")->setCurrentIndex(w->combo("cmbFilter")->findText("RGB"));
    w->runClick("cmbFilter");
    typeInto(w->box("txtAnimSpeed"), "10");
    w->check("chkMag")->click();
    w->runClick("mnuSaveLC");
    for (int tick = 0; w->state().chkSave && tick < 1000; ++tick) w->tick();
    ASSERT_FALSE(w->state().chkSave);
    const QByteArray window = bytes(QString::fromStdString(LightCurvePath(w->state())));
    ASSERT_TRUE(window.startsWith("Phase, Red, Green, Blue, Luminance\r\n"));
    // A 10 degree step measures 36 phases, written twice.
    EXPECT_EQ(window.count("\r\n"), 1 + 2 * 36);
    EXPECT_EQ(bytes(path("lc.csv")), window);
}

TEST_F(CommandLineTest, CompareShowsTheRelativeErrorAndTable) {
    const QString observed = writeObservedCurve();
    const CliResult r = run({"compare", "--set", "incl=85", "--observed", "observed.csv", "--table"});
    ASSERT_EQ(r.status, 0) << r.err;

    typeInto(w->box("txtIota"), "85");
    w->check("chkError")->click();
    w->runClick("mnuLoadLightCurve");
    w->box("txtLCName")->setText(observed);
    w->runClick("cmdLoadLight");
    ASSERT_TRUE(w->relativeErrorComputed());
    const std::string label = w->label("lblError")->text().toStdString();
    EXPECT_EQ(label.rfind("Relative Error: ", 0), 0u);
    const std::string table = w->textArea("Text1")->toPlainText().toStdString();
    ASSERT_EQ(table.rfind("1,0,", 0), 0u) << table;
    EXPECT_EQ(r.out, label + "\n" + table);
}

// The error grid without its time stamps (the heading's start time and each
// row's completion time).
std::string withoutTimes(std::string text) {
    static const QRegularExpression times("\\d+/\\d+/\\d{4} \\d+:\\d\\d:\\d\\d|,\\d+:\\d\\d:\\d\\d\\r\\n");
    return QString::fromStdString(text).replace(times, "@").toStdString();
}

TEST_F(CommandLineTest, SplitGridSearchEqualsOneProcess) {
    // With "Auto", star 2 follows star 1 while the pair is in contact and keeps
    // its last radius once it is not: the detached last row depends on the
    // rows before it. Three shares cut the 4 x 2 points inside rows.
    const QStringList search = autoGridSearch();
    const CliResult one = run(search + QStringList{"-o", "one.csv", "--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const CliResult three = run(search + QStringList{"-o", "three.csv", "--jobs", "3"});
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(three.err.find("run again in one process"), std::string::npos) << three.err;
    const std::string serial = bytes(path("one.csv")).toStdString();
    ASSERT_NE(serial.find(" 0.3 ,"), std::string::npos) << serial;
    EXPECT_EQ(withoutTimes(bytes(path("three.csv")).toStdString()), withoutTimes(serial));

    // The same search in the window.
    w->check("chkAuto")->click();
    w->runClick("mnuLoadLightCurve");
    w->box("txtLCName")->setText(path("observed.csv"));
    w->runClick("cmdLoadLight");
    w->combo("cmbParameter")->setCurrentIndex(w->combo("cmbParameter")->findText("Pole Radius #1"));
    w->runClick("cmbParameter");
    w->box("txtInitial")->setText("0.46");
    w->box("txtFinal")->setText("0.30");
    w->box("txtSteps")->setText("3");
    w->combo("cmbParameter2")->setCurrentIndex(w->combo("cmbParameter2")->findText("Mass Ratio"));
    w->runClick("cmbParameter2");
    w->box("txtInitial2")->setText("0.5");
    w->box("txtFinal2")->setText("0.7");
    w->box("txtSteps2")->setText("1");
    w->check("chkDC")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "Done!");
    const QStringList files = QDir(dir.path()).entryList({"RelativeErrors*.csv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(withoutTimes(bytes(dir.filePath(files[0])).toStdString()), withoutTimes(serial));

    // The last row really depends on the rows before it: started there, it differs.
    const CliResult fresh = run({"grid", "--check", "auto=on", "--observed", "observed.csv", "--p1",
                                 "r1", "0.30", "0.20", "1", "--p2", "q", "0.5", "0.7", "1", "-o",
                                 "fresh.csv", "--jobs", "1"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    auto row = [](const std::string& text, const std::string& start) {
        const std::size_t at = text.find(start);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\r', at) - at);
    };
    EXPECT_NE(withoutTimes(row(bytes(path("fresh.csv")).toStdString(), " 0.3 ,") + "\r\n"),
              withoutTimes(row(serial, " 0.3 ,") + "\r\n"));
}

// A worker takes the chunks the counter hands it, each later than the one
// before, and refreshes only the points it skips: started where three chunks
// of the 4 x 2 "Auto" grid are already taken (by workers that never report),
// it computes the last three points as one process does, then finds no chunk
// left. One that finds none at once reports nothing.
TEST_F(CommandLineTest, AWorkerTakesTheChunksLeftInOrder) {
    const QStringList search = autoGridSearch();
    const CliResult one = run(search + QStringList{"-o", "one.csv", "--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const QStringList serial = QString::fromLatin1(bytes(path("one.csv"))).split("\r\n");
    ASSERT_GE(serial.size(), 9);  // heading, legend, parameters, blank, column header, 4 rows
    auto serialCell = [&](int i, int j) { return "," + serial[5 + i].section(',', j + 1, j + 1).toStdString(); };

    // Points 0..7 over two workers: chunks [0,1] [2,3] [4] [5] [6] [7].
    std::string error;
    const std::string claims = path(GridClaimsFile).toStdString();
    ASSERT_TRUE(SharedCounter::Create(claims, error)) << error;
    SharedCounter counter;
    ASSERT_TRUE(counter.open(claims, error)) << error;
    for (int k = 0; k < 3; ++k) counter.take();
    const QStringList worker = search + QStringList{"--worker", "0", "7", "--worker-out", path("w.json"),
                                                    "--worker-chunks", "2"};
    const CliResult r = run(worker);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "point\npoint\npoint\ndone\n");
    EXPECT_EQ(counter.take(), 7);  // chunks 3, 4, 5 taken, and 6 found past the end
    std::vector<GridWorkerReport> chunks;
    ASSERT_TRUE(ReadGridWorkerChunks(path("w.json").toStdString(), chunks, error)) << error;
    const struct {
        int i, j;
    } expected[] = {{2, 1}, {3, 0}, {3, 1}};
    ASSERT_EQ(chunks.size(), 3u);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        ASSERT_EQ(chunks[c].points.size(), 1u) << c;
        EXPECT_EQ(chunks[c].points[0].i, expected[c].i) << c;
        EXPECT_EQ(chunks[c].points[0].j, expected[c].j) << c;
        EXPECT_EQ(chunks[c].points[0].cell, serialCell(expected[c].i, expected[c].j)) << c;
        EXPECT_FALSE(chunks[c].endBoxes.empty()) << c;
        if (c > 0) {
            EXPECT_EQ(chunks[c].startBoxes, chunks[c - 1].endBoxes) << c;  // one after the other
        }
    }

    QFile::remove(path("w.json"));
    const CliResult late = run(worker);  // the counter stands past the last chunk
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(late.out, "done\n");
    EXPECT_FALSE(QFile::exists(path("w.json")));
}

// A parameter without a range is searched about the system's value: VW Cep
// (atlas entry 4) has the mass ratio 3.311 and the inclination 62.86.
TEST_F(CommandLineTest, GridWithoutRangesSearchesAroundTheSystem) {
    writeObservedCurve();
    const CliResult r = run({"grid", "--atlas", "4", "--set", "lat=4", "--observed", "observed.csv", "--p1", "q",
                             "--p2", "incl", "around", "1", "-o", "around.csv", "--jobs", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--p1 Mass Ratio from 2.6488 to 3.9732 in 10 steps, around the system"), std::string::npos)
        << r.err;
    const QStringList lines = QString::fromLatin1(bytes(path("around.csv"))).split("\r\n");
    ASSERT_GE(lines.size(), 16);
    // 62.86 -+ 2.5 degrees in one step; 3.311 -+ 20 % in ten, 3.311 itself in the middle.
    EXPECT_EQ(lines[4], ",60.36,65.36,Completed At");
    const char* rows[] = {" 2.6488 ", " 2.78124 ", " 2.91368 ", " 3.04612 ", " 3.17856 ", " 3.311 ",
                          " 3.44344 ", " 3.57588 ", " 3.70832 ", " 3.84076 ", " 3.9732 "};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(lines[5 + i].section(',', 0, 0).toStdString(), rows[i]) << i;
}

TEST_F(CommandLineTest, AtlasListsTheCatalogue) {
    const CliResult r = run({"atlas"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 324);
    EXPECT_EQ(lines[0], "index,name,mass ratio,inclination,radius 1,radius 2,T1,T2");
    for (int n = 1; n <= 324; ++n) {
        const SimState& s = w->state();
        const std::string expected = std::to_string(n) + "," +
                                     w->list("StarNameList")->item(n - 1)->text().toStdString() + "," +
                                     AtlasValueText(s.AtlasQ[n]) + "," + AtlasValueText(s.AtlasIncl[n]) + "," +
                                     AtlasValueText(s.AtlasR1[n]) + "," + AtlasValueText(s.AtlasR2[n]) + "," +
                                     AtlasValueText(s.AtlasT1[n]) + "," + AtlasValueText(s.AtlasT2[n]);
        EXPECT_EQ(lines[n].toStdString(), expected);
    }
}

TEST_F(CommandLineTest, BadInputGivesOneMessageAndAFailingStatus) {
    writeObservedCurve();
    QFile notCurve(path("words.csv"));
    ASSERT_TRUE(notCurve.open(QIODevice::WriteOnly));
    notCurve.write("phase,flux\n");
    notCurve.close();
    QFile flat(path("flat.csv"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write("0,1\n0.5,1\n");
    flat.close();
    struct Case {
        QStringList args;
        int status;
        std::string fragment;
    };
    const std::vector<Case> cases{
        {{"draw"}, 2, "orvande: unknown command 'draw'"},
        {{"report", "--bogus"}, 2, "orvande: unknown option '--bogus'"},
        {{"report", "--set", "zz=1"}, 2, "orvande: --set: 'zz' is not a parameter box"},
        {{"report", "--atlas", "No Such Star"}, 2, "orvande: 'No Such Star' is neither an atlas name"},
        {{"report", "--atlas", "325"}, 2, "is neither an atlas name nor an index from 1 to 324"},
        {{"report", "--size", "wide"}, 2, "orvande: --size wants WIDTHxHEIGHT"},
        {{"report", "--star", "missing.txt"}, 1, "orvande: the star-parameter file missing.txt was not loaded"},
        {{"compare", "--observed", "missing.csv"}, 1, "orvande: the observed light curve missing.csv was not loaded"},
        {{"compare", "--observed", "words.csv"}, 1, "was not loaded"},
        {{"compare", "--observed", "flat.csv"}, 1, "has no range, so there is no relative error"},
        {{"render", "--phase", "0", "-o", "no/such/folder/v.png"}, 1, "orvande: cannot write no/such/folder/v.png"},
        {{"lightcurve", "--set", "step=0", "-o", "lc.csv"}, 1, "the orbit does not move"},
        {{"grid", "--observed", "missing.csv", "--p1", "q", "0.2", "0.3", "1", "--p2", "incl", "80", "85",
          "1", "-o", "g.csv"},
         1, "was not loaded"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        const std::string args = c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, c.status) << args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << args << "\n" << r.err;
        // The last line is the one-line reason.
        EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1).rfind("orvande: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    // The window's own notice about the missing star file went to standard error too.
    const CliResult star = run({"report", "--star", "missing.txt"});
    EXPECT_NE(star.err.find("(Error 53) occured in procedure FileSave"), std::string::npos) << star.err;

    const CliResult help = run({"grid", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: orvande grid"), std::string::npos);
}

}  // namespace
}  // namespace orv
