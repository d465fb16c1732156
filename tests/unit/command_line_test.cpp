// Reading the command line, splitting the grid search and merging its shares.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/sim_state.h"
#include "photometry/grid_split.h"
#include "ui/command_line.h"

namespace orv {
namespace {

using Args = std::vector<std::string>;

// Options of every kind share one list in typed order, so the expected entries are compared by
// index. The command's own --equator is the exception: it only sets r.equator and must leave no
// entry in r.options.
TEST(CommandLineTest, SystemOptionsKeepTheirOrderAndResolveAliases) {
    CommandRequest r;
    // The awkward spellings are deliberate: an atlas name and a file name with spaces, a value
    // that holds a second equals sign (only the first one splits, so txtIota gets "8=0"), a
    // lower-case filter, and a box set to nothing.
    std::string error;
    const Args args{"report",   "--atlas",  "V523 Cas (5)", "--set",  "q=0.5",  "--equator",
                    "--set",    "txtIota=8=0", "--check", "tidal=on", "--check", "chkNeck=off",
                    "--mode",   "dots",     "--filter", "lrgb",   "--size", "800x600",
                    "--star",   "a b.txt",  "--set",    "spot-radius="};
    ASSERT_TRUE(ParseCommandLine(args, r, error)) << error;
    EXPECT_EQ(r.command, Command::Report);
    EXPECT_TRUE(r.equator);
    using K = SystemOption::Kind;
    struct Expected {
        K kind;
        std::string name, value;
        bool on;
    };
    // Short names become control names (q to Qratio, tidal to chkSpherical, spot-radius to
    // txtRadSpot1), while full control names pass unchanged. Only a check switched on has on set;
    // a mode is told by its name alone. The size entry keeps its text value empty, because its
    // numbers go to width and height, checked after the loop.
    const std::vector<Expected> expected{
        {K::Atlas, "", "V523 Cas (5)", false}, {K::Set, "Qratio", "0.5", false},
        {K::Set, "txtIota", "8=0", false},     {K::Check, "chkSpherical", "", true},
        {K::Check, "chkNeck", "", false},      {K::Mode, "chkDots", "", false},
        {K::Filter, "", "LRGB", false},        {K::Size, "", "", false},
        {K::Star, "", "a b.txt", false},       {K::Set, "txtRadSpot1", "", false},
    };
    // This has to stop the test on a mismatch: the loop and the two size checks below index
    // r.options without looking at its length again.
    ASSERT_EQ(r.options.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.options[k].kind, expected[k].kind);
        EXPECT_EQ(r.options[k].name, expected[k].name);
        EXPECT_EQ(r.options[k].value, expected[k].value);
        EXPECT_EQ(r.options[k].on, expected[k].on);
    }
    EXPECT_EQ(r.options[7].width, 800);
    EXPECT_EQ(r.options[7].height, 600);
    // Everything but the command's own option, as typed, for the worker processes.
    Args system(args.begin() + 1, args.end());
    // With "report" already left out, the list starts --atlas, its name, --set, q=0.5, so index 4
    // is --equator. Adding an argument ahead of it in args moves this index.
    system.erase(system.begin() + 4);
    // The worker arguments keep the raw spelling, so "q=0.5" and "lrgb" are expected here although
    // r.options holds Qratio and LRGB.
    EXPECT_EQ(r.systemArgs, system);
}

// The options of the precise photometry: the aliases name their controls, a
// law is named as its list's entry, and the help lists them.
TEST(CommandLineTest, PreciseOptionAliases) {
    CommandRequest r;
    std::string error;
    // law2 is given twice on purpose. Both settings must stay in the list, in order, rather than
    // the second replacing the first. The two also cover a law typed as its list entry and one
    // typed in the short form "power2".
    const Args args{"report", "--set", "law1=quadratic", "--set", "law2=Square Root", "--set",
                    "law2=power2", "--set", "ld1b=0.3", "--set", "ld2b=0.1", "--set", "beta1=0.32",
                    "--set", "beta2=", "--set", "albedo1=0.5", "--set", "albedo2=1", "--set", "l3=0.2",
                    "--set", "precision=4", "--check", "reflection=off"};
    ASSERT_TRUE(ParseCommandLine(args, r, error)) << error;
    const std::vector<std::pair<std::string, std::string>> expected{
        {"cmbLaw1", "Quadratic"}, {"cmbLaw2", "Square Root"}, {"cmbLaw2", "Power-2"},
        {"txtLimbB1", "0.3"},     {"txtLimbB2", "0.1"},       {"txtBeta1", "0.32"},
        {"txtBeta2", ""},         {"txtAlbedo1", "0.5"},      {"txtAlbedo2", "1"},
        {"txtThirdLight", "0.2"}, {"txtPrecision", "4"},      {"chkReflection", ""},
    };
    ASSERT_EQ(r.options.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(r.options[k].name, expected[k].first) << k;
        EXPECT_EQ(r.options[k].value, expected[k].second) << k;
    }
    // The value check above can't tell off from on, since a check's value is empty either way.
    // This relies on reflection=off being the last argument.
    EXPECT_FALSE(r.options.back().on);
    const std::string help = CommandHelp(Command::None);
    for (const char* name : {"law1", "ld2b", "beta1", "albedo2", "reflection", "l3", "precision"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(CommandLineTest, GridSearchArguments) {
    CommandRequest r;
    std::string error;
    // Parameter names are matched without regard to case ("mass ratio") or by alias ("t2") and
    // stored as the full list name. The ranges stay text as typed, so "5e3" is expected back and
    // not 5000.
    ASSERT_TRUE(ParseCommandLine({"grid", "--observed", "obs.csv", "--p1", "mass ratio", "0.2", "0.3",
                                  "10", "--p2", "t2", "4500", "5e3", "4", "-o", "out.csv", "--jobs", "3"},
                                 r, error))
        << error;
    EXPECT_EQ(r.p1.Name, "Mass Ratio");
    EXPECT_EQ(r.p1.From, "0.2");
    EXPECT_EQ(r.p1.Steps, "10");
    EXPECT_EQ(r.p2.Name, "Temperature #2");
    EXPECT_EQ(r.p2.To, "5e3");
    EXPECT_EQ(r.output, "out.csv");
    EXPECT_EQ(r.jobs, 3);
    // No --worker was given, and -1 marks that. Zero could not, because a share may start at point
    // 0.
    EXPECT_EQ(r.workerFirst, -1);
    EXPECT_FALSE(r.p1.Around);

    // Without a range: around the system, with the preset's steps or those given.
    for (const auto& [args, steps] :
         {std::pair{std::vector<std::string>{"--p1", "q", "--p2", "incl", "around", "4"}, "4"},
          std::pair{std::vector<std::string>{"--p2", "incl", "around", "4", "--p1", "q"}, "4"}}) {
        // Each pass needs its own request so that no field carries over from the pass before. The
        // two orders put the optional step count once at the very end of the arguments and once in
        // front of another option, so the parser must cope with both.
        CommandRequest a;
        std::vector<std::string> all{"grid", "--observed", "obs.csv", "-o", "out.csv"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(ParseCommandLine(all, a, error)) << error;
        EXPECT_TRUE(a.p1.Around);
        // The empty text stands for "no count given", which leaves the choice to the preset; p2
        // carries the typed 4.
        EXPECT_EQ(a.p1.Steps, "");
        EXPECT_TRUE(a.p2.Around);
        EXPECT_EQ(a.p2.Steps, steps);
        EXPECT_EQ(a.p2.Name, "Inclination");
    }
}

TEST(CommandLineTest, HelpForTheProgramAndForEachCommand) {
    CommandRequest r;
    std::string error;
    // Help alone is a valid line although no command precedes it, whereas an empty argument list
    // is an error in the bad-argument cases below.
    ASSERT_TRUE(ParseCommandLine({"--help"}, r, error));
    EXPECT_TRUE(r.help);
    EXPECT_EQ(r.command, Command::None);
    const std::string general = CommandHelp(Command::None);
    for (const char* name : {"report", "render", "lightcurve", "compare", "grid", "atlas", "--atlas",
                             "--star", "--set", "--check", "--mode", "--filter", "--size"})
        EXPECT_NE(general.find(name), std::string::npos) << name;
    // A command's help wins over a missing required option.
    ASSERT_TRUE(ParseCommandLine({"grid", "--jobs", "2", "--help"}, r, error));
    EXPECT_TRUE(r.help);
    EXPECT_EQ(r.command, Command::Grid);
    EXPECT_NE(CommandHelp(Command::Grid).find("--p1 NAME FROM TO STEPS"), std::string::npos);
}

TEST(CommandLineTest, BadArgumentsAreNamed) {
    struct Case {
        Args args;
        std::string fragment;
    };
    // Many grid lines here also lack --observed or -o, yet the error expected is about the bad
    // value. Values must therefore be checked while the arguments are read, before the check for
    // required options. Keep that order in mind when adding a case: the fragment has to match the
    // first error met, not another one in the same line.
    const std::vector<Case> cases{
        {{}, "no command"},
        {{"draw"}, "unknown command 'draw'"},
        {{"--set", "q=1", "report"}, "the command goes first"},
        {{"report", "--colour"}, "unknown option '--colour'"},
        {{"report", "--table"}, "'--table' is not an option of 'report'"},
        {{"report", "--set"}, "--set needs BOX=TEXT"},
        {{"report", "--set", "q"}, "--set wants BOX=TEXT"},
        {{"report", "--set", "txtWidth=3"}, "'txtWidth' is not a parameter box"},
        {{"report", "--check", "AnimCheck=on"}, "'AnimCheck' is not a check box"},
        {{"report", "--check", "tidal=yes"}, "wants on or off"},
        {{"report", "--set", "law1=cubic"}, "--set law1 wants linear, quadratic, square-root or power-2"},
        {{"report", "--mode", "wire"}, "--mode wants paint, dots or grid"},
        {{"report", "--filter", "V"}, "--filter wants RGB"},
        {{"report", "--size", "800"}, "--size wants WIDTHxHEIGHT"},
        {{"report", "--size", "50x600"}, "--size wants WIDTHxHEIGHT"},
        {{"report", "--size", "800x-6"}, "--size wants WIDTHxHEIGHT"},
        {{"render", "-o", "a.png"}, "render needs --phase"},
        {{"render", "--phase", "half", "-o", "a.png"}, "--phase wants a number, not 'half'"},
        {{"render", "--phase", "10", "-o", "a.jpg"}, "render writes .bmp or .png"},
        {{"lightcurve"}, "lightcurve needs -o FILE"},
        {{"compare"}, "compare needs --observed FILE"},
        {{"grid", "--observed", "o", "-o", "g", "--p2", "q", "0", "1", "2"}, "grid needs --p1"},
        {{"grid", "--p1", "Eccentricity", "0", "1", "2"}, "'Eccentricity' is not a search parameter"},
        {{"grid", "--p1", "q", "0", "one", "2"}, "--p1 TO wants a number"},
        {{"grid", "--p1", "q", "0", "1", "0"}, "--p1 STEPS wants a whole number from 1 to 32767"},
        {{"grid", "--p1", "q", "0", "1", "2.5"}, "--p1 STEPS wants a whole number"},
        {{"grid", "--p1", "q", "0", "1", "40000"}, "--p1 STEPS wants a whole number"},
        {{"grid", "--p1", "q", "0", "1"}, "--p1 needs NAME FROM TO STEPS"},
        {{"grid", "--p1", "q", "around", "0"}, "--p1 STEPS wants a whole number from 1 to 32767"},
        {{"grid", "--jobs", "0"}, "--jobs wants a whole number from 1 to 256"},
        {{"grid", "--observed", "o", "--p1", "q", "0", "1", "2", "--p2", "incl", "80", "85", "2", "--worker", "0",
          "4", "--worker-out", "d"},
         "--worker, --worker-out and --worker-chunks go together"},
        {{"grid", "--observed", "o", "-o", "g", "--p1", "q", "0", "1", "2", "--p2", "incl", "80", "85", "2",
          "--worker-chunks", "2"},
         "--worker, --worker-out and --worker-chunks go together"},
        {{"grid", "--worker-chunks", "0"}, "--worker-chunks wants a whole number"},
    };
    // A fresh request and error text for each case keep one failure from hiding or causing
    // another. The joined arguments serve only as the label of a failed check.
    for (const Case& c : cases) {
        CommandRequest r;
        std::string error;
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_FALSE(ParseCommandLine(c.args, r, error)) << joined;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << joined << "-> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(GridSplitTest, SharesAreContiguousAndEven) {
    struct Case {
        long points;
        int jobs;
        std::vector<std::pair<long, long>> shares;
    };
    // First and Last are both inclusive. The shares agree with cuts at points * k / jobs, rounded
    // down: 8 points over 3 jobs cut at 0, 2, 5 and 8, giving 0-1, 2-4 and 5-7. With more jobs
    // than points there are fewer shares rather than empty ones, and no points give no share.
    const std::vector<Case> cases{
        {9, 3, {{0, 2}, {3, 5}, {6, 8}}},
        {8, 3, {{0, 1}, {2, 4}, {5, 7}}},
        {2, 5, {{0, 0}, {1, 1}}},
        {121, 1, {{0, 120}}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        const std::vector<GridShare> shares = SplitGrid(c.points, c.jobs);
        ASSERT_EQ(shares.size(), c.shares.size()) << c.points << " points, " << c.jobs << " jobs";
        for (std::size_t k = 0; k < shares.size(); ++k) {
            EXPECT_EQ(shares[k].First, c.shares[k].first);
            EXPECT_EQ(shares[k].Last, c.shares[k].second);
        }
    }
}

TEST(GridSplitTest, ChunksCoverTheRangeLargeFirst) {
    // Points 5..14 over 2 workers: a quarter of what remains, rounded up:
    // 10 -> 3, 7 -> 2, 5 -> 2, 3 -> 1, 2 -> 1, 1 -> 1.
    const std::vector<GridShare> small = GridChunks({5, 14}, 2);
    const std::vector<std::pair<long, long>> expected{{5, 7}, {8, 9}, {10, 11}, {12, 12}, {13, 13}, {14, 14}};
    ASSERT_EQ(small.size(), expected.size());
    for (std::size_t k = 0; k < small.size(); ++k) {
        EXPECT_EQ(small[k].First, expected[k].first) << "chunk " << k;
        EXPECT_EQ(small[k].Last, expected[k].second) << "chunk " << k;
    }
    // Bounds are inclusive, so a Last one below First is how an empty range is written; {0, 0}
    // would be one point.
    EXPECT_TRUE(GridChunks({0, -1}, 3).empty());

    // 1 024 points over 15: contiguous, never growing, one point at the end.
    const std::vector<GridShare> grid = GridChunks({0, 1023}, 15);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.front().First, 0);
    // 1024 / 30 is 34.1, so the first chunk has 35 points, and counting from 0 its inclusive end
    // is 34.
    EXPECT_EQ(grid.front().Last, 34);  // 1024 / 30, rounded up
    EXPECT_EQ(grid.back().Last, 1023);
    EXPECT_EQ(grid.back().First, 1023);
    for (std::size_t k = 1; k < grid.size(); ++k) {
        // Together with the fixed first and last points, this proves that no point is skipped or
        // handed out twice.
        EXPECT_EQ(grid[k].First, grid[k - 1].Last + 1) << k;
        EXPECT_LE(grid[k].Last - grid[k].First, grid[k - 1].Last - grid[k - 1].First) << k;
    }
    // Each chunk takes at least a thirtieth of what is left, so about 104 chunks bring 1024 points
    // down to 30, and those then go one at a time. That makes roughly 134 at most, and the limit
    // leaves some room above it.
    EXPECT_LT(grid.size(), 150u);
}

// A 2 x 2 grid (one step each way) reported by two workers, the second starting
// inside the first row.
std::vector<GridWorkerReport> twoShares() {
    // The first report holds only cell (0,0) and the second the other three. The second's
    // parameters stay empty, so the line in the merged file can only come from the first report.
    GridWorkerReport a, b;
    a.parameters = "0.5,80,0.3,0.3,5000,5000,0.5,0.5,10,Inclination,Mass Ratio";
    a.startBoxes = "txtIota=80\n";
    // One assignment gives both sides the same text, which is the hand-over the merge checks: a
    // share must start from the boxes the share before it ended with. Tests below break it by
    // changing one side.
    a.endBoxes = b.startBoxes = "txtIota=80\ntxtRadius2=0.31\n";
    b.endBoxes = "end";
    // A point is row, column, cell text and completion time. The cell brings its own leading
    // comma, so a bare "," is an empty cell, and only the last column of a row carries a time.
    a.points = {{0, 0, ",0.25", ""}};
    b.points = {{0, 1, ",", "1:02:03"}, {1, 0, ",0.125", ""}, {1, 1, ",1E-05", "1:02:09"}};
    return {a, b};
}

TEST(GridSplitTest, MergeComposesTheSearchFile) {
    // An axis is from, to and number of steps, and one step makes two values. The rows are
    // therefore 80 and 85 and the columns -0.5 and 0.5, matching the four points of twoShares.
    GridAxis rows{80, 85, 1}, cols{-0.5, 0.5, 1};
    std::tm start{};
    // std::tm counts years from 1900 and months from 0, so month 11 appears as 12 in the heading.
    // The single-digit day, hour, minute and second show which fields are padded: only minutes and
    // seconds are.
    start.tm_year = 2026 - 1900;
    start.tm_mon = 11;
    start.tm_mday = 3;
    start.tm_hour = 9;
    start.tm_min = 5;
    start.tm_sec = 7;
    std::string text, error;
    ASSERT_TRUE(MergeGridReports(twoShares(), rows, cols, start, text, error)) << error;
    // A row is its value between spaces, then its cells joined as they stand, then a comma and the
    // time. Row 80 joins ",0.25" from one worker and "," from the other, hence the two commas
    // before 1:02:03. Lines end in CR LF.
    EXPECT_EQ(text,
              "------------------------12/3/2026 9:05:07----------------------------\r\n"
              "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)\r\n"
              "0.5,80,0.3,0.3,5000,5000,0.5,0.5,10,Inclination,Mass Ratio\r\n"
              "\r\n"
              ",-0.5,0.5,Completed At\r\n"
              " 80 ,0.25,,1:02:03\r\n"
              " 85 ,0.125,1E-05,1:02:09\r\n");
}

TEST(GridSplitTest, MergeRefusesAnInconsistentSplit) {
    GridAxis rows{80, 85, 1}, cols{0, 1, 1};
    std::string text, error;
    auto handOff = twoShares();
    // The first report ends with txtRadius2=0.31, so a start from 0.29 breaks the hand-over while
    // the points stay complete and in order.
    handOff[1].startBoxes = "txtIota=80\ntxtRadius2=0.29\n";
    EXPECT_FALSE(MergeGridReports(handOff, rows, cols, {}, text, error));
    EXPECT_NE(error.find("did not start from the boxes"), std::string::npos);

    auto missing = twoShares();
    missing[1].points.pop_back();
    EXPECT_FALSE(MergeGridReports(missing, rows, cols, {}, text, error));
    EXPECT_NE(error.find("every point"), std::string::npos);

    auto disorder = twoShares();
    // Swapping (0,1) and (1,0) leaves all four points present, so the count is right and only the
    // order can be refused.
    std::swap(disorder[1].points[0], disorder[1].points[1]);
    EXPECT_FALSE(MergeGridReports(disorder, rows, cols, {}, text, error));
    EXPECT_NE(error.find("in order"), std::string::npos);
}

// Chunks that hand over join into one report, which merges to the file the
// chunks give apart; a chunk that does not hand over stays apart, and the
// merge still refuses it.
TEST(GridSplitTest, ChunksJoinWhereTheyHandOver) {
    GridAxis rows{80, 85, 1}, cols{-0.5, 0.5, 1};
    std::vector<GridWorkerReport> chunks = twoShares();
    GridWorkerReport third = chunks[1];
    // The second report is cut between its first and second point. The copy was taken before this,
    // so it still has the full point list and the final "end" boxes.
    chunks[1].points.resize(1);
    chunks[1].endBoxes = third.startBoxes = "txtIota=85\n";
    third.points.erase(third.points.begin());
    chunks.push_back(third);  // three chunks: (0,0) | (0,1) | (1,0) (1,1)

    const std::vector<GridWorkerReport> joined = JoinGridChunks(chunks);
    // The joined report takes its start boxes and parameters from the first chunk, its end boxes
    // from the last, and the points of all three in order, which makes (1,1) index 3.
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].startBoxes, chunks[0].startBoxes);
    EXPECT_EQ(joined[0].endBoxes, "end");
    EXPECT_EQ(joined[0].parameters, chunks[0].parameters);
    ASSERT_EQ(joined[0].points.size(), 4u);
    EXPECT_EQ(joined[0].points[3].cell, ",1E-05");
    std::string apart, together, error;
    ASSERT_TRUE(MergeGridReports(chunks, rows, cols, {}, apart, error)) << error;
    ASSERT_TRUE(MergeGridReports(joined, rows, cols, {}, together, error)) << error;
    EXPECT_EQ(together, apart);

    // Only the third chunk stops matching: the second ends at 85. The first two still join, which
    // is why two reports are left and the first ends with the second chunk's boxes.
    chunks[2].startBoxes = "txtIota=84\n";
    const std::vector<GridWorkerReport> broken = JoinGridChunks(chunks);
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0].endBoxes, "txtIota=85\n");
    EXPECT_FALSE(MergeGridReports(broken, rows, cols, {}, together, error));
    EXPECT_NE(error.find("did not start from the boxes"), std::string::npos) << error;
}

TEST(GridSplitTest, WorkerReportsReadBackWhole) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.json").toStdString();
    GridWorkerReport in = twoShares()[0];
    // Quotes, a CR LF, a comma and a character outside ASCII all have to survive the trip through
    // the JSON file unchanged, since hand-overs are judged by comparing this text.
    in.startBoxes = "Qratio= 0,5 \"x\"\r\nA=\u00B0\n";
    ASSERT_TRUE(WriteGridWorkerReport(path, in));
    std::vector<GridWorkerReport> chunks;
    std::string error;
    ASSERT_TRUE(ReadGridWorkerChunks(path, chunks, error)) << error;
    ASSERT_EQ(chunks.size(), 1u);
    const GridWorkerReport& out = chunks[0];
    EXPECT_EQ(out.startBoxes, in.startBoxes);
    EXPECT_EQ(out.endBoxes, in.endBoxes);
    EXPECT_EQ(out.parameters, in.parameters);
    ASSERT_EQ(out.points.size(), 1u);
    EXPECT_EQ(out.points[0].cell, ",0.25");

    EXPECT_FALSE(ReadGridWorkerChunks(dir.filePath("none.json").toStdString(), chunks, error));

    // A worker stopped while it added a line leaves it cut: the lines before
    // it read back as they were. What does not begin with a chunk is refused.
    {
        // The inner block matters: leaving it destroys the QFile, which closes it and flushes the
        // partial line before the reader opens the same path.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("{\"i\":1,\"j\":0,\"ce");
    }
    ASSERT_TRUE(ReadGridWorkerChunks(path, chunks, error)) << error;
    // The vector is reused from the reads above, so a count of one also requires that the earlier
    // chunk is not kept beside the new one.
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].points.size(), 1u);
    EXPECT_EQ(chunks[0].endBoxes, in.endBoxes);
    {
        QFile file(QString::fromStdString(path));
        // WriteOnly empties the file first. What remains is a well-formed point line with no chunk
        // in front of it to belong to, unlike the cut line above, which had a whole chunk before
        // it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"i\":1,\"j\":0,\"cell\":\",\",\"completedAt\":\"\"}\n");
    }
    EXPECT_FALSE(ReadGridWorkerChunks(path, chunks, error));
    EXPECT_NE(error.find("not complete"), std::string::npos) << error;
}

