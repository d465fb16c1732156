/*
 * Builds the fold panel, draws its periodogram and runs its two jobs: a period search on a worker
 * thread, and the fold, which is done on the window's thread. A search reads the file and the
 * boxes, hands copies to the worker and gets its result back through a queued call to
 * finishSearch, which fills the Period and Epoch boxes. The fold shares nothing with the search
 * but those boxes: it gives the file name to PrepareObservedCurve, then writes and loads the
 * folded curve. A joinable worker_ stands for a search not yet finished, and stop_ asks it to end.
 * Widgets are touched on the window's thread only.
 */
#include "ui/fold_panel_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/number_format.h"
#include "photometry/folding.h"
#include "photometry/observed_curve.h"
#include "photometry/time_series.h"
#include "platform/app_dir.h"
#include "platform/safe_file.h"
#include "ui/observer_commands.h"
#include "ui/panel_controls_window.h"

namespace orv {
namespace {

using panel::box;
using panel::button;
using panel::label;
using panel::list;

// A box holding only blanks comes back as an empty string, which the callers take as nothing
// given.
std::string trimmed(const QLineEdit* b) { return b->text().trimmed().toStdString(); }

// A positive number of days in a box; false when the box holds anything else.
bool positiveNumber(const QLineEdit* b, double& v) {
    // The finite test keeps out infinity, which would pass v > 0; zero and negative numbers fail
    // the last test. Callers must not use v after a false.
    return parseStrict(trimmed(b), v) && std::isfinite(v) && v > 0;
}

// The period as the boxes show it: nine decimals (a microday over a thousand
// cycles is a thousandth of a cycle), trailing zeros dropped.
std::string periodText(double p) {
    // With no decimals left, the pattern can leave its point at the end ("2." for 2 days), so that
    // is dropped too.
    std::string t = formatPattern(p, "0.#########");
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// A new name in the application directory: "Folded" + date and time + ".csv",
// with "-2", "-3", ... when one of that second exists, so that no folded curve
// written before is overwritten.
std::string newFoldedPath() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const std::string stem = JoinPath(ApplicationDirectory(), "Folded" + formatDateTime(t, "yyyyMMddhhmmss"));
    std::string path = stem + ".csv";
    for (int k = 2; QFileInfo::exists(QString::fromStdString(path)); ++k) path = stem + "-" + std::to_string(k) + ".csv";
    return path;
}

}  // namespace

PeriodogramView::PeriodogramView(QWidget* parent) : QWidget(parent) {
    setObjectName("periodogram");
    // paintEvent draws no background of its own; the white comes from the palette's Window colour,
    // which Qt fills in only with this switched on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PeriodogramView::setSearch(const PeriodSearchResult& r) {
    search_ = r;
    // Equal ends mean that there is nothing to draw: xOfPeriod then answers -1 and paintEvent
    // shows its prompt. A result with no positive frequency, or with just one, ends that way.
    minLog_ = maxLog_ = 0;
    for (double f : r.frequencies)
        if (f > 0) {
            // The search works in cycles per day and the axis in days: a frequency of 0.5 is a
            // period of 2 days, at 0.301 on the axis. The test above keeps zero out of the
            // division.
            const double l = std::log10(1 / f);
            if (minLog_ == maxLog_ && minLog_ == 0) minLog_ = maxLog_ = l;
            minLog_ = std::min(minLog_, l);
            maxLog_ = std::max(maxLog_, l);
        }
    update();
}

// Zero, or a period outside the drawn range, needs no special case: xOfPeriod answers -1 for it
// and no line is drawn.
void PeriodogramView::setMarkedPeriod(double periodDays) {
    marked_ = periodDays;
    update();
}

// Margins: room for the period labels below and theta's scale on the left.
constexpr int Left = 30, Right = 6, Top = 6, Bottom = 18;

// Maps log10 of the period linearly onto the plot's width. In a widget 340 wide the plot has 304
// pixels, so with a range of 0.1 to 10 days a period of 1 day falls at 30 + 1/2 * 304 = 182. Valid
// answers start at Left, which leaves -1 free to mean none.
double PeriodogramView::xOfPeriod(double periodDays) const {
    // Written as a negated test so that a NaN period is turned away as well as zero and negative
    // ones.
    if (!(periodDays > 0) || maxLog_ <= minLog_) return -1;
    const double l = std::log10(periodDays);
    if (l < minLog_ || l > maxLog_) return -1;
    return Left + (l - minLog_) / (maxLog_ - minLog_) * (width() - Left - Right);
}

void PeriodogramView::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setFont(QFont(font().family(), 7));
    const int w = width() - Left - Right, h = height() - Top - Bottom;
    g.setPen(Qt::gray);
    g.drawRect(Left, Top, w, h);
    if (search_.theta.empty() || maxLog_ <= minLog_) {
        g.drawText(rect(), Qt::AlignCenter, "Find Period draws the periodogram here");
        return;
    }
    // theta from 0 (a perfect fold) to the largest value found (about 1).
    double top = 0;
    // One infinite theta would flatten the whole curve onto the bottom edge, so only finite values
    // set the scale.
    for (double t : search_.theta)
        if (std::isfinite(t)) top = std::max(top, t);
    // yOf divides by top, which must not be zero when every theta is zero or unusable.
    if (top <= 0) top = 1;
    // Pixels count downwards, so theta 0 lies on the bottom edge and the largest on the top one.
    // With h = 166 and top = 1, a theta of 0.25 is drawn at 6 + 166 - 41.5 = 130.5.
    auto yOf = [&](double t) { return Top + h - t / top * h; };
    g.setPen(Qt::black);
    g.drawText(0, Top, Left - 3, 12, Qt::AlignRight, QString::fromStdString(formatPattern(top, "0.0#")));
    g.drawText(0, Top + h - 10, Left - 3, 12, Qt::AlignRight, "0");
    // Decades and their halves along the period axis.
    for (int d = static_cast<int>(std::floor(minLog_)); d <= static_cast<int>(std::ceil(maxLog_)); ++d)
        for (double m : {1.0, 2.0, 5.0}) {
            // Whole decades are tried and xOfPeriod drops what lies outside. For 0.3 to 8 days d
            // runs from -1 to 1, giving candidates from 0.1 to 50, of which 0.5, 1, 2 and 5 are
            // drawn.
            const double p = m * std::pow(10.0, d);
            const double x = xOfPeriod(p);
            if (x < 0) continue;
            g.setPen(QColor(220, 220, 220));
            g.drawLine(QPointF(x, Top), QPointF(x, Top + h));
            g.setPen(Qt::black);
            g.drawText(QRectF(x - 20, Top + h + 2, 40, 12), Qt::AlignCenter, QString::fromStdString(formatGeneral(p)));
        }
    g.setPen(QColor(0, 0, 160));
    QPointF last;
    bool have = false;
    for (std::size_t k = 0; k < search_.frequencies.size(); ++k) {
        // The two lists are read in step, so theta must hold a value for each frequency.
        const double f = search_.frequencies[k], t = search_.theta[k];
        if (!(f > 0) || !std::isfinite(t)) {
            // Breaks the curve here, so that no line is drawn across a point without a usable
            // theta.
            have = false;
            continue;
        }
        const QPointF here(xOfPeriod(1 / f), yOf(t));
        if (have) g.drawLine(last, here);
        last = here;
        have = true;
    }
    // Drawn after the curve so that the red line stays visible on top of it.
    const double x = xOfPeriod(marked_);
    if (x >= 0) {
        g.setPen(QPen(Qt::red, 1));
        g.drawLine(QPointF(x, Top), QPointF(x, Top + h));
    }
    g.setPen(Qt::black);
    g.drawText(QRect(0, Top + h + 2, Left - 3, 14), Qt::AlignRight, "days");
}

