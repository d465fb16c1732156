// The observed-curve file, the mirroring of its magnitudes and the comparison
// of the normalised curves.
#include "photometry/observed_curve.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/sim_state.h"

namespace orv {
namespace {

TEST(ObservedCurveFile, FieldsMayBeQuotedAndStartWithBlanks) {
    const std::string text =
        "0.1,12.5\n"
        "  \"0.25\" , \"12.75\"\r\n"
        "\"-0.5\",  13\n"
        "\n"
        "   \t\n"
        "0.75,\"1.2e1\"";  // no line end after the last line
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ParseObservedCurve(text, "f.csv", points, error)) << error;
    ASSERT_EQ(points.size(), 4u);
    const double expected[4][2] = {{0.1, 12.5}, {0.25, 12.75}, {-0.5, 13}, {0.75, 12}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(points[k].Phase, expected[k][0]) << "point " << k;
        EXPECT_EQ(points[k].Value, expected[k][1]) << "point " << k;
    }
    // A quoted field keeps a comma; a spreadsheet's byte-order mark is not part of the phase.
    ASSERT_FALSE(ParseObservedCurve("\"0,1\",12\n", "f.csv", points, error));
    EXPECT_EQ(error, "Line 1 of f.csv: the phase \"0,1\" is not a number.");
    ASSERT_TRUE(
        ParseObservedCurve("\xEF\xBB\xBF"
                           "0.5,11\n",
                           "f.csv", points, error))
        << error;
    EXPECT_EQ(points[0].Phase, 0.5);
}

TEST(ObservedCurveFile, AFaultNamesTheFileAndTheLineAndYieldsNoPoints) {
    std::string tooMany;
    for (int k = 0; k <= MaxObservedPoints; ++k) tooMany += "0.5,12\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"0.1,12\nabc,13\n", "Line 2 of f.csv: the phase \"abc\" is not a number."},
        {"0.1,12\n\n0.2,\n", "Line 3 of f.csv: the value \"\" is not a number."},
        {"0.1,12abc\n", "Line 1 of f.csv: the value \"12abc\" is not a number."},
        {"0.1,12,5\n",
         "Line 1 of f.csv holds 3 fields; each line needs two, the phase and the value, "
         "separated by a comma."},
        {"0.1,12\n0.1\n",
         "Line 2 of f.csv holds 1 field; each line needs two, the phase and the value, "
         "separated by a comma."},
        {"\"0.1,12\n", "Line 1 of f.csv: a quote is not closed."},
        // Text after a closing quote belongs to the field (nothing is dropped).
        {"\"0.1\"x,12\n", "Line 1 of f.csv: the phase \"0.1x\" is not a number."},
        // A long field is quoted with at most 60 characters.
        {"0.1," + std::string(500, '9') + "x\n",
         "Line 1 of f.csv: the value \"" + std::string(60, '9') + "...\" is not a number."},
        {"0.1,12\n0.2," + std::string(MaxObservedLineBytes, '1') + "\n",
         "Line 2 of f.csv is longer than 1024 characters; each line holds a phase and a value."},
        // CR alone ends a line.
        {"0.1,12\r0.2\r", "Line 2 of f.csv holds 1 field; each line needs two, the phase and the value, "
                         "separated by a comma."},
        {"", "f.csv holds no points."},
        {"\r\n  \n", "f.csv holds no points."},
        {tooMany,
         "f.csv holds more than 5000 points (line 5001 is point 5001); at most 5000 can be "
         "loaded."},
    };
    for (const auto& c : cases) {
        std::vector<ObservedPoint> points{{1, 2}};
        std::string error;
        EXPECT_FALSE(ParseObservedCurve(c.text, "f.csv", points, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(points.empty()) << c.error;
    }
    // Exactly 5000 points are held.
    std::vector<ObservedPoint> points;
    std::string error;
    EXPECT_TRUE(ParseObservedCurve(tooMany.substr(7), "f.csv", points, error)) << error;
    EXPECT_EQ(points.size(), 5000u);
}

TEST(ObservedCurveFile, AMissingOrUnreadableFileHasAMessageOfItsOwn) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<ObservedPoint> points;
    std::string error;
    EXPECT_FALSE(ReadObservedCurveFile(folder + "/none.csv", points, error));
    EXPECT_EQ(error, "The file " + folder + "/none.csv does not exist.");
    EXPECT_FALSE(ReadObservedCurveFile(folder, points, error));
    EXPECT_EQ(error, "The file " + folder + " cannot be read.");
    std::ofstream(folder + "/two.csv", std::ios::binary) << "0.5,12\r\n0.75,13.25\r\n";
    ASSERT_TRUE(ReadObservedCurveFile(folder + "/two.csv", points, error)) << error;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].Phase, 0.75);
    EXPECT_EQ(points[1].Value, 13.25);
    // Line ends of CR alone are line ends.
    std::ofstream(folder + "/cr.csv", std::ios::binary) << "0.5,12\r0.75,13.25\r0.8,13";
    ASSERT_TRUE(ReadObservedCurveFile(folder + "/cr.csv", points, error)) << error;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].Value, 13);
}

