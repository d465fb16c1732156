// The grid search and the fit run by mpirun over MPI ranks, against the same
// work in one process, and the faults of a rank: one that fails, one that
// sends what cannot be trusted, one that is killed. Every wait is bounded.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <functional>
#include <string>

#include "platform/mpi_ranks.h"
#include "tests/test_files.h"

namespace orv {
namespace {

struct RunResult {
    int status = -1;  // -1: did not end by itself within the bound, or ended by a signal
    std::string how;  // for a status of -1, which of the two
    std::string err;
};

class GridRanksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MpiBuilt()) GTEST_SKIP() << "built without MPI";
        mpiexec = QStandardPaths::findExecutable("mpirun");
        ASSERT_FALSE(mpiexec.isEmpty()) << "MPI is built in, but mpirun is not on the PATH";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        writeObservedCurve("observed.csv", 16);
    }

    // The environment OpenMPI needs on a CI machine: run as root, shared
    // memory without cross-process copies (containers forbid them), its
    // key-value store without shared-memory locks; scratch folders in tmp.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OMPI_ALLOW_RUN_AS_ROOT", "1");
        env.insert("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
        env.insert("OMPI_MCA_btl", "self,vader");
        env.insert("OMPI_MCA_btl_vader_single_copy_mechanism", "none");
        env.insert("OMPI_MCA_rmaps_base_oversubscribe", "1");
        env.insert("PMIX_MCA_gds", "hash");
        env.insert("TMPDIR", dir.filePath("tmp"));
        return env;
    }

    void start(QProcess& p, const QString& program, const QStringList& args) const {
        p.setWorkingDirectory(dir.path());
        p.setProcessEnvironment(environment());
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // A run that has not ended within the bound is killed: a hang fails the
    // test instead of stalling the suite.
    static RunResult finish(QProcess& p, int milliseconds = 90000) {
        RunResult r;
        if (p.waitForFinished(milliseconds) && p.exitStatus() == QProcess::NormalExit)
            r.status = p.exitCode();
        if (p.state() != QProcess::NotRunning) {
            r.how = "did not end within " + std::to_string(milliseconds / 1000) + " s";
            p.kill();
            p.waitForFinished(5000);
        } else if (r.status == -1) {
            r.how = "ended by a signal (" + p.errorString().toStdString() + ")";
        }
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    // True when the run ended, or when only mpirun itself crashed in its own
    // teardown after a rank's MPI_Abort: OpenMPI 4.1's mpirun (PMIx 3) at
    // times segfaults in PMIx_server_finalize there, after every rank has
    // ended, and the job has failed as it was to. A hang, or any other
    // crash, is still a failure.
    static bool ended(const RunResult& r) {
        return r.status != -1 || (r.how.rfind("ended by a signal", 0) == 0 &&
                                  r.err.find("MPI_ABORT was invoked") != std::string::npos &&
                                  r.err.find("PMIx_server_finalize") != std::string::npos);
    }

    RunResult run(const QString& program, const QStringList& args) {
        QProcess p;
        start(p, program, args);
        return finish(p);
    }
    RunResult mpirun(int ranks, const QStringList& args) {
        return run(mpiexec, QStringList{"-n", QString::number(ranks), exe} + args);
    }

    // An observed curve in magnitudes with a primary and a secondary minimum.
    void writeObservedCurve(const char* name, int points) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 0; k < points; ++k) {
            const double phase = static_cast<double>(k) / points;
            const double value = 0.35 * std::exp(-std::pow(phase / 0.06, 2)) +
                                 0.35 * std::exp(-std::pow((phase - 1) / 0.06, 2)) +
                                 0.2 * std::exp(-std::pow((phase - 0.5) / 0.06, 2));
            f.write(QByteArray::number(phase, 'g', 6) + "," + QByteArray::number(value, 'g', 6) + "\n");
        }
    }

    // The scratch folders the runs left in tmp (not those of Qt's runtime
    // folder or OpenMPI's session); paths of those holding a search file with
    // the given text.
    QStringList scratchFolders(const QByteArray& holding = {}) const {
        QStringList found;
        for (const QFileInfo& entry : QDir(dir.filePath("tmp")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.fileName().startsWith("runtime-") || entry.fileName().startsWith("ompi.")) continue;
            bool holds = holding.isEmpty();
            for (const QFileInfo& file : QDir(entry.filePath()).entryInfoList({"RelativeErrors*.csv"}, QDir::Files)) {
                QFile f(file.filePath());
                holds = holds || (f.open(QIODevice::ReadOnly) && f.readAll().contains(holding));
            }
            if (holds) found << entry.filePath();
        }
        return found;
    }

    std::string bytes(const char* name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // The search's file without its time stamps (the start time and each
    // row's completion time).
    static std::string withoutTimes(const std::string& text) {
        static const QRegularExpression times(
            "\\d+/\\d+/\\d{4} \\d+:\\d\\d:\\d\\d|,\\d+:\\d\\d:\\d\\d\\r\\n");
        return QString::fromStdString(text).replace(times, "@").toStdString();
    }

    // With "Auto", star 2 follows star 1 in contact and keeps its last radius
    // out of contact, so later points depend on earlier ones; the shares cut
    // the 3 x 3 points inside rows.
    static QStringList search(const char* observed, const char* output) {
        return {"grid", "--check", "auto=on", "--observed", observed, "--p1", "r1", "0.46",
                "0.30", "2", "--p2", "q", "0.5", "0.7", "2", "-o", output};
    }

    QTemporaryDir dir;
    QString mpiexec;
    const QString exe = QString::fromStdString(besideTestProgram("orvande"));
};

