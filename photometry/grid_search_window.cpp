// The differential-corrections grid search: for every pair of values of two
// model parameters, the relative error of the loaded observed curve against
// the model, written as a table to a new file in the application directory.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <climits>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/grid_search.h"
#include "photometry/observed_curve.h"
#include "photometry/observed_measure.h"
#include "platform/app_dir.h"
#include "platform/clock.h"

namespace orv {
namespace {

// The box a list's parameter is written into; nullptr for a list text that
// names no parameter.
QLineEdit* parameterBox(const QWidget* form, const QComboBox* list) {
    const int k = GridPresetIndex(list->currentText().toStdString());
    return k < 0 ? nullptr : form->findChild<QLineEdit*>(GridPresets[k].Box);
}

void appendText(QPlainTextEdit* box, const std::string& more) {
    box->setPlainText(box->toPlainText() + QString::fromStdString(more));
}

}  // namespace

void MainWindow::cmbParameter_Click() {
    applyGridRange(cmbParameter, txtInitial, txtFinal, txtSteps);
}

void MainWindow::cmbParameter2_Click() {
    applyGridRange(cmbParameter2, txtInitial2, txtFinal2, txtSteps2);
}

// One run of the search: the two axes as read from their boxes, the
// parameter boxes their values go into (nullptr for a list text that names no
// parameter), the file and the start time in days.
struct MainWindow::GridRun {
    GridAxis rows, cols;
    bool rowsRead = false, colsRead = false;
    QLineEdit* box1 = nullptr;
    QLineEdit* box2 = nullptr;
    std::string name;
    double startDays = 0;
    // The cells written, and those with a result: a search whose every cell
    // is empty has found nothing and does not say "Done!".
    mutable long cells = 0, computedCells = 0;
    // The panel before the search and the map of the cells found.
    mutable GridOutcome outcome;
};

void MainWindow::chkDC_Click() {
    GridRun run = readGridRun();
    if (!s.chkDC) {
        leaveParameter1AtFinal(run);
        return;
    }
    if (!gridSearchCanStart(run)) return;
    // A click runs this handler from inside the box's own click, which would
    // redraw the box only after the search: it is redrawn now, checked, so that
    // clearing it to stop makes sense while the search runs.
    chkDC->update();
    if (!startGridFile(run)) return;
    run.outcome = startGridOutcome(run.rows, run.cols, run.box1, run.box2, run.name);
    std::string failure;
    {
        // In an unseen window only the last comparison table is ever read.
        struct HeldTables {
            MainWindow& w;
            explicit HeldTables(MainWindow& window) : w(window) { w.holdErrorTable_ = !w.updatesEnabled(); }
            ~HeldTables() {
                w.holdErrorTable_ = false;
                w.writeHeldErrorTable();
            }
        } held(*this);
        failure = visitGridPoints(run);
    }
    finishGridSearch(run, failure);
}

MainWindow::GridRun MainWindow::readGridRun() const {
    GridRun run;
    run.rowsRead = ReadGridAxis(text(txtInitial), text(txtFinal), text(txtSteps), run.rows);
    run.colsRead = ReadGridAxis(text(txtInitial2), text(txtFinal2), text(txtSteps2), run.cols);
    run.box1 = parameterBox(Form, cmbParameter);
    run.box2 = parameterBox(Form, cmbParameter2);
    return run;
}

// The box was cleared, by the user during a search or by its end: the rows are
// run through once more, which leaves parameter 1 at its final value.
void MainWindow::leaveParameter1AtFinal(const GridRun& run) {
    if (run.rowsRead && run.colsRead && run.box1)
        for (int i = 0; i <= run.rows.Steps; ++i) setText(run.box1, formatGeneral(run.rows.Value(i)));
}

// The box is cleared without a second run of the handler, and the reason shown.
void MainWindow::refuseGridSearch(const std::string& why) {
    setCheckWithoutHandler(CheckBox::chkDC, false);
    Message(why, MsgButtons::OK);
}

// A search that cannot give a true table does not start and writes no file.
bool MainWindow::gridSearchCanStart(const GridRun& run) {
    if (s.ObsCount <= 0) {
        refuseGridSearch(
            "The search compares the model with an observed light curve, and none is loaded.\n"
            "Load one first with File, Load Light Curve...");
        return false;
    }
    const std::string stepsRule =
        " must hold a whole number of steps from 1 to " + std::to_string(MaxGridSteps) + ".";
    if (!run.rowsRead) {
        refuseGridSearch("The Steps box of Parameter #1" + stepsRule);
        return false;
    }
    if (!run.colsRead) {
        refuseGridSearch("The Steps box of Parameter #2" + stepsRule);
        return false;
    }
    // Both ends finite, but their distance not: no step could be taken.
    for (const auto& [axis, name] : {std::pair{&run.rows, "Parameter #1"}, std::pair{&run.cols, "Parameter #2"}})
        if (!std::isfinite(axis->Final - axis->Initial)) {
            refuseGridSearch(std::string("The range of ") + name +
                             " (from Initial to Final) is too large to be divided into steps.");
            return false;
        }
    return true;
}

// The animation pauses; the file is named after the start time and begins
// with the heading and the legend. A file that cannot be written leaves the
// animation as it was and refuses the search.
bool MainWindow::startGridFile(GridRun& run) {
    const bool animating = s.AnimCheck, ticking = Timer1->isActive();
    setCheckedAndRun(AnimCheck, false);  // its handler starts the timer; stopped next
    Timer1->stop();
    const std::tm start = CurrentDateTime();
    run.startDays = CurrentDays();
    run.name = JoinPath(ApplicationDirectory(), GridFileName(start));
    std::error_code ec;
    const bool existed = std::filesystem::exists(run.name, ec);
    const std::string measureLine =
        GridMeasure == FitMeasure::RelativeError ? std::string() : FitMeasureLegend(GridMeasure) + "\r\n";
    if (!AppendToFile(run.name, GridHeadingLine(start) + "\r\n" + GridLegend + "\r\n" + measureLine)) {
        if (!existed && std::filesystem::is_regular_file(run.name, ec))
            std::filesystem::remove(run.name, ec);
        setCheckedAndRun(AnimCheck, animating);
        if (ticking)
            Timer1->start();
        else
            Timer1->stop();
        refuseGridSearch("The error grid file " + run.name +
                         " cannot be written, so the search did not start." + UserDataFolderNote());
        return false;
    }
    Text2->setPlainText(QString::fromStdString("Saved As " + run.name + "\n" + GridLegend + "\n"));
    return true;
}

// Rows i (parameter 1, y) and columns j (parameter 2, x). A share of the
// search (GridFirstPoint..GridLastPoint) sets and refreshes the points before
// it without comparing them, so that its first point starts from the boxes the
// whole search leaves there, and skips the points after it. The bounds are
// read at every point: onGridPoint may move them on to a later range. Returns
// why the search stopped, empty when it ran to its end or was cleared.
std::string MainWindow::visitGridPoints(const GridRun& run) {
    bool rowOpen = false;
    std::string failure;
    for (int i = 0; i <= run.rows.Steps && failure.empty(); ++i) {
        const double y = run.rows.Value(i);
        for (int j = 0; j <= run.cols.Steps && failure.empty(); ++j) {
            const long point = static_cast<long>(i) * (run.cols.Steps + 1) + j;
            const long firstPoint = GridFirstPoint;
            const long lastPoint = GridLastPoint < 0 ? LONG_MAX : GridLastPoint;
            if (point == firstPoint && s.chkDC && onGridHandOff) onGridHandOff();
            if (run.box1) setText(run.box1, formatGeneral(y));
            if (!s.chkDC || point > lastPoint) continue;  // cleared: the rest of the grid is skipped
            if (run.box2) setText(run.box2, formatGeneral(run.cols.Value(j)));
            if (point < firstPoint) {
                CatchUpRefresh();  // the boxes this share starts from, without the frame
                continue;
            }
            Refresh_Click();
            if (!compareGridPoint()) {
                failure = "The search has stopped at row " + std::to_string(i) + ", column " +
                          std::to_string(j) +
                          ": the observed light curve could not be read again.\n" +
                          "The error grid file " + run.name + " keeps the rows finished so far.";
                break;
            }
            failure = recordGridPoint(run, i, j, y, rowOpen);
        }
    }
    // A search stopped inside a row still ends the file with a whole line.
    if (rowOpen) AppendToFile(run.name, "\r\n");
    return failure;
}

// The comparison at one point: setting the box loads the curve with rendering
// and compares; the box clears itself; one more reload without rendering; then
// pending events run once. False when the observed file could not be read again.
bool MainWindow::compareGridPoint() {
    RelErrorComputed = false;
    ObsLoadFailed = false;
    setCheckedAndRun(chkError, true);  // loads, renders, compares; clears itself
    if (!ObsLoadFailed) chkError_Click();
    letEventsRun();  // events run: clearing " Activate" stops the search
    return !ObsLoadFailed;
}

// The point's cell in the file (with the parameter line and the column header
// before the first point, the row's completion time after its last column) and
// the progress box; then pending events run once. Returns why the search must
// stop, empty when the file took the point.
std::string MainWindow::recordGridPoint(const GridRun& run, int i, int j, double y, bool& rowOpen) {
    std::string parameters;
    if (i == 0 && j == 0) {
        parameters = GridParameterLine(
            {text(Qratio), text(txtIota), text(txtRadius1), text(txtRadius2), text(txtTemp1),
             text(txtTemp2), text(txtLimb1), text(txtLimb2), text(txtN1),
             cmbParameter->currentText().toStdString(), cmbParameter2->currentText().toStdString()});
        const std::string header = GridColumnHeader(run.cols);
        appendText(Text2, parameters + "\n\n" + header.substr(0, header.rfind(",Completed At")));
    }
    // A point whose comparison had no result (a curve without range) is an
    // empty field, not the error of an earlier point.
    double measured = s.RelError;
    const bool computed = GridMeasure == FitMeasure::RelativeError
                              ? RelErrorComputed
                              : ObservedCurveMeasure(s, GridMeasure, measured);
    const std::string cell = GridCell(computed, measured);
    ++run.cells;
    if (computed) {
        ++run.computedCells;
        auto& cells = run.outcome.map.cells;  // empty for a grid too large to map
        if (static_cast<std::size_t>(i) < cells.size())
            cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = measured;
    }
    const std::string completedAt =
        j == run.cols.Steps ? formatDateTime(CurrentDateTime(), "h:mm:ss") : std::string();
    rowOpen = j != run.cols.Steps;
    if (!AppendToFile(run.name, GridPointText(i, j, y, run.cols, parameters, cell, completedAt)))
        return "The error grid file " + run.name +
               " cannot be written any more, so the search has stopped at row " + std::to_string(i) +
               ", column " + std::to_string(j) + "." + UserDataFolderNote();
    if (onGridPoint) onGridPoint(i, j, parameters, cell, completedAt);
    Text2->setPlainText(QString::fromStdString(
        GridProgressText(i, run.rows.Steps, j, run.cols.Steps, CurrentDays() - run.startDays)));
    letEventsRun();  // events run: clearing " Activate" stops the search
    return {};
}

// A stopped search shows why; a finished one says where the file is and
// "Done!". Either way clearing the box runs its handler once more, which leaves
// parameter 1 at its final value; then the panel returns to where it was
// before the search, the best cell is named and the map shown, and last the
// message.
void MainWindow::finishGridSearch(const GridRun& run, const std::string& failure) {
    // A share of a split search is judged with the whole grid, and leaves its
    // boxes at its last point.
    const bool share = GridFirstPoint > 0 || GridLastPoint >= 0;
    std::string message;
    bool complete = false;
    if (!failure.empty()) {
        setCheckedAndRun(chkDC, false);
        message = failure;
    } else if (s.chkDC && !share && run.cells > 0 && run.computedCells == 0) {
        setCheckedAndRun(chkDC, false);
        message = NoGridPointComparedMessage(s) + "\nThe error grid file " + run.name + " holds the empty table.";
    } else if (s.chkDC) {
        appendText(Text2, "Saved As " + run.name + "\n");
        setCheckedAndRun(chkDC, false);
        message = "Done!";
        complete = true;
    }
    if (!share) {
        const std::string mapFailure = concludeGridSearch(run.outcome, complete);
        if (!mapFailure.empty()) Message(mapFailure, MsgButtons::OK);
    }
    if (!message.empty()) Message(message, MsgButtons::OK);
}

}  // namespace orv
