// Star-parameter files, bitmaps, the animation series and the extras panel.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/main_window.h"
#include "platform/bitmap_file.h"
#include "photometry/animation.h"
#include "core/number_format.h"
#include "platform/app_dir.h"
#include "ui/star_file.h"

namespace orv {
namespace {


// Creates a sub-folder of the application directory that is missing, and says
// where it now is.
void createFolderWithMessage(UiPort& ui, const std::string& folder, const std::string& message) {
    if (FolderExists(folder)) return;
    ui.Message(message + folder + "." + UserDataFolderNote(), MsgButtons::OK);
    CreateFolder(folder);
}

}  // namespace

// The file-name panel in one of its three modes, offering a name in the
// "Stars" folder. The panel's action reads the mode, not the caption.
void MainWindow::showFileNamePanel(FilePanelMode mode) {
    struct Look {
        const char* button;
        const char* caption;
        const char* name;
    };
    Look look{};
    switch (mode) {
        case FilePanelMode::SaveStar: look = {"Save", "Save Star Parameters As . . . ", "Star1.txt"}; break;
        case FilePanelMode::SaveBitmap: look = {"Save", "Save Bitmap As . . . ", "Star1.bmp"}; break;
        case FilePanelMode::LoadStar: look = {"Load", "Load Star Parameters . . . ", "Star1.txt"}; break;
    }
    filePanelMode_ = mode;
    cmbSaveBMP->setText(look.button);
    lblSaveAs->setText(look.caption);
    setText(txtBMPName, JoinPath(AppSubfolder("Stars"), look.name));
    frameSaveBMP->show();
    frameSaveBMP->raise();
    txtBMPName->setFocus();
}

void MainWindow::mnuSaveStar_Click() { showFileNamePanel(FilePanelMode::SaveStar); }
void MainWindow::mnuSaveBitmap_Click() { showFileNamePanel(FilePanelMode::SaveBitmap); }
void MainWindow::mnuLoad_Click() { showFileNamePanel(FilePanelMode::LoadStar); }

// The panel's action. A failure is reported with ShowError and leaves the panel
// shown with the name still in the box; a partial load keeps the boxes it has
// filled and does not refresh.
void MainWindow::cmbSaveBMP_Click() {
    createFolderWithMessage(*this, AppSubfolder("Stars"), "A 'Stars' folder has been created at ");
    const std::string path = text(txtBMPName);
    // The boxes in the order of the file's second line.
    QLineEdit* const boxes[StarFileBoxes] = {Qratio,   txtIota,  txtRadius1, txtRadius2,
                                             txtTemp1, txtTemp2, txtLimb1,   txtLimb2};
    FileError error;
    bool done = false;
    if (filePanelMode_ == FilePanelMode::SaveBitmap) {
        std::string reason;
        done = s.StarView.SaveBitmap(path, reason);
        if (!done) error = FileWriteError(path, reason);
    } else if (filePanelMode_ == FilePanelMode::LoadStar) {
        StarFileFields fields;
        int read = 0;
        done = ReadStarFile(path, fields, read, error);
        for (int k = 0; k < read; ++k) setText(boxes[k], fields[k]);
        if (done) Refresh_Click();  // validates and applies the texts
        if (done && chkAround->isChecked()) chkAround_Click();  // the grid's ranges about the system
    } else {
        StarFileFields fields;
        for (int k = 0; k < StarFileBoxes; ++k) fields[k] = text(boxes[k]);
        done = WriteStarFile(path, fields, error);
    }
    if (!done) {
        // After the notice's own text, what was being done and with which file.
        const char* doing = filePanelMode_ == FilePanelMode::SaveBitmap  ? "Saving the star view as a picture to "
                            : filePanelMode_ == FilePanelMode::LoadStar ? "Loading star parameters from "
                                                                        : "Saving star parameters to ";
        ShowError(error.number, error.description, "FileSave", doing + path + ".");
        return;
    }
    frameSaveBMP->hide();
}

void MainWindow::cmdCancel_Click() {
    frameSaveBMP->hide();
}

// Arms the bitmap series: the animation tick saves every frame of the next
// revolution into the "Animation" folder and clears the box at the end. (The
// orbit waits while the question is open, as for every message box.)
void MainWindow::chkBMP_Click() {
    if (!s.chkBMP) return;
    // How many files one revolution writes, and about how much they take.
    const int files = AnimationSeriesFileCount(boxValue(txtAnimSpeed));
    const double megabytes = files * BitmapFileBytes(s.StarView.ScaleWidth(), s.StarView.ScaleHeight()) / 1e6;
    const std::string series =
        files > 0 ? "A series of " + std::to_string(files) + " Bitmaps images (about " +
                        formatPattern(megabytes, "0.0") + " MB) will now be created in the application directory."
                  : "A series of Bitmaps images will now be created in the application directory; with an "
                    "animation step of 0 the orbit stands still and the series does not end by itself.";
    s.Answer = Message(series + "\n"
                           "You can then convert these images into an animated GIF with an image program "
                           "of your choice.\n"
                           "Do you want create Bitmap files?",
                       MsgButtons::YesNo, MsgIcon::Question, "Bitmaps");
    if (s.Answer == MsgAnswer::No) {
        setCheckedAndRun(chkBMP, false);
        return;
    }
    createFolderWithMessage(*this, AppSubfolder("Animation"),
                            "An Animation folder has been created at ");
    setText(txtEta, "0\u00B0");
    setCheckedAndRun(AnimCheck, true);  // its handler enables the timer
    Refresh_Click();
    lblMessage->setText("Creating Bitmaps");
}

void MainWindow::mnuSaveAnimation_Click() {
    cmdExtras_Click();
    letEventsRun();  // events run: the extras panel shows
    setCheckedAndRun(chkBMP, true);  // chkBMP_Click asks, then refreshes
}

void MainWindow::cmdExtras_Click() {
    showPanel(Panel::Extras);
}

// A single rotating star (rotation period 0.21 days) on a finer mesh with
// granulation. The two boxes' handlers refresh, which also applies the texts.
void MainWindow::Command2_Click() {
    cmdExtras_Click();
    setText(txtRotPer, "0.21");
    setText(txtN1, "15");
    setCheckedAndRun(chkGran, true);          // a refresh when it changes
    setCheckedAndRun(TwoStarsCheck, false);  // a refresh when it changes
}

}  // namespace orv