TEST_F(GridRanksTest, EveryNumberOfRanksGivesTheOneProcessResult) {
    const RunResult one = run(exe, search("observed.csv", "one.csv") + QStringList{"--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string serial = withoutTimes(bytes("one.csv"));
    ASSERT_NE(serial.find(" 0.3 ,"), std::string::npos) << serial;

    const struct {
        int ranks;
        QStringList more;
    } cases[] = {{2, {}}, {4, {}}, {2, {"--jobs", "2"}}};
    for (const auto& c : cases) {
        const QString name = QString("ranks%1.csv").arg(c.ranks) + (c.more.isEmpty() ? "" : "hybrid");
        const RunResult r = mpirun(c.ranks, search("observed.csv", name.toUtf8().constData()) + c.more);
        ASSERT_EQ(r.status, 0) << c.ranks << " ranks: " << r.err;
        EXPECT_EQ(r.err.find("run again in one process"), std::string::npos) << r.err;
        EXPECT_EQ(withoutTimes(bytes(name.toUtf8().constData())), serial) << c.ranks << " ranks";
    }
    EXPECT_EQ(scratchFolders(), QStringList());
}

// Rank 1 started with other arguments than rank 0 (an MPMD launch): it fails,
// sends another share's points, or starts from other boxes.
TEST_F(GridRanksTest, ARankThatFailsOrCannotBeTrustedIsNamed) {
    const RunResult one = run(exe, search("observed.csv", "one.csv") + QStringList{"--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const struct {
        const char* what;
        QStringList rank1;
        bool done;
        const char* message;
    } cases[] = {
        {"fails", search("missing.csv", "out.csv"), false,
         "share 2 of 2 (points 5 to 9) failed: the observed light curve missing.csv was not loaded"},
        {"computes another grid",
         {"grid", "--check", "auto=on", "--observed", "observed.csv", "--p1", "r1", "0.46", "0.30",
          "3", "--p2", "q", "0.5", "0.7", "2", "-o", "out.csv"},
         false, "share 2 (points 5 to 9) sent"},
        {"starts from other boxes", search("observed.csv", "out.csv") + QStringList{"--set", "t1=6000"},
         true, "did not start from the boxes its neighbour ended with; the search is run again in one process"},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("out.csv"));
        const RunResult r = run(mpiexec, QStringList{"-n", "1", exe} +
                                                     search("observed.csv", "out.csv") +
                                                     QStringList{":", "-n", "1", exe} + c.rank1);
        ASSERT_TRUE(ended(r)) << c.what << ": " << r.how << "\n" << r.err;
        EXPECT_EQ(r.status == 0, c.done) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        const std::string out = withoutTimes(bytes("out.csv"));
        if (c.done) {
            EXPECT_EQ(out, withoutTimes(bytes("one.csv"))) << c.what;
        } else {
            // Rank 0's own share, points 1 to 5, is kept: the first row whole
            // and the second as far as it went.
            const std::string serial = withoutTimes(bytes("one.csv"));
            const std::size_t second = serial.find(" 0.38 ,");
            ASSERT_NE(second, std::string::npos);
            const std::string kept = serial.substr(0, serial.find(',', serial.find(',', second) + 1)) + "\r\n";
            EXPECT_EQ(out, kept) << c.what << ": " << r.err;
        }
    }
}

// True while the process runs (a zombie that nobody reaps has ended).
bool running(pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name >= 0 && text.mid(name + 2, 1) != "Z";
}

// The pid of the running process of this test's job (the program, with this
// test's scratch folder in its environment) that is rank `rank`, or 0.
pid_t rankProcess(const QString& program, const QString& tmp, int rank) {
    QDirIterator it("/proc");
    while (it.hasNext()) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(QFileInfo(it.next()).fileName().toInt(&number));
        if (!number || !running(pid) || QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)) != program)
            continue;
        QFile environ(QString("/proc/%1/environ").arg(pid));
        const QList<QByteArray> variables = environ.open(QIODevice::ReadOnly) ? environ.readAll().split('\0')
                                                                              : QList<QByteArray>();
        if (variables.contains("OMPI_COMM_WORLD_RANK=" + QByteArray::number(rank)) &&
            variables.contains("TMPDIR=" + tmp.toUtf8()))
            return pid;
    }
    return 0;
}

