// Loading an observed light curve and comparing it with the model.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>
#include <string>
#include <utility>

#include "core/constants.h"
#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/animation.h"
#include "photometry/observed_curve.h"
#include "platform/app_dir.h"

namespace orv {
namespace {

// Where the sample curves that ship with the program lie: beside the executable.
std::string samplesFolder() {
    return JoinPath(QCoreApplication::applicationDirPath().toStdString(), "samples");
}

}  // namespace

void MainWindow::mnuLoadLightCurve_Click() {
    frmLoadLight->show();
    frmLoadLight->raise();
    setText(txtLCName, JoinPath(ApplicationDirectory(), DefaultObservedFileName));
    // The comparison measures luminance.
    cmbFilter->setEditText("L");
    cmbFilter_Click();
}

// "Cancel" of the light-curve panel.
void MainWindow::Command1_Click() {
    frmLoadLight->hide();
}

void MainWindow::cmdLoadLight_Click() {
    loadObservedFile(text(txtLCName));
}

// Set by the grid search: reloads the curve now loaded, rendering the model at
// every observed phase while the box is checked (the refresh at the end of the
// load then compares the two and clears the box, which reloads once more
// without rendering).
void MainWindow::chkError_Click() {
    if (s.ObsCount > 0) loadObservedFile(ObsFileName, true);
}

void MainWindow::setCheckWithoutHandler(CheckBox box, bool checked) {
    QAbstractButton* button = checkBoxFor(box);
    if (!button) return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
    checkMember(s, box) = checked;
}

// The whole file is read before anything changes, so that a file that fails
// leaves the curve loaded before as it was. With "Compute Light Curve Relative
// Error" checked the model is rendered and measured at each observed phase,
// observed phase 0 (the primary minimum) at Eta = 90 degrees, the first
// conjunction.
void MainWindow::loadObservedFile(const std::string& path, bool reload) {
    Timer1->stop();  // no tick may move Eta between the frames of the comparison
    lblMessage->setText("Comparing light curves...");
    frameMessage->show();
    frameMessage->raise();
    frmLoadLight->hide();
    letEventsRun();  // events run: the notice shows; the timer is stopped

    std::vector<ObservedPoint> points;
    std::string error;
    ObservedFileStamp stamp;
    bool read = ReadObservedCurveFile(path, points, error, &stamp, &observedMemo_);
    // A reload (the grid search's, once per point) must find the very file
    // that was loaded: the curve cannot change under a search.
    if (read && reload && stamp != ObsStamp) {
        read = false;
        error = "The file " + path +
                " has changed since it was loaded (its size, time or content differ), so it was not read "
                "again. Load it again to compare with what it holds now.";
    }
    if (!read) {
        ObsLoadFailed = true;
        // Nothing was compared: the box must not stay set for the next request.
        if (s.chkError) setCheckWithoutHandler(CheckBox::chkError, false);
        Timer1->start();
        frameMessage->hide();
        std::string message = "The observed light curve was not loaded.\n" + error;
        if (!QFileInfo::exists(QString::fromStdString(path)) && FolderExists(samplesFolder()))
            message += "\nSample light curves are in " + samplesFolder() + ".";
        if (s.ObsCount > 0) message += "\nThe light curve loaded before is kept.";
        Message(message, MsgButtons::OK);
        return;
    }
    ObsLoadFailed = false;
    if (!reload) forgetFitCurves();  // they belong to the curve loaded before
    ObsFileName = path;
    ObsStamp = stamp;

    s.ObsMax = s.ModelMax = -1e14;
    s.ObsMin = s.ModelMin = 1e14;
    s.ObsCount = 0;
    setCheckWithoutHandler(CheckBox::chkPhotometry, true);  // a box without handler
    Text1->show();

    // A window whose updates are off (the command line's) is seen by nobody
    // and clicked by nobody: the phase box, whose every text is laid out
    // anew, is written once with the last phase rendered, and events run once
    // after the points instead of after each. At 200 points the two were
    // about 5 M instructions and 400 polls of the event sources a grid
    // point, some 2 ms beside its 200 frames. A frame hook may read the box,
    // so with one every phase is written.
    const bool eachPoint = updatesEnabled() || onFrameDrawn;
    std::optional<std::string> lastPhase;  // the box's text when it waits for the end
    for (const ObservedPoint& p : points) {
        ++s.ObsCount;
        const int n = s.ObsCount;
        s.ObsPhase[n] = p.Phase;
        s.ObsValue[n] = p.Value;
        if (p.Value > s.ObsMax) s.ObsMax = p.Value;
        if (p.Value < s.ObsMin) s.ObsMin = p.Value;
        if (s.chkError) {
            assignFinite(s.Eta, TwoPi * (p.Phase + 0.25));
            std::string phase = formatGeneral(WholeDegrees(s.Eta)) + "\u00B0";
            if (eachPoint)
                setText(txtEta, phase);
            else
                lastPhase = std::move(phase);
            renderFrame();
            s.ObsModel[n] = s.FrameLight;
            if (s.FrameLight > s.ModelMax) s.ModelMax = s.FrameLight;
            if (s.FrameLight < s.ModelMin) s.ModelMin = s.FrameLight;
        }
        if (eachPoint) letEventsRun();  // events run: a key or click may refresh between two points
    }
    if (!eachPoint && !points.empty()) {
        if (lastPhase) setText(txtEta, *lastPhase);
        letEventsRun();  // events run: whatever came during the points
    }
    MirrorObservedValues(s);

    // Every redraw of the plot now overlays the curve; with the box still
    // checked the refresh also compares the curves and clears the box.
    Refresh_Click();
    Timer1->start();
    frameMessage->hide();
}

void MainWindow::showErrorTable(const std::string& table) {
    if (holdErrorTable_) {
        heldErrorTable_ = table;
        return;
    }
    heldErrorTable_.reset();
    Text1->setPlainText(QString::fromStdString(table));
}

void MainWindow::writeHeldErrorTable() {
    if (!heldErrorTable_) return;
    const std::string table = std::move(*heldErrorTable_);
    heldErrorTable_.reset();
    Text1->setPlainText(QString::fromStdString(table));
}

void MainWindow::RelativeError() {
    RelErrorComputed = false;
    showErrorTable("");
    lblError->setText("Relative Error: Loading...");
    lblError->show();
    std::string table;
    // Without a range on either side the label keeps "Loading...": there is no
    // relative error to show.
    if (!CompareObservedCurve(s, table)) return;
    showErrorTable(table);
    lblError->setText(QString::fromStdString(RelativeErrorText(s.RelError)));
    RelErrorComputed = true;
    letEventsRun();  // events run: a key or click may refresh here
}

}  // namespace orv
