// Browsing the atlas: the list, the slide show and the random binary.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "atlas/atlas_data.h"
#include "core/main_window.h"
#include "core/random.h"

namespace orv {

void MainWindow::FillAtlasList() {
    AddStars(s);
    StarNameList->clear();
    for (int n = 1; n <= s.AtlasCount; ++n) {
        auto* item = new QListWidgetItem(QString::fromStdString(s.AtlasName[n]), StarNameList);
        item->setToolTip(QString::fromStdString(AtlasTooltip(n)));
    }
}

// The six boxes that an atlas entry fills, in this order, each value in the
// general number form.
void MainWindow::putAtlasEntry(int k) {
    // The list shows which system is loaded (without running its click).
    loadedAtlasEntry = k;
    if (k >= 1 && k <= StarNameList->count()) StarNameList->setCurrentRow(k - 1);
    setText(Qratio, AtlasValueText(s.AtlasQ[k]));
    setText(txtIota, AtlasValueText(s.AtlasIncl[k]));
    setText(txtTemp1, AtlasValueText(s.AtlasT1[k]));
    setText(txtTemp2, AtlasValueText(s.AtlasT2[k]));
    setText(txtRadius1, AtlasValueText(s.AtlasR1[k]));
    setText(txtRadius2, AtlasValueText(s.AtlasR2[k]));
    // The grid search's ranges follow the system when they are to lie around it.
    if (chkAround->isChecked()) chkAround_Click();
}

// The whole list is scanned for the exact name; the refresh runs whether or
// not an entry matched.
void MainWindow::StarNameList_Click() {
    QListWidgetItem* current = StarNameList->currentItem();
    const std::string name = current ? current->text().toStdString() : std::string();
    for (s.LoopK = 1; s.LoopK <= s.AtlasCount; ++s.LoopK) {
        const int k = static_cast<int>(s.LoopK);
        if (name == s.AtlasName[k]) putAtlasEntry(k);
    }
    Refresh_Click();
}

void MainWindow::SlideShow_Click() {
    setText(txtN1, "15");
    if (SlideShow->text() == "Start Slide Show") {
        SlideShow->setText("Stop Slide Show");
        // The name of the system on the view at once, until the first slide.
        lblSlideShow->setText(loadedAtlasEntry > 0 ? QString::fromStdString(s.AtlasName[loadedAtlasEntry]) : "");
        lblSlideShow->adjustSize();
        lblSlideShow->show();
        s.SlideShowOn = -1;
        setCheckedAndRun(AnimCheck, false);
        setCheckWithoutHandler(CheckBox::chkPhotometry, false);  // a box without handler
        setCheckedAndRun(chkSpherical, true);  // a nested refresh when it changes
        s.Eta = 0;
        setText(txtEta, "0\u00B0");
        Timer2->start();
        Refresh_Click();
    } else {
        Timer2->stop();
        SlideShow->setText("Start Slide Show");
        s.SlideShowOn = 0;
        lblSlideShow->hide();
    }
}

void MainWindow::Timer2_Timer() {
    if (s.SlideShowOn == 0) return;
    s.SlideEntry += 1;
    if (s.SlideEntry > s.AtlasCount) s.SlideEntry = 1;
    const int k = static_cast<int>(s.SlideEntry);
    putAtlasEntry(k);
    Refresh_Click();
    lblSlideShow->setText(QString::fromStdString(s.AtlasName[k]));
    lblSlideShow->adjustSize();
}

void MainWindow::mnuRandomBinaryStar_Click() {
    const float r = nextRandom();
    s.LoopK = RandomAtlasIndex(r, s.AtlasCount);
    const int k = static_cast<int>(s.LoopK);
    SetWindowCaption(ProductCaption() + std::to_string(k) + " - " + s.AtlasName[k]);  // its number and name
    putAtlasEntry(k);
    Refresh_Click();
}

}  // namespace orv
