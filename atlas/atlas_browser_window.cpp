// Browsing the atlas: the list, the slide show and the random binary.
#include <QListWidget>

#include "atlas/atlas_data.h"
#include "core/main_window.h"

namespace orv {

void MainWindow::FillAtlasList() {
    AddStars(s);
    StarNameList->clear();
    for (int n = 1; n <= s.AtlasCount; ++n) {
        StarNameList->addItem(QString::fromStdString(s.AtlasName[n]));
        StarNameList->item(n - 1)->setToolTip(QString::fromStdString(AtlasTooltip(n)));
    }
}

void MainWindow::StarNameList_Click() {}
void MainWindow::SlideShow_Click() {}
void MainWindow::Timer2_Timer() {}
void MainWindow::mnuRandomBinaryStar_Click() {}

}  // namespace orv