// Qt::Tool makes the panel a window of its own, though its parent still owns it. The controls sit
// at fixed pixel positions, so the fixed size and the coordinates below must be changed together.
FoldPanel::FoldPanel(QWidget* window) : QFrame(window, Qt::Tool) {
    setObjectName("FoldPanel");
    setWindowTitle("Orvande Pro - Fold Time Series");
    setFixedSize(540, 404);

    label(this, "Time Series File", 8, 6, 100, 20);
    txtSeriesName = box(this, "txtSeriesName", "", 108, 6, 330,
                        "A text or CSV table of times and magnitudes or fluxes (comma, tab or blank separated, "
                        "with or without a header), or a Kepler or TESS light-curve FITS file");
    cmdBrowseSeries = button(this, "cmdBrowseSeries", "Browse...", 446, 4, 86);
    cmdBrowseSeries->setToolTip("Choose the time-series file");

    label(this, "Columns: Time", 8, 32, 84, 20);
    txtTimeColumn = box(this, "txtTimeColumn", "", 92, 32, 60,
                        "A header name or a column number from 1; empty: found by its name (time, JD, HJD, BJD, "
                        "BTJD, MJD), else the first column");
    label(this, "Value", 160, 32, 36, 20);
    txtValueColumn = box(this, "txtValueColumn", "", 196, 32, 70,
                         "A header name or a column number from 1; empty: the column named mag... or ...flux..., "
                         "else the second column");
    label(this, "Error", 274, 32, 34, 20);
    txtErrorColumn = box(this, "txtErrorColumn", "", 308, 32, 60,
                         "A header name or a column number from 1; empty: found by its name, else the third "
                         "column when there is one");
    // The order of the entries matters: both commands test for index 1 (magnitudes) and 2
    // (fluxes), and leave the unit at its default for index 0.
    cmbUnit = list(this, "cmbUnit", {"By Column Name", "Magnitudes", "Fluxes"}, 376, 32, 156,
                   "What the value column holds: found from its name (flux in the name: fluxes), or as "
                   "chosen. Fluxes become magnitudes, -2.5 log10 F");

    label(this, "Period (d)", 8, 60, 64, 20);
    txtPeriod = box(this, "txtPeriod", "", 72, 60, 100, "The orbital period in days; Find Period fills it");
    label(this, "Epoch", 180, 60, 40, 20);
    txtEpoch = box(this, "txtEpoch", "", 220, 60, 120,
                   "The time of primary minimum, in the file's time system; empty: found from the deepest "
                   "minimum of the folded curve (a fitted parabola)");
    label(this, "Bins", 348, 60, 30, 20);
    txtBins = box(this, "txtBins", "", 378, 60, 50,
                  "Average the folded curve into this many phase bins (1 to 5000); empty: every point");
    cmdUse = button(this, "cmdUse", "Use", 446, 58, 86);
    cmdUse->setToolTip("Folds the series, writes the folded phase,magnitude file in the program's folder and "
                       "loads it as the observed light curve");

    label(this, "Search From", 8, 88, 76, 20);
    txtMinPeriod = box(this, "txtMinPeriod", "0.1", 84, 88, 60, "The shortest period tried, days");
    label(this, "To", 150, 88, 20, 20);
    txtMaxPeriod = box(this, "txtMaxPeriod", "10", 170, 88, 60, "The longest period tried, days");
    cmdFindPeriod = button(this, "cmdFindPeriod", "Find Period", 238, 86, 100);
    cmdFindPeriod->setToolTip("Phase dispersion minimisation over the range; the best period is checked at "
                              "twice its value, since an eclipsing binary shows two minima an orbit");
    cmdCloseFold = button(this, "cmdCloseFold", "Close", 446, 86, 86);

    periodogram = new PeriodogramView(this);
    periodogram->setGeometry(8, 116, 340, 190);
    txtPeaks = new QPlainTextEdit(this);
    txtPeaks->setObjectName("txtPeaks");
    txtPeaks->setGeometry(354, 116, 178, 190);
    txtPeaks->setReadOnly(true);
    txtPeaks->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        // The peak table is lined up with blanks, which needs a fixed-pitch font; the style hint
        // asks for one where this family is not installed.
        QFont f("Monospace");
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSizeF(8);
        txtPeaks->setFont(f);
    }
    lblFoldStatus = label(this, "", 8, 310, 524, 90);  // six lines: the read, period, epoch, bins and load
    lblFoldStatus->setObjectName("lblFoldStatus");
    lblFoldStatus->setWordWrap(true);
    lblFoldStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFoldStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    connect(cmdBrowseSeries, &QPushButton::clicked, this, [this] { cmdBrowseSeries_Click(); });
    connect(cmdFindPeriod, &QPushButton::clicked, this, [this] { cmdFindPeriod_Click(); });
    connect(cmdUse, &QPushButton::clicked, this, [this] { cmdUse_Click(); });
    connect(cmdCloseFold, &QPushButton::clicked, this, [this] { hide(); });  // a search goes on; its result fills the boxes
    // textEdited comes from the user's typing, not from setText, so code that fills or uses the
    // Period box has to set the mark itself. A half-typed or invalid number takes the mark away.
    connect(txtPeriod, &QLineEdit::textEdited, this, [this] {
        double p = 0;
        periodogram->setMarkedPeriod(positiveNumber(txtPeriod, p) ? p : 0);
    });
}

