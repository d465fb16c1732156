// Start-up, resizing and shutdown of the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/constants.h"
#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/animation.h"
#include "photometry/filters.h"
#include "photometry/passbands.h"
#include "photometry/grid_search.h"
#include "ui/fit_panel_window.h"

namespace orv {

void MainWindow::Form_Load() {
    // The window size (15510 x 11025 twips outside; the toolkit sizes the
    // client area, so the usual frame and title bar are taken off), the caption
    // without its trailing blank and the version line of the help panel.
    letEventsRun();  // events run: a resize or click may refresh here
    resize(15510 / 15 - 8, 11025 / 15 - 31);
    setWindowTitle(QString::fromStdString("Orvande Pro " + VersionString() + " - Eclipsing Binary Stars"));
    Label27->setText(QString::fromStdString("Version " + VersionString()));
    // The atlas.
    letEventsRun();  // events run: a resize or click may refresh here
    FillAtlasList();
    // The atlas entry shown first; the caption now with its trailing blank.
    s.LoopK = 5;
    setWindowTitle(QString::fromStdString(ProductCaption()));
    // Atlas entry 5 into the panel, each value in the general number form.
    putAtlasEntry(5);
    // Ten latitude lines, the phase box at a quarter turn (the first refresh
    // restarts the orbit at 0), the slide show at its first entry and not
    // running, red as the channel measured first.
    setText(txtN1, "10");
    s.Eta = Pi / 2;
    setText(txtEta, formatGeneral(WholeDegrees(s.Eta)) + "\u00B0");
    s.SlideEntry = 1;
    s.SlideShowOn = 0;
    s.LCChannel = 3;
    // Showing the window runs the first refresh (Form_Resize).
    loaded_ = true;
    show();
    // The help list; every scroll bar's last value at the middle of its range.
    letEventsRun();  // events run: a resize or click may refresh here
    AddHelp();
    for (int n = 1; n <= 25; ++n) s.ScrollPrev[n] = 15000;
    // The "Plot" tab is the one shown.
    {
        QFont f = cmdPlot->font();
        f.setBold(true);
        f.setPointSize(10);
        cmdPlot->setFont(f);
    }
    // The filter list with its design text, no observed curve, the spot's star choice.
    cmbFilter->clear();
    for (const Filter& f : Filters) cmbFilter->addItem(f.Text);
    for (Passband band : AllPassbands) cmbFilter->addItem(passbandName(band));
    cmbFilter->setEditText("RGB");
    s.ObsCount = 0;
    cmbStarSpot1->clear();
    cmbStarSpot1->addItems({"1", "2"});
    // The grid-search parameters and their presets.
    QStringList parameters;
    for (const GridPreset& p : GridPresets) parameters << p.Name;
    cmbParameter->clear();
    cmbParameter->addItems(parameters);
    cmbParameter->setEditText("Inclination");
    cmbParameter_Click();
    cmbParameter2->clear();
    cmbParameter2->addItems(parameters);
    cmbParameter2->setEditText("Mass Ratio");
    cmbParameter2_Click();
    // The design filter, then "L"; each ends in a refresh.
    cmbFilter_Click();
    cmbFilter->setEditText("L");
    cmbFilter_Click();
    // The eclipse depths are forgotten, and once pending events have run the
    // animation starts.
    lblPercent1->setText("");
    lblPercent2->setText("");
    letEventsRun();  // events run: a resize or click may refresh here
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
    // A fit in progress ends at its next model; its thread is gone before
    // the window is.
    fitPanel->stopFit();
    fitPanel->hide();
    e->accept();
}

}  // namespace orv
