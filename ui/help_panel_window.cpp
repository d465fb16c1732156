// The help panel, the wait notice and the error notice.
#include "core/main_window.h"

namespace orv {

void MainWindow::AddHelp() {}
void MainWindow::HelpButton_Click() { showPanel(Panel::Help); }
void MainWindow::mnuHelp_Click() { HelpButton_Click(); }
void MainWindow::HelpAreaFrame_Click() { cmdPlot_Click(); }
void MainWindow::Label16_Click() {}
void MainWindow::frameMessage_Click() {}
void MainWindow::ShowError(long, const std::string&, const std::string&) {}
void MainWindow::mnuEquator_Click() {}

}  // namespace orv