TEST_F(GridRanksTest, AKilledRankStopsTheJobAndRankZeroKeepsItsRows) {
    // A longer observed curve makes each point take a while.
    writeObservedCurve("long.csv", 250);
    const QString self = QFileInfo(exe).canonicalFilePath();
    // The texts of the search files in the ranks' scratch folders.
    const auto searchFiles = [this] {
        QList<QByteArray> texts;
        QDirIterator files(dir.filePath("tmp"), {"RelativeErrors*.csv"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly)) texts << f.readAll();
        }
        return texts;
    };
    // The last row whole: rank 1 has finished its share (rank 0's ends in
    // the second row).
    static const QRegularExpression lastRowWhole("\r\n 0\\.3 ,[^,\r\n]+,[^,\r\n]+,[^,\r\n]+,");
    // Polls until `ready` holds, for at most a minute or until the job ends.
    const auto waitUntil = [](QProcess& job, const std::function<bool()>& ready) {
        QElapsedTimer clock;
        clock.start();
        while (!ready() && clock.elapsed() < 60000 && job.state() != QProcess::NotRunning) QThread::msleep(10);
        return ready();
    };

    // Rank 1 runs ahead of rank 0 (its first point comes sooner), and on a
    // loaded machine it may finish its whole share before rank 0 finishes
    // one. So it is held with SIGSTOP once both ranks have begun their
    // searches (both past MPI's start, which they pass together), and killed
    // once rank 0 has finished its first point, which rank 0's own search
    // file shows. A rank 1 that finished before it was held leaves nothing
    // to test: the job is run again.
    QProcess job;
    pid_t victim = 0;
    for (int attempt = 0; attempt < 5 && victim == 0; ++attempt) {
        QFile::remove(dir.filePath("out.csv"));
        start(job, mpiexec, QStringList{"-n", "2", exe} + search("long.csv", "out.csv"));
        ASSERT_TRUE(waitUntil(job, [&] { return searchFiles().size() >= 2; })) << "the ranks never began";
        victim = rankProcess(self, dir.filePath("tmp"), 1);
        if (victim > 0) {
            ASSERT_EQ(::kill(victim, SIGSTOP), 0);
        }
        bool finished = false;
        for (const QByteArray& text : searchFiles())
            finished = finished || QString::fromLatin1(text).contains(lastRowWhole);
        if (victim > 0 && !finished) break;
        if (victim > 0) ::kill(victim, SIGCONT);
        victim = 0;
        finish(job);
    }
    ASSERT_GT(victim, 0) << "rank 1 finished its share before it could be held, every time";
    const bool firstPointDone = waitUntil(job, [&] {
        for (const QByteArray& text : searchFiles())
            if (text.contains("\r\n 0.46 ,0.")) return true;
        return false;
    });
    if (!firstPointDone) ::kill(victim, SIGKILL);
    ASSERT_TRUE(firstPointDone) << "rank 0 never finished a point";
    const pid_t first = rankProcess(self, dir.filePath("tmp"), 0);
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(victim, SIGKILL), 0);

    const RunResult r = finish(job, 30000);
    ASSERT_NE(r.status, -1) << "the job " << r.how << ": " << r.err;
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("the search was stopped by SIGTERM"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("share 2 of 2 (points 5 to 9)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("finished points (in the grid's order) were kept in out.csv"), std::string::npos)
        << r.err;
    // Nothing is left running, and rank 0 removed its scratch folder (the
    // killed rank could not).
    EXPECT_FALSE(running(first));
    EXPECT_EQ(rankProcess(self, dir.filePath("tmp"), 1), 0);
    EXPECT_EQ(scratchFolders("\r\n 0.46 ,"), QStringList());

    // The kept points are those of the search in one process.
    const std::string kept = withoutTimes(bytes("out.csv"));
    ASSERT_NE(kept.find("\r\n 0.46 ,0."), std::string::npos) << kept;
    const RunResult one = run(exe, search("long.csv", "one.csv") + QStringList{"--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string serial = withoutTimes(bytes("one.csv"));
    const std::string keptWithoutEnd = kept.substr(0, kept.size() - 2);
    EXPECT_EQ(serial.substr(0, keptWithoutEnd.size()), keptWithoutEnd);
}

// The starts of a fit over the ranks: the result files are byte for byte those
// of one process, with fewer ranks than starts and with more.
TEST_F(GridRanksTest, AFitsStartsOverRanksGiveTheOneProcessResult) {
    writeObservedCurve("curve.csv", 40);
    // A coarse model keeps the profile intervals (the default errors, which
    // read every rank's starts) quick.
    const QStringList fit{"fit",          "--observed",    "curve.csv", "--free", "incl,q", "--starts", "3",
                          "--resolution", "1",            "--model-phases", "40", "--reflection", "off"};
    const RunResult one = run(exe, fit + QStringList{"-o", "one.json"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_NE(bytes("one.json").find("\"starts\": 3"), std::string::npos) << bytes("one.json");
    for (int ranks : {2, 4}) {
        const QString name = QString("ranks%1").arg(ranks);
        const RunResult r = mpirun(ranks, fit + QStringList{"-o", name + ".json"});
        ASSERT_EQ(r.status, 0) << ranks << " ranks: " << r.err;
        EXPECT_EQ(bytes((name + ".json").toUtf8().constData()), bytes("one.json")) << ranks << " ranks";
        EXPECT_EQ(bytes((name + ".csv").toUtf8().constData()), bytes("one.csv")) << ranks << " ranks";
    }

    // A rank that cannot run its starts is named, and nothing is written.
    const RunResult r = run(mpiexec, QStringList{"-n", "1", exe} + fit + QStringList{"-o", "out.json", ":", "-n", "1", exe,
                                                                                  "fit", "--observed", "missing.csv", "--free",
                                                                                  "incl,q", "--starts", "3", "-o", "out.json"});
    ASSERT_TRUE(ended(r)) << r.how << "\n" << r.err;
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("share 2 of 2 (starts 2 to 3) failed: cannot open missing.csv"), std::string::npos) << r.err;
    EXPECT_EQ(bytes("out.json"), "");
}

// The program loads MPI from its module only under mpirun; a copy of the
// program without the module beside it refuses the run with the reason and
// writes nothing, instead of failing inside MPI.
TEST_F(GridRanksTest, AProgramWithoutItsMpiModuleSaysSoUnderMpirun) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("alone"));
    const QString copy = dir.filePath("alone/orvande");
    ASSERT_TRUE(QFile::copy(exe, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(exe)));
    const RunResult r = run(mpiexec, QStringList{"-n", "1", copy} + search("observed.csv", "out.csv"));
    ASSERT_TRUE(ended(r)) << r.how << "\n" << r.err;
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cannot load the MPI module: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("alone/liborvande_mpi.so"), std::string::npos) << r.err;
    EXPECT_EQ(bytes("out.csv"), "");
}

}  // namespace
}  // namespace orv
