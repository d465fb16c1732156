// The grid search without the window: grid values, the Steps rule, the lines
// of the error-grid file and of the progress box.
#include "photometry/grid_search.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "core/number_format.h"

namespace orv {
namespace {

// The index returned is the position in this list, and -1 means no preset. Case and trailing
// blanks count, so a nearly right text is no match.
TEST(GridSearchPresets, ListTextsMatchExactly) {
    const char* names[] = {"Inclination", "Mass Ratio", "Pole Radius #1", "Temperature #1",
                           "Temperature #2"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(GridPresetIndex(names[k]), k) << names[k];
    for (const char* other : {"", "inclination", "Inclination ", "Temperature #3"})
        EXPECT_EQ(GridPresetIndex(other), -1) << other;
}

TEST(GridSearchAxis, StepsMustBeAWholeNumberOfAtLeastOne) {
    const struct {
        const char* steps;
        int read;  // 0: refused
    } cases[] = {{"10", 10}, {" 3 ", 3}, {"1", 1},   {"1e1", 10}, {"32767", 32767}, {"0", 0},
                 {"-2", 0},  {"2.5", 0}, {"abc", 0}, {"", 0},     {"10abc", 0},     {"32768", 0}};
    for (const auto& c : cases) {
        GridAxis axis;
        // The -7 is a marker that no valid text gives: after a refusal it must still be there,
        // which shows that ReadGridAxis leaves Steps untouched when it returns false.
        axis.Steps = -7;
        EXPECT_EQ(ReadGridAxis("80", "85", c.steps, axis), c.read > 0) << c.steps;
        EXPECT_EQ(axis.Steps, c.read > 0 ? c.read : -7) << c.steps;
    }
}

TEST(GridSearchAxis, ValuesRunFromInitialToFinal) {
    GridAxis axis;
    // The ends and the step count are read by different rules. "80abc" passes as 80 here, while
    // "10abc" as a step count is refused in the test above.
    ASSERT_TRUE(ReadGridAxis("80abc", "85", "10", axis));  // the ends take the leading number
    EXPECT_EQ(axis.Value(0), 80);
    EXPECT_EQ(axis.Value(1), 80.5);
    EXPECT_EQ(axis.Value(10), 85);
    ASSERT_TRUE(ReadGridAxis("0.200", "0.300", "10", axis));
    // 0.3 - 0.2 is a little below 0.1 in binary; the general form hides it.
    EXPECT_EQ(formatGeneral(axis.Value(1)), "0.21");
    EXPECT_EQ(formatGeneral(axis.Value(3)), "0.23");
    EXPECT_EQ(formatGeneral(axis.Value(10)), "0.3");
    // A final value below the initial one is allowed and gives a negative step: 5000 - 500 * 1 / 4
    // = 4875.
    ASSERT_TRUE(ReadGridAxis("5000", "4500", "4", axis));  // downwards
    EXPECT_EQ(axis.Value(1), 4875);
}

TEST(GridSearchFile, NameHeadingAndRowFields) {
    std::tm t{};
    // tm counts months from 0 and years from 1900, so month 2 is March. The single-digit fields
    // show the difference between the two formats: the file name pads them to two digits, while
    // the heading pads only minutes and seconds.
    t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 3;
    EXPECT_EQ(GridFileName(t), "RelativeErrors20240305090703.csv");
    const std::string heading = GridHeadingLine(t);
    EXPECT_EQ(heading, "------------------------3/5/2024 9:07:03----------------------------");
    // The dashes are not symmetrical, 24 before the date and 28 after it. Counting them here makes
    // a slip in the long literal above easy to see.
    EXPECT_EQ(heading.find_first_not_of('-'), 24u);
    EXPECT_EQ(heading.size() - heading.find_last_not_of('-') - 1, 28u);
    t.tm_hour = 23;
    EXPECT_EQ(GridFileName(t), "RelativeErrors20240305230703.csv");

    // Blanks around a field are trimmed before the fields are joined with commas.
    EXPECT_EQ(GridParameterLine({"  0.3 ", "80", "0.42", "0.3", "5250", "5250", "0.5", "0.5", "10",
                                 "Inclination", "Mass Ratio"}),
              "0.3,80,0.42,0.3,5250,5250,0.5,0.5,10,Inclination,Mass Ratio");
    GridAxis x;
    ASSERT_TRUE(ReadGridAxis("0.2", "0.3", "2", x));
    EXPECT_EQ(GridColumnHeader(x), ",0.2,0.25,0.3,Completed At");
    // A number that is not negative gets a leading blank where the minus sign would stand, and
    // every number here is followed by one blank.
    EXPECT_EQ(GridRowStart(80), " 80 ");
    EXPECT_EQ(GridRowStart(0), " 0 ");
    EXPECT_EQ(GridRowStart(-0.5), "-0.5 ");
    EXPECT_EQ(GridCell(true, 0.25), ",0.25");
    EXPECT_EQ(GridCell(true, 0), ",0");
    // A point without a value still writes its comma, so the cells after it stay in their own
    // columns.
    EXPECT_EQ(GridCell(false, 0.25), ",");
}

TEST(GridSearchProgress, LinesAndTheEstimate) {
    // The elapsed time is passed in days, so the 2 in the last case reads as 2880 minutes.
    const double minute = 1.0 / 1440;  // in days
    const struct {
        int i, S1, j, S2;
        double elapsed;
        const char* text;
    } cases[] = {
        // The first point: F = 0 and no estimate.
        {0, 10, 0, 10, 0,
         "0 rows of 10 completed.\n0 cols of 10 completed.\n0.0 percent completed.\n0.0 minutes "
         "elapsed.\n"},
        // F = 1 / 110 after one minute: 109 more minutes, 1.82 hours.
        {0, 10, 1, 10, minute,
         "0 rows of 10 completed.\n1 cols of 10 completed.\n0.9 percent completed.\n1.0 minutes "
         "elapsed.\n"
         "1.8 hours remaining (estimated).\n"},
        // Each row counts S2 = 3 units of S2 (S1 + 1) = 9: F = 3/9 after 40 minutes, 80 to go.
        {1, 2, 0, 3, 40 * minute,
         "1 rows of 2 completed.\n0 cols of 3 completed.\n33.3 percent completed.\n40.0 minutes "
         "elapsed.\n"
         "1.3 hours remaining (estimated).\n"},
        // The last point: F = 1.
        {10, 10, 10, 10, 2,
         "10 rows of 10 completed.\n10 cols of 10 completed.\n100.0 percent completed.\n2880.0 "
         "minutes "
         "elapsed.\n0.0 hours remaining (estimated).\n"},
    };
    // The finished fraction is F = (i * S2 + j) / (S2 * (S1 + 1)), and the time remaining is
    // elapsed * (1 / F - 1). For the third case F = 3 / 9, so 40 minutes gives 80 more, printed as
    // 1.3 hours. At F = 0 that would divide by zero, hence the first case has no estimate line.
    for (const auto& c : cases)
        EXPECT_EQ(GridProgressText(c.i, c.S1, c.j, c.S2, c.elapsed), c.text) << c.i << "," << c.j;
}

TEST(GridSearchFile, AppendsAndReportsAFileThatCannotBeWritten) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/grid.csv";
    ASSERT_TRUE(AppendToFile(path, "a\r\n"));
    ASSERT_TRUE(AppendToFile(path, "b"));
    // Binary mode keeps the line end as the two characters written, on platforms that would
    // otherwise translate it. Reading straight after the calls also requires that AppendToFile has
    // already flushed its data.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "a\r\nb");
    EXPECT_FALSE(AppendToFile(dir.path().toStdString(), "x"));  // a folder
}

}  // namespace
}  // namespace orv
