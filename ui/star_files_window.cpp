// Star-parameter files, bitmaps, the animation series and the extras panel.
#include "core/main_window.h"

namespace orv {

void MainWindow::mnuSaveStar_Click() {}
void MainWindow::mnuSaveBitmap_Click() {}
void MainWindow::mnuLoad_Click() {}
void MainWindow::cmbSaveBMP_Click() {}
void MainWindow::cmdCancel_Click() {}
void MainWindow::chkBMP_Click() {}
void MainWindow::mnuSaveAnimation_Click() {}
void MainWindow::cmdExtras_Click() { showPanel(Panel::Extras); }
void MainWindow::Command2_Click() {}

}  // namespace orv
