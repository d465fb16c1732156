// The grid search's ranges around the loaded system and what a search leaves
// for the user: the panel back where it was, the best cell named and ready to
// apply, and the map of the measure shown and written beside the grid file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/grid_ranges.h"
#include "photometry/grid_search.h"
#include "platform/app_dir.h"

namespace orv {
namespace {

// The best cell in two lines of the group: both values and the measure to six
// decimals ("Best cell: Inclination = 82.5, Mass Ratio = 0.376, relative
// error 0.212421"; the RMS in magnitudes); empty when no cell has a value.
std::string bestCellCaption(const ErrorGrid& map, FitMeasure measure) {
    const GridCellRef best = BestCell(map);
    if (best.i < 0) return {};
    const std::string value = formatPattern(best.value, "0.######");
    return "Best cell: " + CellPlace(map, best) + ", " +
           (measure == FitMeasure::RelativeError ? "relative error " + value : "RMS " + value + " mag");
}

}  // namespace

// Around the system: a window about the box's value; else the preset. A list
// text that names no parameter leaves the boxes alone.
void MainWindow::applyGridRange(const QComboBox* list, QLineEdit* initial, QLineEdit* final, QLineEdit* steps) {
    const int k = GridPresetIndex(list->currentText().toStdString());
    if (k < 0) return;
    if (chkAround->isChecked()) {
        const QLineEdit* box = Form->findChild<QLineEdit*>(GridPresets[k].Box);
        const GridRangeTexts range = GridRangeAroundTexts(k, boxValue(box));
        setText(initial, range.Initial);
        setText(final, range.Final);
        setText(steps, range.Steps);
        return;
    }
    initial->setText(GridPresets[k].Initial);
    final->setText(GridPresets[k].Final);
    steps->setText(GridPresets[k].Steps);
}

void MainWindow::chkAround_Click() {
    applyGridRange(cmbParameter, txtInitial, txtFinal, txtSteps);
    applyGridRange(cmbParameter2, txtInitial2, txtFinal2, txtSteps2);
}

// After the file's heading, before the first point: the boxes the search and the refreshes of its
// points may change, and an empty map of the grid to be filled cell by cell.
MainWindow::GridOutcome MainWindow::startGridOutcome(const GridAxis& rows, const GridAxis& cols, QLineEdit* box1,
                                                     QLineEdit* box2, const std::string& gridFile) {
    GridOutcome o;
    for (QLineEdit* box : {Qratio, txtIota, txtN1, txtRadius1, txtLimb1, txtTemp1, txtRadius2, txtLimb2, txtTemp2})
        o.panel.emplace_back(box, text(box));
    o.box1 = box1;
    o.box2 = box2;
    // The map beside the grid file, under its name.
    o.png = gridFile.substr(0, gridFile.size() - 4) + ".png";
    ErrorGrid& map = o.map;
    map.rowName = cmbParameter->currentText().toStdString();
    map.columnName = cmbParameter2->currentText().toStdString();
    if (GridMeasure != FitMeasure::RelativeError) {
        const std::string legend = FitMeasureLegend(GridMeasure);  // "Measure: ..."
        map.measure = legend.substr(legend.find(": ") + 2);
    }
    // A map of at most four million cells (32 MB); a larger grid has none.
    if (static_cast<double>(rows.Steps + 1) * (cols.Steps + 1) <= 4e6) {
        for (int i = 0; i <= rows.Steps; ++i) map.rows.push_back(rows.Value(i));
        for (int j = 0; j <= cols.Steps; ++j) map.columns.push_back(cols.Value(j));
    }
    map.cells.assign(map.rows.size(), std::vector<double>(map.columns.size(), std::nan("")));
    // No best cell to apply while a search runs: its points set the same boxes.
    // Nor another measure: every cell of a file holds the same one.
    cmdApplyBest->setEnabled(false);
    cmbGridMeasure->setEnabled(false);
    lblGridBest->clear();
    return o;
}

std::string MainWindow::concludeGridSearch(const GridOutcome& outcome, bool complete) {
    for (const auto& [box, before] : outcome.panel) setText(box, before);
    cmbGridMeasure->setEnabled(true);
    Refresh_Click();
    gridOutcome_ = outcome;
    const std::string best = bestCellCaption(outcome.map, GridMeasure);
    if (outcome.map.rows.empty())
        lblGridBest->setText("A grid of more than four million points has no map or best cell here; the file holds "
                             "its table.");
    else if (best.empty())
        lblGridBest->setText("No grid point could be compared, so there is no best cell.");
    else
        lblGridBest->setText(QString::fromStdString(complete ? best : best + " (of the points finished)"));
    cmdApplyBest->setEnabled(!best.empty());
    cmdShowMap->setEnabled(!best.empty());
    if (best.empty()) return {};
    const QImage picture = DrawErrorMap(outcome.map);
    lblErrorMap->setPixmap(QPixmap::fromImage(picture));
    frameErrorMap->setWindowTitle(QString::fromStdString("Orvande Pro - Error Map - " + outcome.png));
    // The first time beside the extras panel, on the screen, so that the
    // group's "Apply Best Cell" stays in sight.
    if (!frameErrorMap->property("placed").toBool() && TestingAreaFrame->isVisible()) {
        QPoint at = TestingAreaFrame->frameGeometry().topRight() + QPoint(8, 0);
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - frameErrorMap->width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - frameErrorMap->height())));
        }
        frameErrorMap->move(at);
        frameErrorMap->setProperty("placed", true);
    }
    raisePanelWindow(frameErrorMap);
    std::string error;
    if (!WriteErrorMapPng(outcome.map, outcome.png, error))
        return "The error map was not written: " + error + "." + UserDataFolderNote();
    return {};
}

// Both boxes to the best cell (parameter 2 last, as at every grid point), then
// the refresh shows that system.
void MainWindow::cmdApplyBest_Click() {
    const GridCellRef best = BestCell(gridOutcome_.map);
    if (best.i < 0) return;
    const ErrorGrid& map = gridOutcome_.map;
    if (gridOutcome_.box1) setText(gridOutcome_.box1, formatGeneral(map.rows[static_cast<std::size_t>(best.i)]));
    if (gridOutcome_.box2) setText(gridOutcome_.box2, formatGeneral(map.columns[static_cast<std::size_t>(best.j)]));
    Refresh_Click();
}

void MainWindow::cmbGridMeasure_Click() {
    GridMeasure = cmbGridMeasure->currentIndex() == 1 ? FitMeasure::Rms : FitMeasure::RelativeError;
}

void MainWindow::cmdShowMap_Click() {
    if (!lblErrorMap->pixmap().isNull()) raisePanelWindow(frameErrorMap);
}

}  // namespace orv
