// The window's side of the fold panel: the menu entry that shows it, and the
// load of a folded curve through the window's own observed-curve loader, so
// that the comparison, the grid search and the Fit panel take it as any
// phase,magnitude file loaded with "Load Light Curve...".
#include <QComboBox>
#include <QCoreApplication>

#include "core/main_window.h"
#include "platform/app_dir.h"
#include "ui/fold_panel_window.h"

namespace orv {

void MainWindow::createFoldPanel() {
    foldPanel = new FoldPanel(this);
    foldPanel->setPalette(Form->palette());
    foldPanel->setFont(Form->font());
    foldPanel->setAutoFillBackground(true);
    foldPanel->hide();
    foldPanel->loadCurve = [this](const std::string& path) {
        // As the "Load Light Curve..." command: the comparison measures luminance.
        cmbFilter->setEditText("L");
        cmbFilter_Click();
        loadObservedFile(path);
        return !ObsLoadFailed && ObsFileName == path;
    };
    // The folder of the name typed, else the samples shipped beside the program.
    foldPanel->chooseFile = [this](const std::string& folder) {
        const std::string samples = JoinPath(QCoreApplication::applicationDirPath().toStdString(), "samples");
        return chooseFile(false, "Fold Time Series", folder.empty() ? samples : folder,
                          "Time series (*.csv *.txt *.dat *.fits *.fit *.fts);;All files (*)");
    };
}

void MainWindow::mnuFoldTimeSeries_Click() { raisePanelWindow(foldPanel); }

}  // namespace orv