void FoldPanel::say(const QString& text) { lblFoldStatus->setText(text); }

void FoldPanel::cmdBrowseSeries_Click() {
    if (!chooseFile) return;
    const QFileInfo typed(txtSeriesName->text().trimmed());
    // The dialog starts in the folder of the typed name if that folder exists; otherwise the empty
    // string leaves the choice to the function the window supplied.
    const std::string chosen =
        chooseFile(!typed.fileName().isEmpty() && typed.absoluteDir().exists() ? typed.absolutePath().toStdString()
                                                                               : std::string());
    // An empty answer means cancelled, and the name already in the box is kept.
    if (!chosen.empty()) txtSeriesName->setText(QString::fromStdString(chosen));
}

// The worker uses this panel and its stop_, and destroying a joinable std::thread ends the
// program, so it has to be joined before the members go.
FoldPanel::~FoldPanel() { stopSearch(); }

// Blocks the window's thread until the worker returns. The result it may have queued still arrives
// while the panel lives; finishSearch then finds the thread joined and stop_ set, and leaves the
// boxes alone.
void FoldPanel::stopSearch() {
    if (!worker_.joinable()) return;
    stop_ = true;
    worker_.join();
    setSearching(false);
}

// Use is off during a search, which will rewrite the Period and Epoch boxes it reads. The search
// button stays on because it is also the way to stop.
void FoldPanel::setSearching(bool on) {
    cmdFindPeriod->setText(on ? "Stop" : "Find Period");
    cmdUse->setEnabled(!on);
}

