// The headless runs of the command line: the window on the offscreen platform,
// driven through its own handlers.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/constants.h"
#include "core/guard.h"
#include "core/main_window.h"
#include "ui/window_driver.h"
#include "core/number_format.h"
#include "photometry/animation.h"
#include "photometry/error_map.h"
#include "photometry/grid_ranges.h"
#include "photometry/grid_ranks.h"
#include "photometry/grid_search.h"
#include "photometry/grid_split.h"
#include "photometry/light_curve_file.h"
#include "photometry/observed_curve.h"
#include "photometry/precise_frame.h"
#include "platform/app_dir.h"
#include "platform/clock.h"
#include "platform/message_box_window.h"
#include "platform/mpi_ranks.h"
#include "platform/safe_file.h"
#include "platform/shared_counter.h"
#include "platform/stop_signals.h"
#include "ui/command_line.h"
#include "ui/headless.h"
#include "ui/observer_commands.h"

namespace orv {
namespace {

constexpr int ExitDone = 0, ExitFailed = 1, ExitUsage = 2;

// A run that cannot go on: the one-line reason and the exit status.
struct Stop {
    std::string why;
    int status = ExitFailed;
};

void printError(const std::string& why) { std::fprintf(stderr, "orvande: %s\n", why.c_str()); }

// Qt's own notes about the offscreen platform would only clutter the output.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// A progress bar on standard error, only when that is a terminal.
class Progress {
public:
    explicit Progress(const char* what) : what_(what), shown_(::isatty(2) == 1) { clock_.start(); }
    ~Progress() { finish(); }
    void update(double fraction, bool estimate) {
        if (!shown_) return;
        fraction = std::clamp(fraction, 0.0, 1.0);
        const int width = 30, filled = static_cast<int>(fraction * width);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(width - filled), '-');
        const double minutes = clock_.elapsed() / 60000.0;
        std::string line = std::string(what_) + " [" + bar + "] " +
                           formatPattern(100 * fraction, "##0.0") + "%  " +
                           formatPattern(minutes, "0.0") + " min elapsed";
        if (estimate && fraction > 0)
            line += ", " + formatPattern(minutes * (1 / fraction - 1), "0.0") + " min remaining";
        if (line == last_) return;
        last_ = line;
        std::fprintf(stderr, "\r%-100s", line.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void finish() {
        if (drawn_) std::fprintf(stderr, "\n");
        drawn_ = false;
    }

private:
    const char* what_;
    bool shown_;
    bool drawn_ = false;
    std::string last_;
    QElapsedTimer clock_;
};

// "-o -": the text goes to standard output.
bool isStandardOutput(const std::string& path) { return path == "-"; }

// Writes bytes to the -o file through a temporary one (platform/safe_file.h),
// so that a failed write leaves the old file as it was; "-" is standard output.
void writeFile(const std::string& path, std::string_view bytes) {
    if (isStandardOutput(path)) {
        std::fflush(stdout);
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
            throw Stop{std::string("cannot write to standard output: ") + std::strerror(errno)};
        return;
    }
    std::string error;
    if (!writeFileSafely(path, bytes, error)) throw Stop{error};
    std::fprintf(stderr, "orvande: wrote %s\n", path.c_str());
}
void writeFile(const std::string& path, const QByteArray& bytes) {
    writeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Stop{"cannot read " + path + ": " + file.errorString().toStdString()};
    return file.readAll();
}

// The search's axes as the command line gives them.
bool requestedAxes(const CommandRequest& r, GridAxis& rows, GridAxis& cols) {
    return ReadGridAxis(r.p1.From, r.p1.To, r.p1.Steps, rows) &&
           ReadGridAxis(r.p2.From, r.p2.To, r.p2.Steps, cols);
}

// What a search has finished (rank 0 of a search over MPI ranks, or the
// parent of --jobs workers), for the file it keeps when it is stopped; shared
// with the thread that takes the stop signals.
struct KeptGridRows {
    std::mutex lock;
    std::string output;      // the -o file
    std::string scratch;     // the scratch folder, removed on a stop
    std::string text;        // the finished points as the search's file holds them
    long points = 0;
    // Points finished that are not kept: the file holds the grid from its
    // first point on, and workers taking chunks can finish points further on
    // before the points ahead of them.
    long notKept = 0;
    std::string unfinished;  // the shares whose results had not come in
    std::vector<qint64> workers;  // the worker processes running (--jobs)
    std::string serialFile;       // a search in this process: its own file, in the scratch folder
    std::function<void()> keepWorkersPoints;  // reads the workers' reports into text and points
    // A stop signal is being handled: the run only waits for the process to end.
    std::atomic<bool> stopping{false};
    // fit: asks the fit to stop and waits until its best point is written.
    std::function<void()> keepFit;
};

// Writes what rank 0 has finished; says where it went, for the message.
std::string writeKeptRows(KeptGridRows& kept) {
    std::lock_guard<std::mutex> hold(kept.lock);
    const std::string lost = kept.notKept == 0 ? std::string()
                             : kept.notKept == 1 ? "; 1 point finished further on, ahead of unfinished ones, was lost"
                                                 : "; " + std::to_string(kept.notKept) +
                                                       " points finished further on, ahead of unfinished ones, were lost";
    if (kept.points == 0) {
        if (kept.notKept == 0) return "no point of the grid was finished";
        return "no point was finished from the grid's first point on, so none was kept" + lost;
    }
    try {
        writeFile(kept.output, QByteArray::fromStdString(kept.text));
    } catch (const Stop& stop) {
        return "the " + std::to_string(kept.points) + " finished points could not be kept: " + stop.why;
    }
    return "the " + std::to_string(kept.points) + " finished points (in the grid's order) were kept in " +
           kept.output + lost;
}

// This process, as its workers' parent; set before the first worker starts.
pid_t parentProcess = 0;

// Runs in a worker process between fork and exec: the worker dies with its
// parent (no orphan survives a parent killed outright), takes the stop
// signals that the parent blocks for its own signal thread, and has a
// process group of its own, so that Ctrl+C at a terminal reaches only the
// parent, which stops its workers itself and keeps what they finished.
void PrepareWorkerProcess() {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parentProcess) ::_exit(ExitFailed);  // the parent is already gone
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// What became of a worker process, asked without reaping it (its QProcess on
// the main thread does that). NotAChild: reaped already, so its pid is free
// and may by now belong to an unrelated process, which must not be signalled.
enum class WorkerState { NotAChild, Running, Ended };

WorkerState workerState(pid_t pid) {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0)
            return info.si_pid == pid ? WorkerState::Ended : WorkerState::Running;
        if (errno != EINTR) return WorkerState::NotAChild;
    }
}

// Waits (bounded) until a worker sent SIGKILL has ended. A SIGKILL only takes
// effect once the worker is next scheduled, so without this wait the process
// could end, and its scratch folder be removed, while a worker still runs and
// writes into it.
void waitUntilEnded(pid_t pid) {
    for (int k = 0; k < 2000 && workerState(pid) == WorkerState::Running; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A stop signal to a run that is not an MPI rank: the workers are stopped at
// once, the points finished so far are written to the -o file, the scratch
// folder goes; the signal thread then ends the process with 128 + signal.
void stopRun(KeptGridRows& kept, const CommandRequest& request, int signal) {
    kept.stopping = true;
    std::string scratch, serialFile;
    std::function<void()> keepWorkersPoints;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        for (qint64 pid : kept.workers)
            if (workerState(static_cast<pid_t>(pid)) != WorkerState::NotAChild)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        for (qint64 pid : kept.workers) waitUntilEnded(static_cast<pid_t>(pid));
        kept.workers.clear();
        scratch = kept.scratch;
        serialFile = kept.serialFile;
        keepWorkersPoints = kept.keepWorkersPoints;
    }
    // What the workers reported up to their end.
    if (keepWorkersPoints) keepWorkersPoints();
    std::function<void()> keepFit;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        keepFit = kept.keepFit;
    }
    if (keepFit) keepFit();
    std::string message = std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM");
    if (request.command == Command::Grid) {
        if (!serialFile.empty()) {
            // The search in this process appends whole points to its file.
            QFile file(QString::fromStdString(serialFile));
            std::string text = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
            if (!text.empty() && text.back() != '\n') text += "\r\n";
            std::lock_guard<std::mutex> hold(kept.lock);
            kept.text = text;
        }
        message += "; " + writeKeptRows(kept);
    }
    if (!scratch.empty()) QDir(QString::fromStdString(scratch)).removeRecursively();
    printError(message);
}

class Run {
public:
    // ranks and kept: the MPI ranks of a search under mpirun, or null.
    Run(CommandRequest& r, MpiRanks* ranks, KeptGridRows* kept)
        : r_(r), ranks_(ranks), kept_(kept) {}

