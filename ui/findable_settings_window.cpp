// Settings a user can find: a tooltip on every control with its meaning and
// unit, the platform's file dialog beside every typed file name, Enter in the
// file panels, the Extras entry and F1.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "core/main_window.h"
#include "photometry/light_curve_file.h"
#include "platform/app_dir.h"

namespace orv {
namespace {

// The folder a dialog opens in: the folder of the name typed, when it exists,
// else the given one.
std::string startFolder(const std::string& typed, const std::string& fallback) {
    // QFileInfo resolves a relative name against the process's current directory, so a bare file
    // name yields that directory.
    const QFileInfo info(QString::fromStdString(typed));
    // Only the folder has to exist, not the file, so a new name typed for saving still opens the
    // dialog where it would be written. The test for an empty name sends an empty box to the
    // fallback.
    if (!typed.empty() && info.absoluteDir().exists()) return info.absolutePath().toStdString();
    // The fallback is handed on without a test that it exists.
    return fallback;
}

}  // namespace

// Run this once, after the controls are built: the connections and setToolTips use the widget
// pointers directly, and a second run would connect the same slots again, so that one click called
// its handler twice. The three browse handlers work only after it has set chooseFile.
void MainWindow::connectFindableSettings() {
    // The one way the browse handlers reach a file dialog: replacing this function changes all
    // three. It returns the full path chosen, or an empty string when the user cancels, which the
    // callers take as "leave the box alone".
    chooseFile = [this](bool save, const std::string& caption, const std::string& folder,
                        const std::string& filter) {
        const QString c = QString::fromStdString(caption), d = QString::fromStdString(folder),
                      f = QString::fromStdString(filter);
        // The save dialog accepts a name that does not exist yet and creates nothing itself; the
        // open dialog returns an existing file. Both are modal, so the handler waits here until
        // the user has answered.
        const QString chosen = save ? QFileDialog::getSaveFileName(this, c, d, f) : QFileDialog::getOpenFileName(this, c, d, f);
        return chosen.toStdString();
    };
    connect(mnuExtras, &QAction::triggered, this, &MainWindow::cmdExtras_Click);
    connect(mnuUserGuide, &QAction::triggered, this, &MainWindow::Label16_Click);
    connect(cmdBrowseBMP, &QPushButton::clicked, this, &MainWindow::cmdBrowseBMP_Click);
    connect(cmdBrowseLC, &QPushButton::clicked, this, &MainWindow::cmdBrowseLC_Click);
    connect(cmdBrowseFilename, &QPushButton::clicked, this, &MainWindow::cmdBrowseFilename_Click);
    // Enter in a file panel carries out its action.
    connect(txtBMPName, &QLineEdit::returnPressed, this, &MainWindow::cmbSaveBMP_Click);
    // Enter calls the load slot itself, with whatever name the box holds, typed or put there by
    // the browse handler.
    connect(txtLCName, &QLineEdit::returnPressed, this, &MainWindow::cmdLoadLight_Click);
    // Comes last but does not depend on the connections; it needs only the widgets.
    setToolTips();
}

// The file panel's name, by its mode: star parameters (.txt) to save or load,
// or the star view as a bitmap (.bmp or .png), in the "Stars" folder.
void MainWindow::cmdBrowseBMP_Click() {
    // The label's text is the panel's mode as well as its caption, so rewording or translating it
    // changes which branch is taken below.
    const std::string mode = lblSaveAs->text().toStdString();
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    // "Save Bitmap As" gives bitmap true and load false; a text beginning with "Load" gives load
    // true; any other text means star parameters to be saved. Leading blanks would defeat the
    // match, as the text is not trimmed here.
    const bool bitmap = mode.rfind("Save Bitmap", 0) == 0, load = mode.rfind("Load", 0) == 0;
    // Qt separates the entries by two semicolons and preselects the first, so the usual type must
    // stand first.
    const std::string filter = bitmap ? "Bitmaps (*.bmp);;PNG images (*.png);;All files (*)"
                                      : "Star parameters (*.txt);;All files (*)";
    // Both save modes pass true and get the save dialog. The "Stars" folder is worked out on every
    // click, even when the folder of the typed name wins.
    const std::string chosen = chooseFile(!load, lblSaveAs->text().trimmed().toStdString(),
                                          startFolder(text(txtBMPName), AppSubfolder("Stars")), filter);
    // The full path goes into the box, so the next browse starts in the folder chosen now. After a
    // cancel the old name stays.
    if (!chosen.empty()) setText(txtBMPName, chosen);
}

// An observed light curve: the folder of the name typed, else the samples
// shipped beside the program.
void MainWindow::cmdBrowseLC_Click() {
    // Taken from the executable's own directory, not the current one, so it does not depend on
    // where the program was started.
    const std::string samples = JoinPath(QCoreApplication::applicationDirPath().toStdString(), "samples");
    // Passing false asks for the open dialog, since an observed curve has to exist already.
    const std::string chosen =
        chooseFile(false, "Load Light Curve", startFolder(text(txtLCName), samples),
                   "Light curves (*.csv *.txt *.dat);;All files (*)");
    // Choosing a file only fills the box; the curve is loaded when cmdLoadLight_Click runs, for
    // instance on Enter.
    if (!chosen.empty()) setText(txtLCName, chosen);
}

// The light-curve file is always written in the "LightCurves" folder: the box
// takes the chosen file's name.
void MainWindow::cmdBrowseFilename_Click() {
    // Starts in the light-curve folder whatever the box holds, so startFolder is not used here.
    const std::string chosen = chooseFile(true, "Save Light Curve As", LightCurveFolder(),
                                          "Comma-separated files (*.csv);;All files (*)");
    // Only the last part of the path is kept: choosing "/tmp/run2.csv" puts "run2.csv" in the box.
    // A folder picked in the dialog therefore has no effect on where the file is written.
    if (!chosen.empty()) setText(txtFilename, QFileInfo(QString::fromStdString(chosen)).fileName().toStdString());
}

// Works in two passes, and their order matters: the table gives the controls their texts, then the
// scroll bars copy the text of the box they step. Swapped, the bars would show a bare "Step: ".
void MainWindow::setToolTips() {
    // A new control needs one row here, and its pointer must be set before this runs, as the loop
    // below uses it unchecked. The ranges and units quoted are text only: nothing here enforces
    // them, so a limit changed where a box is read must be changed here too.
    const std::pair<QWidget*, const char*> tips[] = {
        {txtIota, "Inclination of the orbit to the sky, in degrees: 90 edge-on, 0 face-on"},
        {Qratio, "Mass ratio m2 / m1 (no unit; at least 0.001)"},
        {txtN1, "Latitude lines of each star's mesh, from the equator to the pole (1 to 100)"},
        {txtRadius1, "Polar radius of star 1, in units of the separation of the two stars (0.01 to 1)"},
        {txtLimb1, "Linear limb-darkening coefficient of star 1 (0: none, 1: full)"},
        {txtTemp1, "Effective temperature of star 1, in kelvin"},
        {txtRadius2, "Polar radius of star 2, in units of the separation (set from star 1 while 'Auto' is on)"},
        {txtLimb2, "Linear limb-darkening coefficient of star 2 (0: none, 1: full)"},
        {txtTemp2, "Effective temperature of star 2, in kelvin"},
        {AnimCheck, "Run the orbit; clear to pause it"},
        {chkPhotometry, "Measure every frame: its pixels summed in the filter's channel give the light curve"},
        {chkPrecise, "Measure the model's geometry instead of the frame's pixels"},
        {cmbFilter, "Channels measured: L luminance, R, G, B, or several in turn (RGB, LRGB), one per revolution"},
        {txtEta, "Orbital phase angle, in degrees: 90 and 270 are the conjunctions (the file's phases 0 and 0.5)"},
        {cmdStepBack, "One animation step back (pauses the orbit)"},
        {cmdPause, "Pause or resume the orbit"},
        {cmdStepForward, "One animation step forward (pauses the orbit)"},
        {txtSecondsPerOrbit, "Time one orbit takes on the screen, in seconds; 0 as fast as frames can be drawn"},
        {chkSpherical, "Tidal Effects: draw the stars with their Roche shapes; clear for spheres"},
        {chkAuto, "Size star 2 from star 1 and decide the contact neck from the Roche lobes"},
        {chkNeck, "Draw the neck that joins a contact pair"},
        {chkStefan, "Scale each star's brightness by the fourth power of its temperature"},
        {chkGran, "Granulation: a random mottling of the surface cells"},
        {chkSimAreas, "Similar Areas: mesh cells of about equal area"},
        {chkPaint, "Paint the surface cells"},
        {chkDots, "Draw one dot per cell (switches photometry off)"},
        {chkGrid, "Draw the mesh lines only (switches photometry off)"},
        {StarNameList, "The atlas: click a system to load it"},
        {SlideShow, "Load one atlas system after another, every two seconds"},
        {Picture1, "The two stars as seen from the observer"},
        {PicturePlot, "The light curve: the file's phase across, relative flux or magnitudes below the maximum up"},
        {cmbParameter, "The grid search's first parameter (rows)"},
        {cmbParameter2, "The grid search's second parameter (columns)"},
        {txtInitial, "First value of parameter 1, in its own unit"},
        {txtFinal, "Last value of parameter 1, in its own unit"},
        {txtSteps, "Number of steps of parameter 1 (whole, 1 or more)"},
        {txtInitial2, "First value of parameter 2, in its own unit"},
        {txtFinal2, "Last value of parameter 2, in its own unit"},
        {txtSteps2, "Number of steps of parameter 2 (whole, 1 or more)"},
        {chkDC, "Run the grid search against the loaded observed curve; clear the box to stop it"},
        {chkAround, "Ranges about the system's value of each parameter when one is chosen (cleared: the presets)"},
        {cmdApplyBest, "Put the best cell of the last search into the parameter boxes and refresh"},
        {cmdShowMap, "Show the error map of the last search again"},
        {cmbGridMeasure, "What each cell holds: the relative error of the shapes, or the RMS of the residuals in magnitudes"},
        {Text2, "Progress and results of the grid search"},
        {chkSpot1, "Put a spot on the chosen star"},
        {cmbStarSpot1, "The star that carries the spot"},
        {txtTempSpot1, "Temperature of the spot, in kelvin"},
        {txtSpotLat1, "Latitude of the spot's centre, in degrees"},
        {txtSpotLon1, "Longitude of the spot's centre, in degrees from the line of centres, in the sense of the orbit"},
        {txtRadSpot1, "Angular radius of the spot, in degrees"},
        {chkSave, "Write the light curve to a comma-separated file, rewritten every revolution until complete"},
        {txtFilename, "Name of the light-curve file in the LightCurves folder"},
        {cmdBrowseFilename, "Choose the light-curve file's name"},
        {chkBMP, "Write every frame of one revolution as a bitmap file in the Animation folder"},
        {chkMag, "Store and plot the light on a magnitude scale"},
        {txtAnimSpeed, "Animation step: the phase angle between two frames, in degrees (0 to 20)"},
        {txtGamma, "Tilt of the orbital axis on the sky, in degrees"},
        {txtRotPer, "Rotation period of the single spinning star, in days"},
        {txtZoom, "Size of the system on the view, in percent"},
        {TwoStarsCheck, "Draw star 2; clear for a single spinning star"},
        {Refresh, "Read every box again and redraw"},
        {Command2, "A single rotating star with granulation"},
        {txtLCName, "The observed light curve: a file of phase and magnitude per line"},
        {cmdLoadLight, "Load the observed light curve and overlay it on the plot"},
        {cmdBrowseLC, "Choose the observed light-curve file"},
        {Command1, "Close this panel"},
        {txtBMPName, "The file's full name"},
        {cmbSaveBMP, "Carry out the panel's action (Enter does too)"},
        {cmdBrowseBMP, "Choose the file"},
        {cmdCancel, "Close this panel"},
        {HelpList, "What the parameters mean"},
        {StarSizeList, "The stars' radii and surface potentials now"},
        {RocheList, "The Roche lobes' polar radii and critical potential"},
    };
    // Setting a tooltip replaces the one before, so if a control were listed twice its later row
    // would win.
    for (const auto& [control, tip] : tips) control->setToolTip(tip);
    // A scroll bar steps the box beside it.
    const std::pair<int, QLineEdit*> bars[] = {{1, txtN1}, {2, txtIota}, {3, txtGamma}, {4, txtEta},
                                               {5, txtRadius1}, {6, txtRadius2}, {7, txtAnimSpeed},
                                               {8, txtZoom}, {9, txtLimb1}, {10, txtLimb2}, {11, txtTemp1},
                                               {12, txtTemp2}, {13, txtRotPer}, {14, Qratio}};
    // The number is the bar's index in VScroll and must match the box that bar steps. VScroll[5],
    // for example, shows "Step: Polar radius of star 1, ...". The text is copied once, so a later
    // change to a box's tooltip does not reach its bar.
    for (const auto& [n, box] : bars) VScroll[n]->setToolTip("Step: " + box->toolTip());
}

}  // namespace orv