// The file is read on the window's thread (quick even for a FITS quarter);
// the search runs on a thread of its own, its result handed back by a queued
// call, which the panel's end discards.
void FoldPanel::cmdFindPeriod_Click() {
    // The thread stays joinable until finishSearch joins it, even when its work is done. A click
    // in that short time still counts as a stop, and the result is dropped.
    if (worker_.joinable()) {
        stop_ = true;
        return say("Stopping the period search...");
    }
    const std::string path = trimmed(txtSeriesName);
    if (path.empty()) return say("Type the name of a time-series file (or Browse...).");
    PeriodSearchOptions options;
    if (!positiveNumber(txtMinPeriod, options.minPeriodDays) || !positiveNumber(txtMaxPeriod, options.maxPeriodDays) ||
        options.minPeriodDays >= options.maxPeriodDays)
        return say("The search range must be two positive numbers of days, the first the smaller.");
    ColumnChoice choice;
    choice.time = trimmed(txtTimeColumn);
    choice.value = trimmed(txtValueColumn);
    choice.error = trimmed(txtErrorColumn);
    if (cmbUnit->currentIndex() == 1) choice.unit = BrightnessUnit::Magnitude;
    if (cmbUnit->currentIndex() == 2) choice.unit = BrightnessUnit::Flux;

    TimeSeries series;
    std::string error;
    if (!ReadTimeSeriesFile(path, choice, series, error))
        return say(QString::fromStdString("The time series was not read.\n" + error));
    TimeSeries m = InMagnitudes(series);
    std::string report = TimeSeriesSummary(series);
    // The count after conversion includes what the read had already skipped, so the difference is
    // what the conversion dropped: 3 before and 8 after reports 5 fluxes.
    if (m.skipped > series.skipped)
        report += "; " + std::to_string(m.skipped - series.skipped) + " fluxes not positive, skipped";

    // An earlier stop leaves the flag set, so it is cleared before the thread starts. The options
    // carry its address, not its value, which is how a later click reaches the running search.
    stop_ = false;
    options.stop = &stop_;
    setSearching(true);
    say(QString::fromStdString(report + "\nSearching for the period (Stop ends the search)..."));
    // The thread gets its own series, options and report, so later edits in the boxes don't affect
    // it. Assigning to worker_ needs the old thread joined, which the test at the top of this
    // method ensures.
    worker_ = std::thread([this, m = std::move(m), options, report] {
        const PeriodSearchResult found = FindPeriod(m, options);
        const EpochResult epoch = found.found ? EpochOfPrimaryMinimum(m, found.periodDays) : EpochResult{};
        // Queued with the panel as its context, the call runs on the panel's thread, where widgets
        // may be changed.
        QMetaObject::invokeMethod(
            this, [this, found, epoch, report, options] { finishSearch(found, epoch, report, options); },
            Qt::QueuedConnection);
    });
}

