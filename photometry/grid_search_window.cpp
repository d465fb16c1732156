// The differential-corrections grid search: for every pair of values of two
// model parameters, the relative error of the loaded observed curve against
// the model, written as a table to a new file in the application directory.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <climits>
#include <filesystem>

#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/grid_search.h"
#include "photometry/observed_curve.h"
#include "platform/app_dir.h"
#include "platform/clock.h"

namespace orv {
namespace {

// The box a list's parameter is written into, in the order of GridPresets;
// nullptr for a list text that names no parameter.
QLineEdit* parameterBox(const MainWindow& w, const QComboBox* list) {
    QLineEdit* const boxes[GridPresetCount] = {w.txtIota, w.Qratio, w.txtRadius1, w.txtTemp1,
                                               w.txtTemp2};
    const int k = GridPresetIndex(list->currentText().toStdString());
    return k < 0 ? nullptr : boxes[k];
}

void applyPreset(const QComboBox* list, QLineEdit* initial, QLineEdit* final, QLineEdit* steps) {
    const int k = GridPresetIndex(list->currentText().toStdString());
    if (k < 0) return;
    initial->setText(GridPresets[k].Initial);
    final->setText(GridPresets[k].Final);
    steps->setText(GridPresets[k].Steps);
}

void appendText(QPlainTextEdit* box, const std::string& more) {
    box->setPlainText(box->toPlainText() + QString::fromStdString(more));
}

}  // namespace

void MainWindow::cmbParameter_Click() {
    applyPreset(cmbParameter, txtInitial, txtFinal, txtSteps);
}

void MainWindow::cmbParameter2_Click() {
    applyPreset(cmbParameter2, txtInitial2, txtFinal2, txtSteps2);
}

void MainWindow::chkDC_Click() {
    GridAxis rows, cols;
    const bool rowsRead = ReadGridAxis(text(txtInitial), text(txtFinal), text(txtSteps), rows);
    const bool colsRead = ReadGridAxis(text(txtInitial2), text(txtFinal2), text(txtSteps2), cols);
    QLineEdit* const box1 = parameterBox(*this, cmbParameter);
    QLineEdit* const box2 = parameterBox(*this, cmbParameter2);

    if (!s.chkDC) {
        // The box was cleared, by the user during a search or by its end: the
        // rows are run through once more, which leaves parameter 1 at its
        // final value.
        if (rowsRead && colsRead && box1)
            for (int i = 0; i <= rows.Steps; ++i) setText(box1, formatGeneral(rows.Value(i)));
        return;
    }

    // A search that cannot give a true table does not start and writes no file.
    auto refuse = [this](const std::string& why) {
        setCheckWithoutHandler(CheckBox::chkDC, false);
        Message(why, MsgButtons::OK);
    };
    if (s.ObsCount <= 0) {
        refuse(
            "The search compares the model with an observed light curve, and none is loaded.\n"
            "Load one first with File, Load Light Curve...");
        return;
    }
    const std::string stepsRule =
        " must hold a whole number of steps from 1 to " + std::to_string(MaxGridSteps) + ".";
    if (!rowsRead) {
        refuse("The Steps box of Parameter #1" + stepsRule);
        return;
    }
    if (!colsRead) {
        refuse("The Steps box of Parameter #2" + stepsRule);
        return;
    }

    // 1-4: the animation pauses; the file is named after the start time and
    // begins with the heading and the legend.
    const bool animating = s.AnimCheck, ticking = Timer1->isActive();
    AnimCheck->setChecked(false);
    Timer1->stop();
    const std::tm start = CurrentDateTime();
    const double startDays = CurrentDays();
    const std::string name = JoinPath(ApplicationDirectory(), GridFileName(start));
    std::error_code ec;
    const bool existed = std::filesystem::exists(name, ec);
    if (!AppendToFile(name, GridHeadingLine(start) + "\r\n" + GridLegend + "\r\n")) {
        if (!existed && std::filesystem::is_regular_file(name, ec))
            std::filesystem::remove(name, ec);
        AnimCheck->setChecked(animating);
        if (ticking)
            Timer1->start();
        else
            Timer1->stop();
        refuse("The error grid file " + name + " cannot be written, so the search did not start." +
               UserDataFolderNote());
        return;
    }
    Text2->setPlainText(QString::fromStdString("Saved As " + name + "\n" + GridLegend + "\n"));

    // 5: rows i (parameter 1, y) and columns j (parameter 2, x). A share of
    // the search (GridFirstPoint..GridLastPoint) sets and refreshes the points
    // before it without comparing them, so that its first point starts from the
    // boxes the whole search leaves there, and skips the points after it.
    const long firstPoint = GridFirstPoint;
    const long lastPoint = GridLastPoint < 0 ? LONG_MAX : GridLastPoint;
    bool rowOpen = false;
    std::string failure;
    for (int i = 0; i <= rows.Steps && failure.empty(); ++i) {
        const double y = rows.Value(i);
        for (int j = 0; j <= cols.Steps && failure.empty(); ++j) {
            const long point = static_cast<long>(i) * (cols.Steps + 1) + j;
            if (point == firstPoint && s.chkDC && onGridHandOff) onGridHandOff();
            if (box1) setText(box1, formatGeneral(y));
            if (!s.chkDC || point > lastPoint) continue;  // cleared: the rest of the grid is skipped
            if (box2) setText(box2, formatGeneral(cols.Value(j)));
            Refresh_Click();
            if (point < firstPoint) continue;

            // The comparison: setting the box loads the curve with rendering and
            // compares; the box clears itself; one more reload without rendering.
            RelErrorComputed = false;
            ObsLoadFailed = false;
            chkError->setChecked(true);
            if (!ObsLoadFailed) chkError_Click();
            DoEvents();
            if (ObsLoadFailed) {
                failure = "The search has stopped at row " + std::to_string(i) + ", column " +
                          std::to_string(j) +
                          ": the observed light curve could not be read again.\n" +
                          "The error grid file " + name + " keeps the rows finished so far.";
                break;
            }

            std::string parameters;
            if (i == 0 && j == 0) {
                parameters = GridParameterLine(
                    {text(Qratio), text(txtIota), text(txtRadius1), text(txtRadius2),
                     text(txtTemp1), text(txtTemp2), text(txtLimb1), text(txtLimb2), text(txtN1),
                     cmbParameter->currentText().toStdString(),
                     cmbParameter2->currentText().toStdString()});
                const std::string header = GridColumnHeader(cols);
                appendText(Text2,
                           parameters + "\n\n" + header.substr(0, header.rfind(",Completed At")));
            }
            // A point whose comparison had no result (a curve without range)
            // is an empty field, not the error of an earlier point.
            const std::string cell = GridCell(RelErrorComputed, s.RelError);
            const std::string completedAt =
                j == cols.Steps ? formatDateTime(CurrentDateTime(), "h:mm:ss") : std::string();
            rowOpen = j != cols.Steps;
            if (!AppendToFile(name, GridPointText(i, j, y, cols, parameters, cell, completedAt))) {
                failure = "The error grid file " + name +
                          " cannot be written any more, so the search has stopped at row " +
                          std::to_string(i) + ", column " + std::to_string(j) + "." +
                          UserDataFolderNote();
                break;
            }
            if (onGridPoint) onGridPoint(i, j, parameters, cell, completedAt);
            Text2->setPlainText(QString::fromStdString(
                GridProgressText(i, rows.Steps, j, cols.Steps, CurrentDays() - startDays)));
            DoEvents();
        }
    }
    // A search stopped inside a row still ends the file with a whole line.
    if (rowOpen) AppendToFile(name, "\r\n");

    if (!failure.empty()) {
        chkDC->setChecked(false);
        Message(failure, MsgButtons::OK);
        return;
    }
    // 6
    if (s.chkDC) {
        appendText(Text2, "Saved As " + name + "\n");
        chkDC->setChecked(false);
        Message("Done!", MsgButtons::OK);
    }
}

}  // namespace orv