// The memo gives its points only for the very bytes it holds: a text that
// differs in one digit (same size), or that fails, is parsed, and a text
// larger than the memo keeps is read without being kept. The memo's points
// are marked so that a read that took them shows it.
TEST(ObservedCurveFile, TheMemoGivesItsPointsForTheSameBytesOnly) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
        return folder + "/" + name;
    };
    ObservedCurveMemo memo;
    std::vector<ObservedPoint> points;
    std::string error;
    ASSERT_TRUE(ReadObservedCurveFile(write("a.csv", "0.5,12\n0.75,13.25\n"), points, error, nullptr, &memo));
    ASSERT_TRUE(memo.valid);
    EXPECT_EQ(memo.text, "0.5,12\n0.75,13.25\n");
    ASSERT_EQ(memo.points.size(), 2u);
    memo.points[1].Value = 99;  // the mark
    ObservedFileStamp stamp;
    ASSERT_TRUE(ReadObservedCurveFile(write("b.csv", "0.5,12\n0.75,13.25\n"), points, error, &stamp, &memo));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].Value, 99);  // the same bytes elsewhere: the memo's points
    EXPECT_EQ(stamp.size, 18);  // the stamp is that of the file read
    ASSERT_TRUE(ReadObservedCurveFile(write("c.csv", "0.5,12\n0.75,13.26\n"), points, error, nullptr, &memo));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].Value, 13.26);  // parsed
    EXPECT_EQ(memo.points[1].Value, 13.26);  // and kept
    EXPECT_FALSE(ReadObservedCurveFile(write("d.csv", "0.5,x\n"), points, error, nullptr, &memo));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(error, "Line 1 of " + folder + "/d.csv: the value \"x\" is not a number.");
    EXPECT_EQ(memo.text, "0.5,12\n0.75,13.26\n");  // a failed parse leaves the memo
    std::string wide = "0.5,12\n";
    while (wide.size() <= ObservedCurveMemo::MaxTextBytes) wide += "\n";
    ASSERT_TRUE(ReadObservedCurveFile(write("e.csv", wide), points, error, nullptr, &memo));
    EXPECT_EQ(points.size(), 1u);
    EXPECT_FALSE(memo.valid);
    EXPECT_TRUE(memo.text.empty());
}

