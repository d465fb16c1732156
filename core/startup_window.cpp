// Start-up, resizing and shutdown of the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/main_window.h"
#include "core/number_format.h"

namespace orv {

void MainWindow::Form_Load() {
    // 1-2: window size (15510 x 11025 twips outside; the toolkit sizes the
    // client area, so the usual frame and title bar are taken off) and caption.
    DoEvents();
    resize(15510 / 15 - 8, 11025 / 15 - 31);
    setWindowTitle(QString::fromStdString("Orvande Pro " + VersionString() + " - Eclipsing Binary Stars"));
    Label27->setText(QString::fromStdString("Version " + VersionString()));
    // 3: the atlas.
    DoEvents();
    FillAtlasList();
    // 4
    s.LoopK = 5;
    setWindowTitle(QString::fromStdString(ProductCaption()));
    // 5: atlas entry 5 into the panel, each value in the general number form.
    putAtlasEntry(5);
    // 6-8
    setText(txtN1, "10");
    s.Eta = 3.14159265358979 / 2;
    setText(txtEta, formatGeneral(vbInt(s.Eta * 180 / 3.14159265358979)) + "\u00B0");
    s.SlideEntry = 1;
    s.SlideShowOn = 0;
    s.LCChannel = 3;
    // 9: showing the window runs the first refresh (Form_Resize).
    loaded_ = true;
    show();
    // 10-11
    DoEvents();
    AddHelp();
    for (int n = 1; n <= 25; ++n) s.ScrollPrev[n] = 15000;
    // 12: the "Plot" tab is the one shown.
    {
        QFont f = cmdPlot->font();
        f.setBold(true);
        f.setPointSize(10);
        cmdPlot->setFont(f);
    }
    // 13-15
    cmbFilter->clear();
    cmbFilter->addItems({"RGB", "LRGB", "L", "R", "G", "B"});
    cmbFilter->setEditText("RGB");
    s.ObsCount = 0;
    cmbStarSpot1->clear();
    cmbStarSpot1->addItems({"1", "2"});
    // 16-17: the grid-search parameters and their presets.
    const QStringList parameters{"Inclination", "Mass Ratio", "Pole Radius #1", "Temperature #1",
                                 "Temperature #2"};
    cmbParameter->clear();
    cmbParameter->addItems(parameters);
    cmbParameter->setEditText("Inclination");
    cmbParameter_Click();
    cmbParameter2->clear();
    cmbParameter2->addItems(parameters);
    cmbParameter2->setEditText("Mass Ratio");
    cmbParameter2_Click();
    // 18: the design filter, then "L"; each ends in a refresh.
    cmbFilter_Click();
    cmbFilter->setEditText("L");
    cmbFilter_Click();
    // 19-20
    lblPercent1->setText("");
    lblPercent2->setText("");
    DoEvents();
    Timer1->start();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void MainWindow::Form_Resize() {
    if (loaded_) Refresh_Click();
}

void MainWindow::mnuRefresh_Click() {
    cmdPlot_Click();
    Refresh_Click();
}

void MainWindow::mnuExit_Click() { close(); }

// Closing ends the program; nothing is saved, and the timers stop with the window.
void MainWindow::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    Timer2->stop();
    e->accept();
}

}  // namespace orv
