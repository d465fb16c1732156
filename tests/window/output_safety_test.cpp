// The command line's outputs never lie: a failed write keeps the old file and
// fails the run, stream targets are written into, a missing folder is refused
// before any work, a search stopped part-way keeps its finished rows.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/message_box_window.h"
#include "tests/test_files.h"
#include "run_program.h"
#include "window_fixture.h"

namespace orv {
namespace {

using CliRun = ProgramRun;

class OutputSafetyTest : public ::testing::Test {
protected:
    CliRun run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        return runProgram(dir.path(), args, env);
    }
    QString path(const char* name) const { return dir.filePath(name); }
    void write(const char* name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes(const char* name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A small observed curve in magnitudes with two eclipses.
    void writeObservedCurve(const char* name = "observed.csv") {
        QByteArray text;
        for (int k = 0; k < 12; ++k) {
            const double phase = k / 12.0;
            const double value = 0.35 * std::exp(-std::pow(phase / 0.08, 2)) +
                                 0.35 * std::exp(-std::pow((phase - 1) / 0.08, 2)) +
                                 0.2 * std::exp(-std::pow((phase - 0.5) / 0.08, 2));
            text += QByteArray::number(phase, 'g', 6) + "," + QByteArray::number(value, 'g', 6) + "\n";
        }
        write(name, text);
    }
    QTemporaryDir dir;
};

TEST_F(OutputSafetyTest, AFullDiskFailsTheRunAndKeepsTheOldFile) {
    write("view.bmp", "the earlier picture");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANDE_TEST_WRITE_LIMIT", "1000");  // the disk fills after 1000 bytes
    const CliRun r = run({"render", "--phase", "90", "-o", "view.bmp"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("orvande: cannot write view.bmp: No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(bytes("view.bmp"), "the earlier picture");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"view.bmp"});
}

TEST_F(OutputSafetyTest, StreamTargetsAreWrittenIntoAndFoldersRefused) {
    // The text outputs to standard output.
    const CliRun lc = run({"lightcurve", "--filter", "L", "--set", "step=30", "-o", "-"});
    ASSERT_EQ(lc.status, 0) << lc.err;
    EXPECT_EQ(lc.out.rfind("Phase, Red, Green, Blue, Luminance\r\n", 0), 0u) << lc.out;

    // The null device stays the null device, whoever runs the program.
    const CliRun device = run({"lightcurve", "--filter", "L", "--set", "step=30", "-o", "/dev/null"});
    EXPECT_EQ(device.status, 0) << device.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    const CliRun folder = run({"lightcurve", "--set", "step=30", "-o", "folder.csv"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("cannot write folder.csv: it is a folder"), std::string::npos) << folder.err;
    EXPECT_TRUE(QFileInfo(path("folder.csv")).isDir());
}

TEST_F(OutputSafetyTest, AMissingFolderIsRefusedBeforeTheFirstPoint) {
    writeObservedCurve();
    const CliRun r = run({"grid", "--observed", "observed.csv", "--p1", "q", "0.2", "0.3", "2", "--p2", "incl",
                          "80", "85", "2", "--jobs", "1", "-o", "no/such/folder/grid.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("orvande: cannot write no/such/folder/grid.csv: the folder no/such/folder does not exist"),
              std::string::npos)
        << r.err;
    // Refused at once: the observed curve was not even loaded.
    EXPECT_EQ(r.err.find("Comparing"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Done!"), std::string::npos) << r.err;
}

TEST(MessageBoxText, LongRunsMayBreakSoNoBoxIsWiderThanTheScreen) {
    const std::string path = "/" + std::string(100, 'a');
    const QString shown = WrappableMessageText("cannot write " + path + ": No space");
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)).toStdString(), "cannot write " + path + ": No space");
    for (const QString& run : shown.split(QRegularExpression("[\\s\\x{200B}]")))
        EXPECT_LE(run.size(), 40) << run.toStdString();
}

// No success without a result, and nothing started that cannot end.
TEST_F(OutputSafetyTest, ASearchWithoutAResultOrAnEndlessRunIsRefused) {
    write("flat.csv", "0,12\n0.25,12\n0.5,12\n");
    const QStringList flatGrid{"grid", "--observed", "flat.csv", "--p1", "q", "0.2", "0.3", "1",
                               "--p2", "incl", "80", "85", "1", "-o", "grid.csv", "--jobs"};
    struct Case {
        QStringList args;
        int status;
        std::string message;
    };
    const std::string flat =
        "orvande: no grid point could be compared: the observed light curve has no range (all its values are "
        "equal), so it has no shape to compare. (grid.csv holds the empty table)";
    const Case cases[] = {
        {flatGrid + QStringList{"1"}, 1, flat},
        {flatGrid + QStringList{"2"}, 1, flat},
        {{"lightcurve", "--set", "step=0.0000001", "-o", "lc.csv"}, 1,
         "orvande: the animation step (txtAnimSpeed) is 0.0000001 degrees, below 1E-06, so a revolution would "
         "never be completed"},
        {{"grid", "--observed", "flat.csv", "--p1", "q", "-1e308", "1e308", "2", "--p2", "incl", "80", "85", "1",
          "-o", "grid.csv"},
         2, "orvande: --p1: the range from -1e308 to 1e308 is too large to be divided into steps"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Done!"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(QFile::exists(path("lc.csv")));  // no frame was drawn, no file written
}

// A search over three workers, started with its scratch folders in a folder
// of the test's own, stopped once a worker has finished a point.
class StoppedSearchTest : public OutputSafetyTest {
protected:
    void start() {
        writeObservedCurve();
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("run"));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", path("tmp"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        search.setWorkingDirectory(dir.path());
        search.setProcessEnvironment(env);
        search.start(QString::fromStdString(besideTestProgram("orvande")),
                     {"grid", "--observed", "observed.csv", "--p1", "q", "0.2", "0.3", "14", "--p2", "incl", "80",
                      "85", "14", "--jobs", "3", "-o", "grid.csv"});
        ASSERT_TRUE(search.waitForStarted());
        // A worker's report appears after its first finished point. The
        // workers take chunks of the grid as they come, so the grid's first
        // point is finished only once the worker that took the first chunk has
        // reported, which is sure once every worker has.
        for (int k = 0; k < 600 && !everyWorkerReported(); ++k) QThread::msleep(50);
        ASSERT_TRUE(everyWorkerReported());
    }
    bool everyWorkerReported() const {
        for (const QString& scratch : QDir(path("tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = path("tmp") + "/" + scratch + "/";
            if (QFile::exists(folder + "worker0.json") && QFile::exists(folder + "worker1.json") &&
                QFile::exists(folder + "worker2.json"))
                return true;
        }
        return false;
    }
    // The processes whose command line names the test's folder: the workers.
    std::vector<pid_t> processesOfTheTest() const {
        std::vector<pid_t> found;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            QFile cmdline(QString::fromStdString(e.path().string() + "/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(path("tmp").toUtf8()))
                found.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return found;
    }
    CliRun finish() {
        EXPECT_TRUE(search.waitForFinished(60000));
        CliRun r;
        r.status = search.exitStatus() == QProcess::NormalExit ? search.exitCode() : -1;
        r.err = search.readAllStandardError().toStdString();
        return r;
    }
    // Nothing is left: no worker, no scratch folder; the -o file holds the
    // heading and the finished points.
    void expectCleanEnd(const CliRun& r) {
        EXPECT_TRUE(processesOfTheTest().empty());
        EXPECT_EQ(QDir(path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
        const QByteArray kept = bytes("grid.csv");
        EXPECT_TRUE(kept.startsWith("------------------------")) << r.err;
        EXPECT_TRUE(kept.contains("\r\n 0.2 ,")) << kept.toStdString();  // the first row began
        EXPECT_TRUE(kept.endsWith("\r\n"));
        EXPECT_NE(r.err.find("finished points (in the grid's order) were kept in grid.csv"), std::string::npos) << r.err;
    }
    QProcess search;
};

TEST_F(StoppedSearchTest, SigtermStopsEveryWorkerAndKeepsTheFinishedPoints) {
    start();
    search.terminate();  // SIGTERM
    const CliRun r = finish();
    EXPECT_EQ(r.status, 143) << r.err;
    EXPECT_NE(r.err.find("orvande: stopped by SIGTERM; the "), std::string::npos) << r.err;
    expectCleanEnd(r);
}

TEST_F(StoppedSearchTest, AWorkerThatDiesStopsTheOthersAndIsNamed) {
    start();
    std::vector<pid_t> workers = processesOfTheTest();
    ASSERT_EQ(workers.size(), 3u);
    std::sort(workers.begin(), workers.end());
    ::kill(workers[1], SIGKILL);  // the second worker started
    const CliRun r = finish();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("orvande: worker 2 of 3 failed: killed by signal 9 (Killed)"),
              std::string::npos)
        << r.err;
    expectCleanEnd(r);
}

// The command line reads the observed curve once: a file changed during the
// search changes nothing (a flat curve read again would leave every cell empty).
TEST_F(StoppedSearchTest, AnObservedFileChangedDuringTheSearchChangesNothing) {
    start();
    write("observed.csv", "0,1\n0.5,1\n");
    const CliRun r = finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const QByteArray grid = bytes("grid.csv");
    EXPECT_EQ(grid.count("\r\n"), 5 + 15);
    EXPECT_FALSE(grid.contains(",,")) << grid.toStdString();
    EXPECT_TRUE(processesOfTheTest().empty());
}

}  // namespace
}  // namespace orv