// A file far beyond any observed curve is refused by its size before it is
// read: a sparse 1 GB file costs no memory and no time.
TEST(ObservedCurveFile, AHugeFileIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/huge.csv";
    std::filesystem::resize_file((std::ofstream(file) << "0.5,12\n", file), 1LL << 30);
    std::vector<ObservedPoint> points;
    std::string error;
    ObservedFileStamp stamp;
    EXPECT_FALSE(ReadObservedCurveFile(file, points, error, &stamp));
    EXPECT_EQ(error, "The file " + file +
                         " holds 1024 MB; an observed light curve (at most 5000 points) is at most 4 MB, so it "
                         "was not read.");
    EXPECT_EQ(stamp.size, -1);  // nothing was read
    // A device that never ends is cut off at the same bound.
    EXPECT_FALSE(ReadObservedCurveFile("/dev/zero", points, error));
    EXPECT_NE(error.find("is at most 4 MB"), std::string::npos) << error;
}

// An observed curve of three magnitudes 10, 11 and 12 (point 3 the faintest)
// and a model whose light falls 100, 80, 40 over the same phases.
std::unique_ptr<SimState> threePoints() {
    auto s = std::make_unique<SimState>();
    s->ObsCount = 3;
    const double phase[] = {0, 0.25, 0.5}, magnitude[] = {10, 11, 12}, light[] = {100, 80, 40};
    for (int j = 1; j <= 3; ++j) {
        s->ObsPhase[j] = phase[j - 1];
        s->ObsValue[j] = magnitude[j - 1];
        s->ObsModel[j] = light[j - 1];
    }
    s->ObsMax = 12, s->ObsMin = 10, s->ModelMax = 100, s->ModelMin = 40;
    return s;
}

TEST(ObservedCurveCompare, MirroringTurnsMagnitudesUpsideDownWithinTheirRange) {
    auto s = threePoints();
    MirrorObservedValues(*s);
    const double mirrored[] = {12, 11, 10};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(s->ObsValue[j], mirrored[j - 1]);
        EXPECT_EQ(s->ObsPlot[j], mirrored[j - 1]);
    }
    EXPECT_EQ(s->ObsMax, 12);
    EXPECT_EQ(s->ObsMin, 10);
}

TEST(ObservedCurveCompare, RootMeanSquareOfTheNormalisedCurves) {
    auto s = threePoints();
    MirrorObservedValues(*s);
    std::string table;
    ASSERT_TRUE(CompareObservedCurve(*s, table));
    // Normalised, 0 brightest and 1 faintest: observed (m - 10) / 2 = 0, 1/2, 1;
    // model (100 - L) / 60 = 0, 1/3, 1. Only point 2 differs, by 1/6:
    // RMS = sqrt((1/36) / 3) = 1 / sqrt(108).
    EXPECT_NEAR(s->RelError, 1 / std::sqrt(108.0), 1e-15);
    EXPECT_EQ(table, "1,0,0,0\n2,0.25,0.5,0.333333333333333\n3,0.5,1,1\n");
    EXPECT_EQ(RelativeErrorText(s->RelError), "Relative Error: 0.096225");

    // The same shape on another scale and offset compares as equal.
    for (int j = 1; j <= 3; ++j) s->ObsModel[j] = 7 + 0.5 * (12 - (j + 9));
    s->ModelMax = 8, s->ModelMin = 7;
    table.clear();
    ASSERT_TRUE(CompareObservedCurve(*s, table));
    EXPECT_EQ(s->RelError, 0);
    EXPECT_EQ(RelativeErrorText(s->RelError), "Relative Error: 0.");
}

TEST(ObservedCurveCompare, ACurveWithoutRangeHasNoResult) {
    for (bool observedFlat : {true, false}) {
        auto s = threePoints();
        MirrorObservedValues(*s);
        if (observedFlat)
            s->ObsMax = s->ObsMin = 11;
        else
            s->ModelMax = s->ModelMin = 80;
        s->RelError = 0.5;
        std::string table;
        EXPECT_FALSE(CompareObservedCurve(*s, table)) << observedFlat;
        EXPECT_EQ(s->RelError, 0);
        EXPECT_EQ(table, "");
    }
}

}  // namespace
}  // namespace orv