// A worker rewrites its report after every point, converting only the new
// points: each file must read back as the report stood at that write, the
// chunks finished before it first.
TEST(GridSplitTest, AReportRewrittenAfterEachPointReadsBackAsItStood) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.json").toStdString();
    GridWorkerReportWriter writer(path);
    GridWorkerReport in;
    in.startBoxes = "Incl=80\r\n";
    in.parameters = "Inclination,Mass Ratio";
    std::vector<GridWorkerReport> finished;
    // The lambda holds the report by reference, so each call writes whatever the test has made of
    // it by then. A failed ASSERT in it leaves only the lambda and the test goes on, so the label
    // tells which step failed.
    auto check = [&](const char* when) {
        ASSERT_TRUE(writer.write(in)) << when;
        std::vector<GridWorkerReport> chunks;
        std::string error;
        ASSERT_TRUE(ReadGridWorkerChunks(path, chunks, error)) << when << ": " << error;
        ASSERT_EQ(chunks.size(), finished.size() + 1) << when;
        for (std::size_t c = 0; c < finished.size(); ++c) {
            EXPECT_EQ(chunks[c].startBoxes, finished[c].startBoxes) << when;
            EXPECT_EQ(chunks[c].endBoxes, finished[c].endBoxes) << when;
            ASSERT_EQ(chunks[c].points.size(), finished[c].points.size()) << when;
        }
        const GridWorkerReport& out = chunks.back();
        EXPECT_EQ(out.startBoxes, in.startBoxes) << when;
        EXPECT_EQ(out.endBoxes, in.endBoxes) << when;
        EXPECT_EQ(out.parameters, in.parameters) << when;
        ASSERT_EQ(out.points.size(), in.points.size()) << when;
        for (std::size_t k = 0; k < in.points.size(); ++k) {
            EXPECT_EQ(out.points[k].i, in.points[k].i) << when;
            EXPECT_EQ(out.points[k].j, in.points[k].j) << when;
            EXPECT_EQ(out.points[k].cell, in.points[k].cell) << when;
            EXPECT_EQ(out.points[k].completedAt, in.points[k].completedAt) << when;
        }
    };
    check("no point yet");
    in.points.push_back({0, 0, ",0.25", "22/12/2026 10:00:00"});
    check("one point");
    // Two points are added before the next write, so the writer must pick up all that are new and
    // not just the last one.
    in.points.push_back({0, 1, ",0.5 \"q\"", "22/12/2026 10:00:01"});
    in.points.push_back({1, 0, ",\u00B0", "22/12/2026 10:00:02"});
    check("two points at once");
    in.endBoxes = "Incl=85\r\n";  // set at the share's last point
    check("the end boxes");
    // Three written points shrink to one, (0,1), with a cell that differs from the one written
    // before. Text kept from the earlier conversions would show up here as a wrong count, index or
    // cell.
    in.points.erase(in.points.begin());  // another report: converted afresh
    in.points[0].cell = ",0.75";
    in.points.pop_back();
    check("a shorter report");

    // The copy must be taken before the report is reset below, as later checks compare the file's
    // earlier chunk with it.
    finished.push_back(in);
    // This tells the writer that the current chunk is done. Later writes must keep it in the file
    // ahead of the new one, which is why the check expects one chunk more than the finished ones.
    writer.nextChunk();
    in = GridWorkerReport{};
    in.startBoxes = "Incl=85\r\n";
    in.points.push_back({2, 0, ",0.125", ""});
    check("the first point of the next chunk");
    in.points.push_back({2, 1, ",", ""});
    in.endBoxes = "end";
    check("the next chunk whole");
}

TEST(AtlasCsvTest, HeaderRowsAndQuotedNames) {
    SimState s;
    // The atlas arrays are filled from index 1 up to AtlasCount, and the index column of the file
    // uses the same numbers.
    s.AtlasCount = 2;
    s.AtlasName[1] = "AB And";
    // A comma or a quote in a name would break the columns, so the field is expected in quotes
    // with each inner quote doubled. The numbers of this star are never set and come out as 0.
    s.AtlasName[2] = "Star, \"odd\"";
    s.AtlasQ[1] = 0.5;
    s.AtlasIncl[1] = 82;
    s.AtlasR1[1] = 0.0005;
    s.AtlasR2[1] = 0.3;
    s.AtlasT1[1] = 5800;
    s.AtlasT2[1] = 5553.5;
    EXPECT_EQ(AtlasCsv(s),
              "index,name,mass ratio,inclination,radius 1,radius 2,T1,T2\n"
              "1,AB And,0.5,82,0.0005,0.3,5800,5553.5\n"
              "2,\"Star, \"\"odd\"\"\",0,0,0,0,0,0\n");
}

}  // namespace
}  // namespace orv