    int go() {
        // Refused before any work: an output that cannot be created.
        std::string error;
        for (const std::string* out : {&r_.output, &r_.workerOut})
            if (!out->empty() && !isStandardOutput(*out) && !checkWritable(*out, error)) throw Stop{error};
        if (!scratch_.isValid()) throw Stop{"cannot create a scratch folder for the run"};
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->output = r_.output;
            kept_->scratch = scratch_.path().toStdString();
        }
        // The run's files are made in a scratch application directory, which
        // already holds the program's folders, and are copied to where the
        // command line says; nothing else is left behind.
        OverrideApplicationDirectory(scratch_.path().toStdString());
        // Scratch files are not flushed to the disk; the files the command
        // line names are. A worker's reports are read by its parent and removed
        // with the parent's scratch folder.
        std::vector<std::string> scratchFiles{scratch_.path().toStdString()};
        if (!r_.workerOut.empty() && !isStandardOutput(r_.workerOut)) scratchFiles.push_back(r_.workerOut);
        SetScratchPaths(scratchFiles);
        for (const char* folder : {"Stars", "LightCurves", "Animation"}) CreateFolder(AppSubfolder(folder));
        copyObservedCurve();
        startWorkersEarly();
        SetMessageAnswerer([this](const MessageRecord& m) {
            messages_.push_back(m.text);
            // Under mpirun rank 0 speaks for the job.
            if (!ranks_ || ranks_->rank() == 0)
                std::fprintf(stderr, "[%s] %s\n", m.title.empty() ? "Orvande Pro" : m.title.c_str(),
                             shownText(m.text).c_str());
            return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
        });

        w_ = std::make_unique<MainWindow>();
        w().setManualTicks(true);
        // Nobody sees the window of a headless run: its widgets never paint
        // (a paint at every pass of pending events was a fifth of a search's
        // time). The drawing surfaces are not widgets and draw as ever.
        w().window().setUpdatesEnabled(false);
        // Nor do its panels, which are windows of their own: the extras panel,
        // shown for a search, painted itself whole at the first point (about
        // 5 ms of a worker's start-up) and its progress box after every point.
        for (QWidget* panel : w().window().findChildren<QWidget*>())
            if (panel->isWindow()) panel->setUpdatesEnabled(false);
        w().start();
        for (const SystemOption& o : r_.options) apply(o);

        switch (r_.command) {
            case Command::Report: report(); break;
            case Command::Render: render(); break;
            case Command::LightCurve: lightCurve(); break;
            case Command::Compare: compare(); break;
            case Command::Grid: grid(); break;
            case Command::Atlas: std::fputs(AtlasCsv(w().state()).c_str(), stdout); break;
            case Command::Fold: observerCommand(false); break;
            case Command::Fit: observerCommand(true); break;
            case Command::None: break;
        }
        return ExitDone;
    }

    ~Run() {
        if (!earlyWorkers_.empty()) stopWorkers(earlyWorkers_);  // a search refused after they started
        w_.reset();
        SetMessageAnswerer(nullptr);
        OverrideApplicationDirectory("");
        SetScratchPaths({});
    }

private:
    WindowDriver w() const { return *w_; }

    // A message as the user is shown it: the run's files are made in a
    // scratch folder that is removed at the end, so a file named there is
    // named as the -o file it is copied to.
    std::string shownText(const std::string& text) const {
        const QString output = isStandardOutput(r_.output) ? QString("standard output")
                                                           : QString::fromStdString(r_.output);
        QString shown = QString::fromStdString(text);
        if (!observedCopy_.empty())
            shown.replace(QString::fromStdString(observedCopy_), QString::fromStdString(r_.observed));
        if (!output.isEmpty())
            shown.replace(QRegularExpression(QRegularExpression::escape(scratch_.path()) +
                                             R"([/\\]\S*?\.(csv|bmp|png|txt))"),
                          output);
        return shown.toStdString();
    }

    // The observed curve is read once, at the start, into the scratch folder,
    // and every comparison (the search reloads the file at every point, in
    // every worker) reads that copy: the curve cannot change under a run. A
    // file that cannot be read is left to the loader, which says why. The
    // ranks of mpirun (each with a scratch folder of its own, and the boxes
    // they hand over compared) read the file itself, and the window's check
    // before every reload stops the search if the file changes.
    void copyObservedCurve() {
        if (r_.observed.empty() || !r_.workerOut.empty() || ranks_) return;
        BoundedFile file;
        if (readFileBounded(r_.observed, MaxObservedFileBytes, file) != BoundedRead::Done) return;
        const std::string copy = JoinPath(scratch_.path().toStdString(), "observed-curve.csv");
        std::string error;
        if (!writeFileSafely(copy, file.text, error)) throw Stop{error};
        observedCopy_ = copy;
    }
    const std::string& observedFile() const { return observedCopy_.empty() ? r_.observed : observedCopy_; }

    // ---- System options, as a user applies them ----

