// The differential-corrections grid search.
#include "core/main_window.h"

namespace orv {

void MainWindow::cmbParameter_Click() {}
void MainWindow::cmbParameter2_Click() {}
void MainWindow::chkDC_Click() {}

}  // namespace orv
