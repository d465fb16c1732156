// The orbit animation, the filter choice, the magnitude scale, the "Plot" tab
// and the arming of the light-curve file.
#include <QComboBox>
#include <QTimer>

#include "core/main_window.h"
#include "photometry/filters.h"

namespace orv {

void MainWindow::Timer1_Timer() {}

void MainWindow::AnimCheck_Click() { Timer1->start(); }

void MainWindow::cmbFilter_Click() {
    ApplyFilter(s, cmbFilter->currentText().toStdString());
    Refresh_Click();
}

void MainWindow::chkMag_Click() { Refresh_Click(); }

void MainWindow::cmdPlot_Click() { showPanel(Panel::Plot); }

void MainWindow::chkSave_Click() {}

void MainWindow::mnuSaveLC_Click() {}

}  // namespace orv
