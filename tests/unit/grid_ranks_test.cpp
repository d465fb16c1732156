// The messages of a search split over MPI ranks, read as rank 0 reads them,
// and the file a search keeps when it stops part-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photometry/grid_ranks.h"
#include "photometry/grid_split.h"

namespace orv {
namespace {

// A 3 x 2 grid (rows 0..2, columns 0..1) cut into shares 0..2 and 3..5; the
// second share's points as two local workers report them.
const GridAxis rows{80, 84, 2}, cols{0.5, 0.7, 1};

// Points are numbered row by row, number = row * 2 + column, so (1,1), (2,0) and (2,1) are points
// 3, 4 and 5. The first worker's end boxes equal the second's start boxes, which is the hand-over
// that ComposeFinishedGridPoints checks. The cell "," is a point without a value, and it still
// counts as finished.
GridShareResult secondShare() {
    GridWorkerReport a, b;
    a.startBoxes = "txtIota=82\n";
    a.endBoxes = b.startBoxes = "txtIota=82\nQratio=0.7\n";
    b.endBoxes = "txtIota=84\n";
    a.points = {{1, 1, ",0.5", "1:00:02"}};
    b.points = {{2, 0, ",0.25", ""}, {2, 1, ",", "1:00:04"}};
    return {1, {3, 5}, {}, {a, b}};
}

TEST(GridRanksTest, AShareResultReadsBackWhole) {
    const GridShareResult sent = secondShare();
    GridShareResult got;
    std::string error;
    ASSERT_TRUE(ReadGridShareResult(GridShareResultBytes(sent), 1, {3, 5}, cols, got, error)) << error;
    EXPECT_EQ(got.share, 1);
    EXPECT_TRUE(got.failure.empty());
    ASSERT_EQ(got.reports.size(), 2u);
    EXPECT_EQ(got.reports[0].endBoxes, got.reports[1].startBoxes);
    ASSERT_EQ(got.reports[1].points.size(), 2u);
    EXPECT_EQ(got.reports[1].points[1].cell, ",");
    EXPECT_EQ(got.reports[1].points[1].completedAt, "1:00:04");

    // A share that failed part-way sends its reason and the points it finished.
    GridShareResult failed = secondShare();
    // With a failure text a missing point is accepted. The same missing point without one is
    // refused in the next test, so the text alone decides whether the result may be incomplete.
    failed.failure = "the search did not complete";
    failed.reports[1].points.pop_back();
    ASSERT_TRUE(ReadGridShareResult(GridShareResultBytes(failed), 1, {3, 5}, cols, got, error)) << error;
    EXPECT_EQ(got.failure, "the search did not complete");
}

TEST(GridRanksTest, RankZeroRefusesWhatItCannotTrust) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each case starts from a valid result and changes one thing before it is turned into bytes,
    // so the refusal can come only from that change.
    auto altered = [](auto change) {
        GridShareResult r = secondShare();
        change(r);
        return GridShareResultBytes(r);
    };
    const std::vector<Case> cases{
        {"not a result", "{\"share\":1,", "not a share's result"},
        {"another share's number", altered([](GridShareResult& r) { r.share = 2; }), "another share"},
        {"other points", altered([](GridShareResult& r) { r.points = {2, 5}; }), "another share"},
        {"a point before the share",
         altered([](GridShareResult& r) { r.reports[0].points.insert(r.reports[0].points.begin(), {1, 0, ",1", ""}); }),
         "not its own in order"},
        {"a point after the share",
         altered([](GridShareResult& r) { r.reports[1].points.push_back({3, 0, ",1", ""}); }),
         "not its own in order"},
        {"a column outside the grid",
         altered([](GridShareResult& r) { r.reports[0].points[0] = {0, 7, ",1", ""}; }), "not its own in order"},
        {"points out of order",
         altered([](GridShareResult& r) { std::swap(r.reports[1].points[0], r.reports[1].points[1]); }),
         "not its own in order"},
        {"a point missing", altered([](GridShareResult& r) { r.reports[1].points.pop_back(); }),
         "did not send every point"},
    };
    // rfind with position 0 matches only at the start, so the error must open with the share's
    // name. The name counts from one: share index 1 with points 3 to 5 reads "share 2 (points 4 to
    // 6)".
    for (const Case& c : cases) {
        GridShareResult got;
        std::string error;
        EXPECT_FALSE(ReadGridShareResult(c.bytes, 1, {3, 5}, cols, got, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("share 2 (points 4 to 6)", 0), 0u) << c.what << ": " << error;
    }
}

TEST(GridRanksTest, AStoppedSearchKeepsTheFinishedPointsInOrder) {
    GridWorkerReport first;
    first.parameters = "0.5,80,0.3,0.3,5000,5000,0.5,0.5,10,Inclination,Mass Ratio";
    first.endBoxes = "txtIota=82\n";
    // Points 0 to 2: the row for 80 is complete and the row for 82 has only its first column. The
    // time stands on the last point of a row, since it fills the Completed At column.
    first.points = {{0, 0, ",0.125", ""}, {0, 1, ",0.25", "1:00:01"}, {1, 0, ",0.375", ""}};
    const std::string head =
        "------------------------1/1/1900 0:00:00----------------------------\r\n"
        "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)\r\n"
        "0.5,80,0.3,0.3,5000,5000,0.5,0.5,10,Inclination,Mass Ratio\r\n\r\n"
        ",0.5,0.7,Completed At\r\n"
        " 80 ,0.125,0.25,1:00:01\r\n";
    // A zeroed tm means January 1900 at midnight, but its day of the month would be 0. Setting the
    // day to 1 gives the 1/1/1900 in the heading.
    std::tm start{};
    start.tm_mday = 1;
    std::string text;

    // Stopped inside a row: the row is ended with a line end, as the search ends it.
    EXPECT_EQ(ComposeFinishedGridPoints({first}, rows, cols, start, text), 3);
    EXPECT_EQ(text, head + " 82 ,0.375\r\n");

    // The next share's points are kept only where they continue in order from
    // a matching hand-over.
    const GridShareResult next = secondShare();
    // All three reports chain: first ends at txtIota=82, where the next one starts, and that one
    // ends where the last starts. The count is 3 + 1 + 2 = 6, and point (1,1) completes the row
    // for 82 that first left open.
    std::vector<GridWorkerReport> reports{first, next.reports[0], next.reports[1]};
    EXPECT_EQ(ComposeFinishedGridPoints(reports, rows, cols, start, text), 6);
    EXPECT_EQ(text, head + " 82 ,0.375,0.5,1:00:02\r\n 84 ,0.25,,1:00:04\r\n");

    // One wrong hand-over ends the kept part for good. The third report still matches the end of
    // the second, but its points are dropped too, because keeping them would leave a gap at point
    // (1,1). The count falls back to the 3 points of first.
    reports[1].startBoxes = "txtIota=81\n";
    EXPECT_EQ(ComposeFinishedGridPoints(reports, rows, cols, start, text), 3);
    EXPECT_EQ(text, head + " 82 ,0.375\r\n");

    // With no reports the count is 0 and the text holds no grid row.
    EXPECT_EQ(ComposeFinishedGridPoints({}, rows, cols, start, text), 0);
    EXPECT_EQ(text.find(" 80 ,"), std::string::npos);
}

TEST(GridRanksTest, ShareNamesCountPointsFromOne) {
    // 121 points do not divide by 4: the first share has 30 points and the last, 91 to 121, has
    // 31.
    const std::vector<GridShare> shares = SplitGrid(121, 4);
    EXPECT_EQ(GridShareName(shares, 0), "share 1 of 4 (points 1 to 30)");
    EXPECT_EQ(GridShareName(shares, 3), "share 4 of 4 (points 91 to 121)");
}

}  // namespace
}  // namespace orv