void FoldPanel::finishSearch(const PeriodSearchResult& found, const EpochResult& epoch, const std::string& report0,
                             const PeriodSearchOptions& options) {
    // Not joinable when stopSearch has already waited for the thread; joining twice would throw.
    if (worker_.joinable()) worker_.join();  // it has handed over its result
    setSearching(false);
    std::string report = report0;
    // Tested before the result is looked at, so that whatever a stopped search returned never
    // reaches the boxes or the plot.
    if (stop_) return say(QString::fromStdString(report + "\nThe period search was stopped; the boxes are as they were."));
    if (!found.found)
        return say(QString::fromStdString(report + "\nNo period found between " + formatGeneral(options.minPeriodDays) +
                                          " and " + formatGeneral(options.maxPeriodDays) +
                                          " days (too few observations, or one time only)."));
    periodogram->setSearch(found);
    periodogram->setMarkedPeriod(found.periodDays);
    std::string peaks = "period (d)    theta\n";
    for (const PeriodPeak& p : found.peaks)
        peaks += formatPattern(p.periodDays, "0.000000000") + " " + formatPattern(p.theta, "0.0000") + "\n";
    txtPeaks->setPlainText(QString::fromStdString(peaks));
    txtPeriod->setText(QString::fromStdString(periodText(found.periodDays)));
    report += "\nPeriod: " + periodText(found.periodDays) + " d";
    // periodDays is already the doubled value: with 0.8 d in the box, the note gives 0.4 d as the
    // best dispersion's period.
    if (found.doubled)
        report += " (twice the best dispersion's " + periodText(found.periodDays / 2) +
                  " d: folded on that the curve shows one minimum a cycle, and an eclipsing binary has two an orbit)";
    if (epoch.found) {
        txtEpoch->setText(QString::fromStdString(formatPattern(epoch.epoch, "0.######")));
        report += "\nEpoch of primary minimum: " + formatPattern(epoch.epoch, "0.######") + " (parabola fit)";
    } else {
        // An epoch left from before would be taken by cmdUse_Click as given and applied to the new
        // period.
        txtEpoch->clear();
        report += "\nNo minimum clear enough to fix the epoch on: type one.";
    }
    say(QString::fromStdString(report));
}

