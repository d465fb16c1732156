// Loading an observed light curve and comparing it with the model.
#include "core/main_window.h"

namespace orv {

void MainWindow::mnuLoadLightCurve_Click() {}
void MainWindow::Command1_Click() {}
void MainWindow::cmdLoadLight_Click() {}
void MainWindow::chkError_Click() {}
void MainWindow::RelativeError() {}

}  // namespace orv