    void apply(const SystemOption& o) {
        using K = SystemOption::Kind;
        switch (o.kind) {
            case K::Atlas: chooseAtlasEntry(o.value); break;
            case K::Star: loadStarFile(o.value); break;
            case K::Set: type(o.name, o.value); break;
            case K::Check: {
                QAbstractButton* box = w().lookUp<QAbstractButton>(QString::fromStdString(o.name));
                if (box && box->isChecked() != o.on) box->click();
                break;
            }
            case K::Mode: {
                QAbstractButton* button = w().lookUp<QAbstractButton>(QString::fromStdString(o.name));
                if (button && !button->isChecked()) button->click();
                break;
            }
            case K::Filter:
                w().combo("cmbFilter")
                    ->setCurrentIndex(w().combo("cmbFilter")->findText(QString::fromStdString(o.value)));
                w().runClick("cmbFilter");
                break;
            case K::Size:
                w().window().resize(o.width, o.height);
                WindowDriver::letEventsRun();  // events run: the resize refreshes
                break;
        }
    }

    // Text typed into a box; the key release at the end runs the box's handler.
    void type(const std::string& name, const std::string& text) {
        // A list (the limb-darkening laws): its entry chosen, as a click does.
        if (auto* list = w().lookUp<QComboBox>(QString::fromStdString(name))) {
            const int index = list->findText(QString::fromStdString(text));
            if (index < 0) throw Stop{"the list " + name + " has no entry " + text, ExitUsage};
            list->setCurrentIndex(index);
            emit list->activated(index);
            return;
        }
        QLineEdit* box = w().lookUp<QLineEdit>(QString::fromStdString(name));
        if (!box) throw Stop{"the window has no box " + name, ExitUsage};
        box->setFocus();
        box->setText(QString::fromStdString(text));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &release);
    }

    void chooseAtlasEntry(const std::string& value) {
        QListWidget* list = w().list("StarNameList");
        QListWidgetItem* item = nullptr;
        for (int n = 0; n < list->count() && !item; ++n)
            if (list->item(n)->text().toStdString() == value) item = list->item(n);
        double index = 0;
        if (!item && parseStrict(value, index) && index == std::floor(index) && index >= 1 &&
            index <= list->count())
            item = list->item(static_cast<int>(index) - 1);
        if (!item)
            throw Stop{"'" + value + "' is neither an atlas name nor an index from 1 to " +
                           std::to_string(list->count()) + " (see 'orvande atlas')",
                       ExitUsage};
        list->setCurrentItem(item);
        w().runClick("StarNameList");
    }

    // File, Load Star Parameters: the file panel in its load mode. A file that
    // fails leaves the panel up (the notice has gone to standard error).
    void loadStarFile(const std::string& path) {
        w().runClick("mnuLoad");
        WindowDriver::setText(w().box("txtBMPName"), path);
        w().runClick("cmbSaveBMP");
        if (!w().group("frameSaveBMP")->isHidden())
            throw Stop{"the star-parameter file " + path + " was not loaded"};
    }

    // File, Load Light Curve: the panel, the file's name, "Load".
    void loadObservedCurve() {
        w().runClick("mnuLoadLightCurve");
        WindowDriver::setText(w().box("txtLCName"), observedFile());
        w().runClick("cmdLoadLight");
        if (w().observedLoadFailed() || w().state().ObsCount <= 0)
            throw Stop{"the observed light curve " + r_.observed + " was not loaded"};
    }

    // ---- Commands ----

    // fold and fit, which need of the window only the system in its panel.
    void observerCommand(bool fit) {
        std::string error;
        bool usage = false;
        // SIGINT or SIGTERM during a fit: the signal thread asks it to stop and
        // waits (up to a minute) until the best point so far has been written.
        static std::atomic<bool> stopFit{false}, fitWritten{false};
        if (fit) {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->keepFit = [] {
                stopFit = true;
                for (int k = 0; k < 1200 && !fitWritten; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            };
        }
        const bool done = fit ? RunFitCommand(r_, modelFromState(w().state()), error, usage, &stopFit, ranks_)
                              : RunFoldCommand(r_, error, usage);
        fitWritten = true;
        while (kept_->stopping) QThread::msleep(100);  // the signal thread ends the process
        if (!done) throw Stop{error, usage ? ExitUsage : ExitFailed};
    }

    void report() {
        std::string out = "Window caption: " + w().window().windowTitle().toStdString() + "\n";
        out += "Star 1 frame: " + w().group("FrameStar1")->title().toStdString() + "\n";
        out += "Star 2 frame: " + w().group("FrameStar2")->title().toStdString() + "\n";
        out += std::string("Contact Neck: ") + (w().state().chkNeck ? "set" : "clear") + "\n";
        out += "Roche Lobe:\n";
        for (const std::string& item : WindowDriver::items(w().list("RocheList"))) out += item + "\n";
        out += "Current Parameters:\n";
        for (const std::string& item : WindowDriver::items(w().list("StarSizeList"))) out += item + "\n";
        if (r_.equator) {
            w().runClick("mnuEquator");
            out += "Equator:\n" + w().textArea("Text1")->toPlainText().toStdString();
            if (out.back() != '\n') out += "\n";
        }
        std::fputs(out.c_str(), stdout);
    }

    // The phase set, one frame drawn, the star view written as the window's
    // bitmap (BMP) or as PNG.
    void render() {
        SimState& s = w().state();
        if (!assignFinite(s.Eta, r_.phaseDegrees * Pi / 180))
            throw Stop{"the phase cannot be used", ExitUsage};
        WindowDriver::setText(w().box("txtEta"), formatGeneral(WholeDegrees(s.Eta)) + "\u00B0");
        w().renderFrame();
        const bool png = QString::fromStdString(r_.output).endsWith(".png", Qt::CaseInsensitive);
        std::string error;
        const bool written = png ? s.StarView.SavePng(r_.output, error) : s.StarView.SaveBitmap(r_.output, error);
        if (!written) throw Stop{error};
        std::fprintf(stderr, "orvande: wrote %s\n", r_.output.c_str());
    }

    // File, Save Light Curve, then the orbit tick by tick until the file is
    // complete (which clears "Save Light Curve").
    void lightCurve() {
        SimState& s = w().state();
        // Refused before any frame: a step that does not move the orbit, or
        // one so small that a revolution would never end (below a millionth
        // of a degree, 360 million frames a revolution, the phase itself
        // stops growing long before).
        const double step = WindowDriver::parse(w().box("txtAnimSpeed"));
        if (!(step > 0))
            throw Stop{"the animation step (txtAnimSpeed) is " + WindowDriver::text(w().box("txtAnimSpeed")) +
                       ", so the orbit does not move and the light curve cannot be completed"};
        if (step < MinAnimationStepDegrees)
            throw Stop{"the animation step (txtAnimSpeed) is " + WindowDriver::text(w().box("txtAnimSpeed")) +
                       " degrees, below " + formatGeneral(MinAnimationStepDegrees) +
                       ", so a revolution would never be completed"};
        w().runClick("mnuSaveLC");
        if (!s.chkSave) throw Stop{"the light curve was not started"};
        // Every channel of the filter takes a revolution; one more writes the
        // last of them, and two spare ones allow for the arming.
        const long perRevolution = static_cast<long>(std::ceil(360 / step)) + 1;
        const long channels = s.ChanLast - s.ChanFirst + 1;
        const long limit = (channels + 3) * perRevolution;
        Progress bar("Light curve");
        for (long tick = 0; s.chkSave; ++tick) {
            if (tick > limit)
                throw Stop{"the light curve was not complete after " +
                           std::to_string(channels + 3) + " revolutions"};
            if (!s.AnimCheck || !w().timer("Timer1")->isActive())
                throw Stop{"the orbit stopped before the light curve was complete"};
            const std::size_t before = messages_.size();
            w().tick();
            for (std::size_t k = before; k < messages_.size(); ++k)
                if (messages_[k].rfind(LightCurveWriteFailedMessage, 0) == 0)
                    throw Stop{"the light-curve file could not be written"};
            bar.update(static_cast<double>(tick) / ((channels + 1) * perRevolution), false);
        }
        bar.finish();
        writeFile(r_.output, readFile(LightCurvePath(s)));
    }

    // "Compute Light Curve Relative Error" ticked, then the curve loaded.
    void compare() {
        if (!w().check("chkError")->isChecked()) w().check("chkError")->click();
        loadObservedCurve();
        if (!w().relativeErrorComputed())
            throw Stop{"the observed or the model light curve has no range, so there is no relative error"};
        std::string out = w().label("lblError")->text().toStdString() + "\n";
        if (r_.table) {
            out += w().textArea("Text1")->toPlainText().toStdString();
            if (out.back() != '\n') out += "\n";
        }
        std::fputs(out.c_str(), stdout);
    }

    // The state the search hands from one point to the next: the texts of all
    // boxes, the check boxes and the lists.
    std::string boxes() {
        std::vector<std::string> lines;
        for (QLineEdit* box : w().find<QWidget>("Form")->findChildren<QLineEdit*>())
            if (!box->objectName().isEmpty())
                lines.push_back(box->objectName().toStdString() + "=" + box->text().toStdString());
        for (QAbstractButton* box : w().find<QWidget>("Form")->findChildren<QAbstractButton*>())
            if (box->isCheckable() && !box->objectName().isEmpty())
                lines.push_back(box->objectName().toStdString() + (box->isChecked() ? "=on" : "=off"));
        for (QComboBox* list : w().find<QWidget>("Form")->findChildren<QComboBox*>())
            if (!list->objectName().isEmpty())
                lines.push_back(list->objectName().toStdString() + "=" + list->currentText().toStdString());
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    // The observed curve and the two parameters set up in the Extras panel.
    void prepareSearch(GridAxis& rows, GridAxis& cols) {
        loadObservedCurve();
        w().runClick("cmdExtras");
        auto choose = [this](QComboBox* list, const std::string& click, GridParameterRequest& p,
                             QLineEdit* initial, QLineEdit* final, QLineEdit* steps) {
            list->setCurrentIndex(list->findText(QString::fromStdString(p.Name)));
            w().runClick(click);
            if (p.Around) aroundTheSystem(p, list == w().combo("cmbParameter") ? "--p1" : "--p2");
            WindowDriver::setText(initial, p.From);
            WindowDriver::setText(final, p.To);
            WindowDriver::setText(steps, p.Steps);
        };
        choose(w().combo("cmbParameter"), "cmbParameter", r_.p1, w().box("txtInitial"), w().box("txtFinal"),
               w().box("txtSteps"));
        choose(w().combo("cmbParameter2"), "cmbParameter2", r_.p2, w().box("txtInitial2"),
               w().box("txtFinal2"), w().box("txtSteps2"));
        if (!requestedAxes(r_, rows, cols))
            throw Stop{"the steps of the search cannot be used", ExitUsage};
    }

    // The window about the system's value of the parameter (as the panel
    // holds it after the system options), written into the request so that
    // worker processes and ranks search the same range; named on standard error.
    void aroundTheSystem(GridParameterRequest& p, const char* option) {
        const int k = GridPresetIndex(p.Name);
        const GridRangeTexts range = GridRangeAroundTexts(
            k, WindowDriver::parse(w().find<QWidget>("Form")->findChild<QLineEdit*>(GridPresets[k].Box)));
        p.From = range.Initial;
        p.To = range.Final;
        if (p.Steps.empty()) p.Steps = range.Steps;
        p.Around = false;
        if (!ranks_ || ranks_->rank() == 0)  // under mpirun rank 0 speaks for the job
            std::fprintf(stderr, "orvande: %s %s from %s to %s in %s steps, around the system\n", option,
                         p.Name.c_str(), p.From.c_str(), p.To.c_str(), p.Steps.c_str());
    }

    // Ticks "Compute Differential Corrections", which runs the whole search;
    // it ends with "Done!" unless something stopped it. False when it did not
    // complete.
    bool runSearch() {
        const std::size_t before = messages_.size();
        w().check("chkDC")->click();
        return messages_.size() > before && messages_.back() == "Done!";
    }

    void grid() {
        GridAxis rows, cols;
        prepareSearch(rows, cols);
        const long points = static_cast<long>(rows.Steps + 1) * (cols.Steps + 1);
        if (!r_.workerOut.empty()) return worker(points);
        if (observerGrid()) {
            // The new measures run in this process, which writes their legend line.
            serialSearch(points);
            return gridOutputs();
        }
        if (ranks_) return rankSearch(rows, cols);

        const int jobs = splitJobs(points);
        if (jobs > 1) {
            std::string why;
            if (splitSearch(rows, cols, jobs, why)) endNow();
            std::fprintf(stderr, "orvande: %s; the search is run again in one process.\n", why.c_str());
        }
        serialSearch(points);
    }

    // A split search has written its file and every worker has ended, or a
    // worker has reported its last chunk: the process has done all that is
    // asked of it. Taking the window, the application and the thread pool
    // down would only free what the process's end frees anyway (about 10 ms,
    // which the user or the parent waits for), so the process ends here, its
    // own scratch folder removed first.
    [[noreturn]] void endNow() {
        std::fflush(nullptr);
        scratch_.remove();
        std::_Exit(ExitDone);
    }

    // The worker processes a search of this many points is split over (1: none).
    int splitJobs(long points) const {
        const int jobs = r_.jobs > 0 ? r_.jobs : QThread::idealThreadCount();
        return jobs > points ? static_cast<int>(points) : jobs;
    }

    // A split search whose grid the command line gives whole (its ranges
    // written out, not "around" the system; no --measure, --map or --tidy)
    // starts its workers before this process builds its window: they need
    // nothing but the command line and the observed curve's copy, and their
    // start-up then runs beside this process's instead of after it (the first
    // worker used to start 0.1 s into the run; a 32 x 32 grid over 15 workers
    // is about 0.9 s of work each). The search takes them over when its split
    // is the same.
    void startWorkersEarly() {
        const ObserverRequest& o = r_.observer;
        if (r_.command != Command::Grid || !r_.workerOut.empty() || ranks_ || r_.p1.Around || r_.p2.Around ||
            !o.measure.empty() || !o.map.empty() || o.tidy)
            return;
        GridAxis rows, cols;
        if (!requestedAxes(r_, rows, cols)) return;  // refused later, with the window's reasons
        const long points = static_cast<long>(rows.Steps + 1) * (cols.Steps + 1);
        if (splitJobs(points) <= 1) return;
        earlyRange_ = {0, points - 1};
        earlyWorkers_ = startWorkers(earlyRange_, splitJobs(points));
    }

    // grid --measure rms, --map, --tidy: set up before the search; false for
    // the search as it always was.
    bool observerGrid() {
        const ObserverRequest& o = r_.observer;
        if (o.measure.empty() && o.map.empty() && !o.tidy) return false;
        if (o.measure == "chi2")
            throw Stop{"grid --measure chi2 needs errors, and observed-curve files hold none; use rms", ExitUsage};
        if (ranks_) throw Stop{"grid --measure, --map and --tidy run in one process, not under mpirun", ExitUsage};
        if (isStandardOutput(r_.output) && (!o.map.empty() || o.tidy))
            throw Stop{"--map and --tidy read the grid back from the -o file; -o - is not possible", ExitUsage};
        if (o.measure == "rms") w().setGridMeasure(FitMeasure::Rms);
        return true;
    }

    // The map and the tidy table from the -o file; the best cell named.
    void gridOutputs() {
        const QByteArray text = readFile(r_.output);
        ErrorGrid grid;
        std::string error;
        if (!ParseErrorGrid(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), grid, error))
            throw Stop{error};
        const std::string best = BestCellText(grid);
        if (!best.empty()) std::printf("%s\n", best.c_str());
        if (!r_.observer.map.empty()) {
            if (!WriteErrorMapPng(grid, r_.observer.map, error)) throw Stop{error};
            std::fprintf(stderr, "orvande: wrote %s\n", r_.observer.map.c_str());
        }
        if (r_.observer.tidy) writeFile(r_.output, TidyErrorGridCsv(grid));
    }

    void serialSearch(long points) {
        Progress bar("Grid search");
        long done = 0;
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->output = r_.output;
            kept_->scratch = scratch_.path().toStdString();
        }
        w().setOnGridPoint([&](int, int, const std::string&, const std::string&, const std::string&) {
            bar.update(static_cast<double>(++done) / points, true);
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->points = done;
            if (kept_->serialFile.empty()) {
                const QStringList made =
                    QDir(scratch_.path()).entryList({"RelativeErrors*.csv"}, QDir::Files, QDir::Name);
                if (!made.isEmpty()) kept_->serialFile = JoinPath(kept_->scratch, made.front().toStdString());
            }
        });
        const bool complete = runSearch();
        w().setOnGridPoint(nullptr);
        bar.finish();
        const bool nothingCompared =
            !messages_.empty() && messages_.back().rfind(NoGridPointCompared, 0) == 0;
        const QStringList made =
            QDir(scratch_.path()).entryList({"RelativeErrors*.csv"}, QDir::Files, QDir::Name);
        if (made.size() != 1) throw Stop{"the search wrote no error-grid file"};
        // A search stopped part-way still leaves its finished rows in the -o file.
        writeFile(r_.output, readFile(JoinPath(scratch_.path().toStdString(), made.front().toStdString())));
        if (nothingCompared) throw Stop{noResult()};
        if (!complete)
            throw Stop{"the search did not complete; the rows finished so far are in " + shownOutput()};
    }

    // No success without a result: the file holds an empty table.
    std::string noResult() {
        std::string why = NoGridPointComparedMessage(w().state());
        why[0] = 'n';
        return why + " (" + shownOutput() + " holds the empty table)";
    }

    std::string shownOutput() const { return isStandardOutput(r_.output) ? "standard output" : r_.output; }

    // A worker of a split search (photometry/grid_split.h): it takes chunks
    // of the points workerFirst..workerLast from the counter its parent made
    // beside the report file workerOut, each later than the one before, and
    // computes them; the points between two of its chunks are set and
    // refreshed only. The report (its chunks) grows by what is new after each
    // point, so that the parent keeps the points finished when the search is
    // stopped. A line on standard output after each point
    // for the parent's progress bar, and "done" once no chunk is left: every
    // chunk it took is then reported whole, and the parent can merge while
    // this process winds down.
    void worker(long points) {
        if (r_.workerLast >= points) throw Stop{"the worker's share lies outside the grid", ExitUsage};
        SharedCounter claims;
        std::string error;
        if (!claims.open(JoinPath(QFileInfo(QString::fromStdString(r_.workerOut)).path().toStdString(),
                                  GridClaimsFile),
                         error))
            throw Stop{error};
        const std::vector<GridShare> chunks =
            GridChunks({r_.workerFirst, r_.workerLast}, static_cast<int>(r_.workerJobs));
        auto chunkOf = [&chunks](std::int64_t number) {
            return number >= 0 && number < static_cast<std::int64_t>(chunks.size())
                       ? chunks[static_cast<std::size_t>(number)]
                       : GridShare{};
        };
        GridShare chunk = chunkOf(claims.take());
        GridWorkerReport report;
        GridWorkerReportWriter writer(r_.workerOut);
        if (chunk.Last >= chunk.First) {
            w().setGridFirstPoint(chunk.First);
            w().setGridLastPoint(chunk.Last);
            w().setOnGridHandOff([&] { report.startBoxes = boxes(); });
            w().setOnGridPoint([&](int i, int j, const std::string& parameters, const std::string& cell,
                                  const std::string& completedAt) {
                const bool whole = recordPoint(report, chunk, i, j, parameters, cell, completedAt);
                if (!writer.write(report)) {
                    printError("cannot write the worker's report " + r_.workerOut);
                    std::fflush(nullptr);
                    std::_Exit(ExitFailed);
                }
                std::fputs("point\n", stdout);
                if (whole) {
                    chunk = chunkOf(claims.take());
                    if (chunk.Last < chunk.First) {
                        // None left: the bounds stay at this point, and the
                        // search skips the rest of the grid.
                        std::fputs("done\n", stdout);
                    } else {
                        report = GridWorkerReport{};
                        writer.nextChunk();
                        w().setGridFirstPoint(chunk.First);
                        w().setGridLastPoint(chunk.Last);
                    }
                }
                std::fflush(stdout);
            });
            if (!runSearch()) throw Stop{"the search did not complete"};
        } else {
            std::fputs("done\n", stdout);  // started after every chunk was taken
        }
        endNow();  // the parent has all it needs from this process
    }

    // A finished point of share (or chunk), recorded in its report; true when
    // it is the share's last. Only the last point hands over to the next
    // share: a report read part-way has no end boxes and its neighbour's
    // points are not taken after it, as they would not be in order.
    bool recordPoint(GridWorkerReport& report, const GridShare& share, int i, int j, const std::string& parameters,
                     const std::string& cell, const std::string& completedAt) {
        if (i == 0 && j == 0) report.parameters = parameters;
        report.points.push_back({i, j, cell, completedAt});
        const bool whole = static_cast<long>(report.points.size()) == share.Last - share.First + 1;
        if (whole) report.endBoxes = boxes();
        return whole;
    }

    // One share of the search in this process, its points recorded in report
    // as they finish (so that a share stopped part-way keeps them); onPoint
    // runs after each.
    void computeShare(const GridShare& share, GridWorkerReport& report,
                      const std::function<void()>& onPoint) {
        w().setGridFirstPoint(share.First);
        w().setGridLastPoint(share.Last);
        w().setOnGridHandOff([&] { report.startBoxes = boxes(); });
        w().setOnGridPoint([&](int i, int j, const std::string& parameters, const std::string& cell,
                              const std::string& completedAt) {
            recordPoint(report, share, i, j, parameters, cell, completedAt);
            onPoint();
        });
        if (!runSearch()) throw Stop{"the search did not complete"};
        w().setOnGridHandOff(nullptr);
        w().setOnGridPoint(nullptr);
        w().setGridFirstPoint(0);
        w().setGridLastPoint(-1);
        // The share's own search file is not the result; a search run again
        // in this process must not find it.
        for (const QString& made : QDir(scratch_.path()).entryList({"RelativeErrors*.csv"}, QDir::Files))
            QFile::remove(QDir(scratch_.path()).filePath(made));
    }

    // The arguments a worker gets: the same system options and search, the
    // range whose chunks it takes with jobs - 1 others, and its report file
    // (beside the counter).
    QStringList workerArguments(const GridShare& share, int jobs, const std::string& reportFile) const {
        QStringList a{"grid"};
        for (const std::string& arg : r_.systemArgs) a << QString::fromStdString(arg);
        a << "--observed" << QString::fromStdString(observedFile());
        for (const auto* p : {&r_.p1, &r_.p2})
            a << (p == &r_.p1 ? "--p1" : "--p2") << QString::fromStdString(p->Name)
              << QString::fromStdString(p->From) << QString::fromStdString(p->To)
              << QString::fromStdString(p->Steps);
        a << "--worker" << QString::number(share.First) << QString::number(share.Last) << "--worker-out"
          << QString::fromStdString(reportFile) << "--worker-chunks" << QString::number(jobs);
        return a;
    }

    // The search split over worker processes of this program, merged in the
    // serial order. False with the reason when the split's hand-over does not
    // hold (the caller then runs the search in one process); a worker that
    // fails stops the run.
    bool splitSearch(const GridAxis& rows, const GridAxis& cols, int jobs, std::string& why) {
        const long points = static_cast<long>(rows.Steps + 1) * (cols.Steps + 1);
        const std::tm start = CurrentDateTime();
        Progress bar("Grid search");
        long done = 0;
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->output = r_.output;
            kept_->scratch = scratch_.path().toStdString();
        }
        std::vector<GridWorkerReport> reports;
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->keepWorkersPoints = [this, rows, cols, start] { keepWorkersPoints(rows, cols, start); };
        }
        bool merged = false;
        std::optional<Stop> cannotWrite;
        try {
            // The finished points are read from the reports when they are
            // needed (a stop signal, a failed worker), not after every point:
            // reading every report each time grew with the square of the grid
            // and took a core from the workers.
            reports = runWorkers(
                {0, points - 1}, jobs,
                [&](long finished) {
                    done += finished;
                    bar.update(static_cast<double>(done) / points, true);
                },
                [&](const std::vector<GridWorkerReport>& finished) {
                    forgetWorkersPoints();
                    bar.finish();
                    std::string text;
                    if (!MergeGridReports(finished, rows, cols, start, text, why)) return;
                    merged = true;
                    {
                        // A stop signal from here on keeps the whole grid.
                        std::lock_guard<std::mutex> hold(kept_->lock);
                        kept_->text = text;
                        kept_->points = points;
                        kept_->notKept = 0;
                    }
                    try {
                        writeFile(r_.output, QByteArray::fromStdString(text));
                    } catch (const Stop& stop) {
                        cannotWrite = stop;  // not a worker's failure
                    }
                });
        } catch (const Stop& stop) {
            // A failed worker: the points finished in order are kept.
            bar.finish();
            forgetWorkersPoints();
            keepWorkersPoints(rows, cols, start);
            throw Stop{stop.why + "; " + writeKeptRows(*kept_)};
        }
        if (!merged) return false;
        if (cannotWrite) throw *cannotWrite;
        bool anyComputed = false;
        for (const GridWorkerReport& report : reports)
            for (const GridPointRecord& p : report.points) anyComputed = anyComputed || p.cell != ",";
        if (!anyComputed) throw Stop{noResult()};
        return true;
    }

    // The range run by `jobs` worker processes of this program, which take
    // its chunks from a counter they share; the chunks' reports in the
    // range's order, joined where they hand over (JoinGridChunks: one report
    // for the whole range when every hand-over holds). onPoints(n) as n more
    // points finish. A worker that fails stops the run.
    //
    // A worker says "done" once it finds no chunk left, every chunk it took
    // reported whole; when every worker has, every chunk is, and whileEnding
    // (if given) runs on the reports while the workers wind down (their
    // scratch folders removed, some milliseconds each), and only then is
    // each one's end awaited and judged.
    std::vector<GridWorkerReport> runWorkers(
        const GridShare& range, int jobs, const std::function<void(long)>& onPoints,
        const std::function<void(const std::vector<GridWorkerReport>&)>& whileEnding = nullptr) {
        std::vector<std::unique_ptr<QProcess>> workers = takeEarlyWorkers(range, jobs);
        if (workers.empty()) workers = startWorkers(range, jobs);
        std::vector<QByteArray> printed(workers.size()), lines(workers.size());
        std::vector<bool> done(workers.size(), false);
        auto failure = [&](std::size_t k) {
            const QProcess& p = *workers[k];
            std::fputs(printed[k].constData(), stderr);
            return Stop{workerName(k, workers.size()) + " failed: " +
                        WorkerFailureReason(p.exitStatus() == QProcess::CrashExit, p.exitCode(),
                                            printed[k].toStdString())};
        };
        for (bool waiting = true; waiting;) {
            waiting = false;
            long finished = 0;
            for (std::size_t k = 0; k < workers.size(); ++k) {
                QProcess& p = *workers[k];
                if (p.state() != QProcess::NotRunning && !done[k]) {
                    waiting = true;
                    p.waitForReadyRead(20);
                }
                lines[k] += p.readAllStandardOutput();
                for (qsizetype end = lines[k].indexOf('\n'); end >= 0; end = lines[k].indexOf('\n')) {
                    if (lines[k].first(end) == "done")
                        done[k] = true;
                    else
                        ++finished;
                    lines[k].remove(0, end + 1);
                }
                printed[k] += p.readAllStandardError();
                // A worker that fails is noticed at once: the others are stopped.
                if (p.state() == QProcess::NotRunning && !WorkerSucceeded(p)) {
                    waitWhileStopping();  // killed by the stop-signal thread: not a fault
                    stopWorkers(workers);
                    throw failure(k);
                }
            }
            waitWhileStopping();
            onPoints(finished);
        }
        std::vector<GridWorkerReport> reports;
        try {
            reports = JoinGridChunks(workersChunks(true));
            if (whileEnding) whileEnding(reports);
        } catch (...) {
            stopWorkers(workers);
            throw;
        }
        for (std::size_t k = 0; k < workers.size(); ++k) {
            QProcess& p = *workers[k];
            if (p.state() != QProcess::NotRunning) p.waitForFinished(-1);
            printed[k] += p.readAllStandardError();
            if (!WorkerSucceeded(p)) {
                waitWhileStopping();
                stopWorkers(workers);
                throw failure(k);
            }
        }
        stopWorkers(workers);
        return reports;
    }

    static std::string workerName(std::size_t k, std::size_t workers) {
        return "worker " + std::to_string(k + 1) + " of " + std::to_string(workers);
    }

    // `jobs` worker processes for the range, each started before any is
    // waited for, so that their start-ups overlap; first the counter they
    // take the chunks from, made afresh (a range run again starts at its
    // first chunk).
    std::vector<std::unique_ptr<QProcess>> startWorkers(const GridShare& range, int jobs) {
        const std::string folder = scratch_.path().toStdString();
        std::string error;
        if (!SharedCounter::Create(JoinPath(folder, GridClaimsFile), error)) throw Stop{error};
        workerReports_.clear();
        for (int k = 0; k < jobs; ++k) {
            workerReports_.push_back(JoinPath(folder, "worker" + std::to_string(k) + ".json"));
            QFile::remove(QString::fromStdString(workerReports_.back()));
        }
        std::vector<std::unique_ptr<QProcess>> workers(static_cast<std::size_t>(jobs));
        // The workers' own scratch folders lie inside this run's, which is
        // removed whatever happens to them.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", scratch_.path());
        for (std::size_t k = 0; k < workers.size(); ++k) {
            auto& p = workers[k];
            p = std::make_unique<QProcess>();
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments(workerArguments(range, jobs, workerReports_[k]));
            p->setProcessEnvironment(environment);
            p->setChildProcessModifier(PrepareWorkerProcess);
            p->start();
        }
        for (std::size_t k = 0; k < workers.size(); ++k) {
            QProcess& p = *workers[k];
            if (!p.waitForStarted()) {
                const std::string why =
                    workerName(k, workers.size()) + " could not be started: " + p.errorString().toStdString();
                stopWorkers(workers);
                throw Stop{why};
            }
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->workers.push_back(p.processId());
        }
        return workers;
    }

    // The workers started early, when they run this very range with as many
    // workers; none otherwise (any started early are then stopped).
    std::vector<std::unique_ptr<QProcess>> takeEarlyWorkers(const GridShare& range, int jobs) {
        std::vector<std::unique_ptr<QProcess>> workers = std::move(earlyWorkers_);
        earlyWorkers_.clear();
        if (static_cast<int>(workers.size()) == jobs && earlyRange_.First == range.First &&
            earlyRange_.Last == range.Last)
            return workers;
        if (!workers.empty()) stopWorkers(workers);
        return {};
    }

    // While a stop signal is handled, the signal thread keeps what was
    // finished and ends the process; this thread only waits for that.
    void waitWhileStopping() const {
        while (kept_->stopping) QThread::msleep(100);
    }

    static bool WorkerSucceeded(const QProcess& p) {
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Ends every worker still running and forgets them all.
    void stopWorkers(std::vector<std::unique_ptr<QProcess>>& workers) {
        for (auto& p : workers)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        std::lock_guard<std::mutex> hold(kept_->lock);
        kept_->workers.clear();
    }

    void forgetWorkersPoints() {
        std::lock_guard<std::mutex> hold(kept_->lock);
        kept_->keepWorkersPoints = nullptr;
    }

    // The chunks in the workers' report files, in the workers' order. A worker
    // that started after every chunk was taken wrote no report. With strict,
    // a report that cannot be read stops the run; without (a search being
    // stopped), it counts as none.
    std::vector<GridWorkerReport> workersChunks(bool strict) const {
        std::vector<GridWorkerReport> chunks;
        for (const std::string& file : workerReports_) {
            if (strict && !QFile::exists(QString::fromStdString(file))) continue;
            std::vector<GridWorkerReport> taken;
            std::string error;
            if (!ReadGridWorkerChunks(file, taken, error)) {
                if (strict) throw Stop{error};
                continue;
            }
            chunks.insert(chunks.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
        }
        return chunks;
    }

    // The points the workers have finished, in the grid's order, as the
    // file to keep if the search stops now: every chunk reported (a report
    // not yet written counts as none; one killed while written keeps its
    // earlier write), as far as they run on from the first point.
    void keepWorkersPoints(const GridAxis& rows, const GridAxis& cols, const std::tm& start) {
        std::vector<GridWorkerReport> chunks = workersChunks(false);
        long finished = 0;
        for (const GridWorkerReport& chunk : chunks) finished += static_cast<long>(chunk.points.size());
        const std::vector<GridWorkerReport> reports = JoinGridChunks(std::move(chunks));
        std::string text;
        const long points = ComposeFinishedGridPoints(reports, rows, cols, start, text);
        std::lock_guard<std::mutex> hold(kept_->lock);
        kept_->text = text;
        kept_->points = points;
        kept_->notKept = std::max(0L, finished - points);
    }

    // ---- The search over the ranks of mpirun ----

    // Rank k runs share k (alone, or over --jobs local worker processes) and
    // sends its result to rank 0, which merges every share in order and
    // writes the one file. A share that fails, or sends what cannot be
    // trusted, makes rank 0 keep the finished points, say which share failed
    // and why, and stop the job.
    void rankSearch(const GridAxis& rows, const GridAxis& cols) {
        MpiRanks& mpi = *ranks_;
        const long points = static_cast<long>(rows.Steps + 1) * (cols.Steps + 1);
        const std::vector<GridShare> shares = SplitGrid(points, mpi.size());
        if (mpi.rank() >= static_cast<int>(shares.size())) return;  // more ranks than points
        const int k = mpi.rank();
        const GridShare share = shares[static_cast<std::size_t>(k)];
        // One process per rank unless --jobs says otherwise: mpirun puts a
        // rank on each core it is given and binds it there. Never more
        // workers than the share has points, as SplitGrid would cut it.
        const int jobs = r_.jobs > 0 ? r_.jobs : 1;
        const int workers = static_cast<int>(std::min<long>(jobs, share.Last - share.First + 1));
        const std::tm start = CurrentDateTime();
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->output = r_.output;
            kept_->scratch = scratch_.path().toStdString();
        }

        std::unique_ptr<GridShareGatherer> gather;
        if (k == 0) gather = std::make_unique<GridShareGatherer>(mpi, shares, cols, workers);
        GridShareResult own{k, share, {}, {}};
        Progress bar("Grid search");
        long ownDone = 0;
        auto slowestPoint = std::chrono::duration<double>(0);
        auto last = std::chrono::steady_clock::now();
        auto afterPoints = [&](long finished) {
            const auto now = std::chrono::steady_clock::now();
            if (finished > 0) slowestPoint = std::max(slowestPoint, std::chrono::duration<double>(now - last) / finished);
            last = now;
            ownDone += finished;
            for (long n = 0; n < finished && k != 0; ++n) mpi.send(0, ShareProgressTag, std::to_string(k));
            if (k != 0) return;
            gather->poll();
            keepFinished(rows, cols, start, own, *gather, shares);
            bar.update(static_cast<double>(ownDone + gather->pointsDone()) / points, true);
        };
        try {
            if (workers == 1) {
                own.reports.resize(1);
                computeShare(share, own.reports[0], [&] { afterPoints(1); });
            } else {
                own.reports = runWorkers(share, workers, afterPoints);
            }
        } catch (const Stop& stop) {
            own.failure = stop.why;
        }
        if (k != 0) {
            mpi.send(0, ShareResultTag, GridShareResultBytes(own));
            return;
        }
        if (!own.failure.empty()) rankFault(GridShareName(shares, 0) + " failed: " + own.failure);
        const double catchUp = slowestPoint.count();
        if (!gather->waitForAll(std::chrono::duration<double>(std::max(120.0, 30 * catchUp)),
                                std::chrono::duration<double>(catchUp))) {
            keepFinished(rows, cols, start, own, *gather, shares);
            rankFault(gather->error());
        }
        bar.finish();
        std::vector<GridWorkerReport> all = own.reports;
        const std::vector<GridWorkerReport> rest = gather->reportsAfterShareZero();
        all.insert(all.end(), rest.begin(), rest.end());
        std::string text, why;
        if (!MergeGridReports(all, rows, cols, start, text, why)) {
            std::fprintf(stderr, "orvande: %s; the search is run again in one process.\n", why.c_str());
            return serialSearch(points);
        }
        {
            std::lock_guard<std::mutex> hold(kept_->lock);
            kept_->text = text;
            kept_->points = points;
        }
        writeFile(r_.output, QByteArray::fromStdString(text));
    }

    // The points finished so far in the serial order, for the file rank 0
    // keeps when the search stops part-way.
    void keepFinished(const GridAxis& rows, const GridAxis& cols, const std::tm& start,
                      const GridShareResult& own, const GridShareGatherer& gather,
                      const std::vector<GridShare>& shares) {
        std::vector<GridWorkerReport> reports = own.reports;
        const std::vector<GridWorkerReport> rest = gather.reportsAfterShareZero();
        reports.insert(reports.end(), rest.begin(), rest.end());
        std::string text;
        const long kept = ComposeFinishedGridPoints(reports, rows, cols, start, text);
        std::string unfinished;
        for (std::size_t k = 0; k < shares.size(); ++k)
            if (shares[k].Last >= kept) unfinished += (unfinished.empty() ? "" : ", ") + GridShareName(shares, static_cast<int>(k));
        std::lock_guard<std::mutex> hold(kept_->lock);
        kept_->text = text;
        kept_->points = kept;
        kept_->unfinished = unfinished;
    }

    // Rank 0 writes the finished points, says what failed and stops every rank.
    [[noreturn]] void rankFault(const std::string& why) {
        std::string message = why + "; " + writeKeptRows(*kept_);
        printError(message);
        std::fflush(nullptr);
        ranks_->abortJob(ExitFailed);
    }

    CommandRequest& r_;  // a grid's ranges around the system are filled in
    MpiRanks* ranks_;
    KeptGridRows* kept_;
    QTemporaryDir scratch_;
    std::vector<std::string> workerReports_;  // the report files of the workers of runWorkers
    std::string observedCopy_;  // the observed curve as read once, in the scratch folder
    GridShare earlyRange_;                                 // the range of the workers started early
    std::vector<std::unique_ptr<QProcess>> earlyWorkers_;  // started early, not yet taken by the search
    std::unique_ptr<MainWindow> w_;
    std::vector<std::string> messages_;
};