// Checks the boxes, then folds, writes and loads; each failure ends the method with its own
// message, so later steps can rely on the earlier ones. The series is read from its file, so no
// search is needed first.
void FoldPanel::cmdUse_Click() {
    ObserverRequest o;
    o.input = trimmed(txtSeriesName);
    if (o.input.empty()) return say("Type the name of a time-series file (or Browse...).");
    if (!positiveNumber(txtPeriod, o.periodDays))
        return say("The period must be a positive number of days (type it, or Find Period).");
    o.periodGiven = true;
    if (!trimmed(txtEpoch).empty()) {
        // Unlike the period, an epoch may be zero or negative; it only has to be finite.
        if (!parseStrict(trimmed(txtEpoch), o.epoch) || !std::isfinite(o.epoch))
            return say("The epoch must be a number (a time of primary minimum), or empty to find it.");
        o.epochGiven = true;
    }
    if (!trimmed(txtBins).empty()) {
        bool ok = false;
        o.bins = txtBins->text().trimmed().toLong(&ok);
        // toLong fails on text such as "12.5" or "ten". The upper limit is the number of points a
        // light curve can hold.
        if (!ok || o.bins < 1 || o.bins > MaxObservedPoints)
            return say(QString("Bins must be a whole number from 1 to %1, or empty for every point.").arg(MaxObservedPoints));
    }
    o.timeColumn = trimmed(txtTimeColumn);
    o.valueColumn = trimmed(txtValueColumn);
    o.errorColumn = trimmed(txtErrorColumn);
    if (cmbUnit->currentIndex() == 1) o.unit = "mag";
    if (cmbUnit->currentIndex() == 2) o.unit = "flux";

    PreparedCurve curve;
    std::string error;
    // The fold runs on the window's thread, which can't respond meanwhile. The cursor is restored
    // before the result is tested, so no early return can leave it waiting.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrepareObservedCurve(o.input, o, curve, error);
    QApplication::restoreOverrideCursor();
    if (!ok) return say(QString::fromStdString("Nothing was folded.\n" + error));
    // Once shown here, the epoch counts as given the next time; the box has to be emptied to have
    // it found again, for instance after a change of period.
    if (!o.epochGiven) txtEpoch->setText(QString::fromStdString(formatPattern(curve.epoch, "0.######")));
    periodogram->setMarkedPeriod(o.periodDays);
    std::string report = curve.report;
    while (!report.empty() && report.back() == '\n') report.pop_back();
    // Checked before a file name is made, so a curve too long to load leaves no file behind.
    if (curve.points.size() > static_cast<std::size_t>(MaxObservedPoints))
        return say(QString::fromStdString(report + "\nNothing was loaded: " + std::to_string(curve.points.size()) +
                                          " folded points, more than the " + std::to_string(MaxObservedPoints) +
                                          " a light curve holds. Give Bins (at most " +
                                          std::to_string(MaxObservedPoints) + ")."));
    const std::string path = newFoldedPath();
    if (!writeFileSafely(path, FoldedCurveCsv(curve.points), error))
        return say(QString::fromStdString(report + "\nThe folded curve was not written.\n" + error));
    // Set once the file is written, and kept even if the window then refuses to load it; the file
    // stays on disk too.
    writtenFile = path;
    // Calling an empty std::function throws, so a panel without a loader reports the curve as not
    // loaded instead.
    if (!loadCurve || !loadCurve(path))
        return say(QString::fromStdString(report + "\nThe folded curve was written to " + path +
                                          " but not loaded (the window said why)."));
    say(QString::fromStdString(report + "\n" + std::to_string(curve.points.size()) + " folded points written to " +
                               path + " and loaded as the observed light curve." + UserDataFolderNote()));
}

}  // namespace orv