// A rank that stops before or outside its share tells rank 0 why, as its
// share's result; rank 0 itself stops the job, so that no rank waits for it.
void reportRankFailure(MpiRanks& ranks, const CommandRequest& request, const Stop& stop) {
    std::fflush(nullptr);
    if (ranks.rank() == 0) ranks.abortJob(stop.status);
    long units = std::max(1L, request.observer.starts);  // a fit's starts
    GridAxis rows, cols;
    if (request.command == Command::Grid) {
        if (!requestedAxes(request, rows, cols)) return;  // every rank refuses the same steps
        units = static_cast<long>(rows.Steps + 1) * (cols.Steps + 1);
    }
    const std::vector<GridShare> shares = SplitGrid(units, ranks.size());
    if (ranks.rank() >= static_cast<int>(shares.size())) return;
    ranks.send(0, ShareResultTag,
               ShareFailureBytes(ranks.rank(), shares[static_cast<std::size_t>(ranks.rank())], stop.why));
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandRequest request;
    std::string error;
    if (!ParseCommandLine(args, request, error)) {
        printError(error);
        return ExitUsage;
    }
    if (request.help) {
        std::fputs(CommandHelp(request.command).c_str(), stdout);
        return ExitDone;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qInstallMessageHandler(quietQtMessages);
    // A grid search or a fit started by mpirun runs as one of its ranks; the
    // search's local workers and every other run never touch MPI.
    std::unique_ptr<MpiRanks> ranks;
    static KeptGridRows& kept = *new KeptGridRows;  // reached by the signal thread until the end
    const bool split = (request.command == Command::Grid && request.workerOut.empty()) ||
                       request.command == Command::Fit;
    if (split && StartedByMpiLauncher()) {
        BlockStopSignals();  // before MPI and Qt start threads of their own
        ranks = MpiRanks::Start(error);
        if (!ranks) {
            printError(error);
            return ExitFailed;
        }
        const bool first = ranks->rank() == 0;
        const bool fit = request.command == Command::Fit;
        WatchStopSignals([first, fit](int signal) {
            if (!first) return;
            std::string message = std::string(fit ? "the fit" : "the search") + " was stopped by " +
                                  (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                  " (mpirun stops every rank when one fails, and names it)";
            if (fit) return printError(message);
            {
                std::lock_guard<std::mutex> hold(kept.lock);
                if (!kept.unfinished.empty()) message += "; unfinished: " + kept.unfinished;
                if (!kept.scratch.empty()) QDir(QString::fromStdString(kept.scratch)).removeRecursively();
            }
            printError(message + "; " + writeKeptRows(kept));
        });
    } else if (request.workerOut.empty()) {
        // A worker is stopped by its parent; every other run keeps what it
        // can and leaves no scratch folder behind.
        BlockStopSignals();  // before Qt starts threads of its own
        WatchStopSignals([&request](int signal) { stopRun(kept, request, signal); });
    }
    parentProcess = ::getpid();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvande Pro");
    // The run fills in a grid's ranges around the system, which a failing rank reports with.
    CommandRequest runRequest = request;
    try {
        Run run(runRequest, ranks.get(), &kept);
        const int status = run.go();
        std::fflush(stdout);
        return status;
    } catch (const Stop& stop) {
        printError(stop.why);
        if (ranks) reportRankFailure(*ranks, runRequest, stop);
        return stop.status;
    }
}

}  // namespace orv
