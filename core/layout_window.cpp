// The controls of the main window at their design positions, created in the
// order createControls lists (a later control lies over an earlier one). The
// frames of the left column, the views and the overlays are placed in twips,
// 15 to the pixel (tw()); the controls inside each frame in pixels of the frame.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "core/main_window.h"
#include "ui/plot_axes_window.h"

namespace orv {
namespace {

constexpr int tw(int twips) { return twips / 15; }

const QColor LightGrey(192, 192, 192);
const QColor ButtonGrey(128, 128, 128);

QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    // Fix the text colour on the label itself, so that a frame caption turned
    // red (a contact star) does not colour the captions inside the frame.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, parent->palette().color(QPalette::WindowText));
    l->setPalette(p);
    return l;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 20) {
    auto* b = new QLineEdit(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                     bool checked) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 18);
    c->setChecked(checked);
    return c;
}

// A control of type T named and placed in its parent.
template <class T>
T* placed(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* c = new T(parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, h);
    return c;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* b = placed<QPushButton>(parent, name, x, y, w, h);
    b->setText(caption);
    return b;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setGeometry(x, y, w, h);
    f->setAutoFillBackground(true);  // covers what lies under it, as the "Loading..." label
    return f;
}

// A timer, menu or menu entry under its member name, as every control is.
template <class T>
T* named(T* object, const char* name) {
    object->setObjectName(name);
    return object;
}

// A panel shown over the others (file names, the wait notice): grey like a
// dialog, so that it stands out from the black window.
void makeDialogLook(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(212, 208, 200));
    p.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(p);
}

}  // namespace

void MainWindow::createControls() {
    createForm();
    createParameterFrames();
    createSettingsFrame();
    createAtlasControls();
    createOrbitControls();
    createStarView();
    createTabButtons();
    createPlotView();
    createHelpPanel();
    createExtrasPanel();
    createPanelWindows();
    createFitPanel();
    createFoldPanel();
    createFilePanels();
    createBrowseButtons();
    createWaitNotice();
    createTimers();
    // The keyboard focus starts in the first parameter box, not in a list.
    txtIota->setFocus();
}

// A row of a parameter frame: caption, text box and its scroll bar
// VScroll<barNumber>, which moves by `movement` per click.
QLineEdit* MainWindow::addParameterRow(QWidget* frame, const QString& caption, const char* name,
                                       const QString& value, int y, int barNumber, int movement) {
    // The box and its bar sit at the right edge of the frame.
    const int barX = frame->width() - 19, boxW = frame->width() > 161 ? 42 : 48;
    makeLabel(frame, caption, 8, y, barX - boxW - 8, 20);
    QLineEdit* box = makeBox(frame, name, value, barX - boxW, y, boxW);
    addScrollBar(frame, barNumber, barX, y, 20, movement);
    return box;
}

// The scroll bar VScroll<barNumber>, 14 pixels wide, at the middle of its range.
void MainWindow::addScrollBar(QWidget* frame, int barNumber, int x, int y, int h, int movement) {
    auto* bar = new QScrollBar(Qt::Vertical, frame);
    bar->setObjectName(QString("VScroll%1").arg(barNumber));
    bar->setGeometry(x, y, 14, h);
    bar->setRange(0, 30000);  // see scrollValue(): the top end counts as 30000
    bar->setSingleStep(movement);
    bar->setPageStep(movement == 5 || movement == 10 || movement == 100 ? 10 : 1);
    bar->setValue(15000);
    VScroll[barNumber] = bar;
}

// The black inner area of the window, with its default font Arial 8.25 bold.
void MainWindow::createForm() {
    Form = new QWidget(this);
    Form->setObjectName("Form");
    Form->setAutoFillBackground(true);
    QPalette pal = Form->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, LightGrey);
    Form->setPalette(pal);
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    Form->setFont(font);
    setCentralWidget(Form);
}

// The three parameter frames of the left column, over the "Loading..." text
// that is created first so that the first frame covers it.
void MainWindow::createParameterFrames() {
    lblLoading = makeLabel(Form, "Loading...", 0, 0, tw(2655), tw(255));
    lblLoading->setObjectName("lblLoading");
    lblLoading->setIndent(8);

    FrameSwitches = makeFrame(Form, "FrameSwitches", " System Parameters ", tw(60), tw(30), tw(2415), tw(1425));
    txtIota = addParameterRow(FrameSwitches, "Inclination (\u00B0)", "txtIota", "80", 18, 2, 1);
    Qratio = addParameterRow(FrameSwitches, "Mass Ratio", "Qratio", "0.47", 43, 14, 10);
    txtN1 = addParameterRow(FrameSwitches, "Latitude Lines", "txtN1", "10", 68, 1, 1);

    FrameStar1 = makeFrame(Form, "FrameStar1", " Star 1 ", tw(60), tw(1470), tw(2415), tw(1425));
    txtRadius1 = addParameterRow(FrameStar1, "Pole Radius", "txtRadius1", "0.422", 18, 5, 1);
    txtLimb1 = addParameterRow(FrameStar1, "Limb Darkening ", "txtLimb1", "0.5", 43, 9, 5);
    txtTemp1 = addParameterRow(FrameStar1, "Temperature (K)", "txtTemp1", "5250", 68, 11, 100);

    FrameStar2 = makeFrame(Form, "FrameStar2", " Star 2 ", tw(60), tw(2910), tw(2415), tw(1425));
    txtRadius2 = addParameterRow(FrameStar2, "Pole Radius", "txtRadius2", "0.298", 18, 6, 1);
    txtLimb2 = addParameterRow(FrameStar2, "Limb Darkening ", "txtLimb2", "0.5", 43, 10, 5);
    txtTemp2 = addParameterRow(FrameStar2, "Temperature (K)", "txtTemp2", "5250", 68, 12, 100);
}

// The " Settings " frame: animation, photometry and filter, the phase box, the
// shape switches and the drawing style.
void MainWindow::createSettingsFrame() {
    // One row taller than the design for the "Precise Photometry" box; the atlas
    // list below gives up that row.
    FramePhotometry = makeFrame(Form, "FramePhotometry", " Settings ", tw(60), tw(4380), tw(2415), tw(2970));
    AnimCheck = makeCheck(FramePhotometry, "AnimCheck", "Animate", 6, 16, 74, true);
    chkPhotometry = makeCheck(FramePhotometry, "chkPhotometry", "Photometry", 78, 16, 82, true);
    // The light from the model's geometry instead of the pixels, in the row
    // under the drawing style.
    chkPrecise = makeCheck(FramePhotometry, "chkPrecise", "Precise Photometry", 6, 176, 150, false);
    cmbFilter = new QComboBox(FramePhotometry);
    cmbFilter->setObjectName("cmbFilter");
    cmbFilter->setEditable(true);
    cmbFilter->setInsertPolicy(QComboBox::NoInsert);
    cmbFilter->setGeometry(6, 37, 66, 21);
    cmbFilter->setEditText("RGB");
    txtEta = makeBox(FramePhotometry, "txtEta", "0\u00B0", 94, 37, 48, 21);
    addScrollBar(FramePhotometry, 4, 142, 37, 21, 1);
    chkSpherical = makeCheck(FramePhotometry, "chkSpherical", "Tidal Effects", 6, 62, 104, false);
    chkAuto = makeCheck(FramePhotometry, "chkAuto", "Auto", 108, 62, 52, false);
    chkNeck = makeCheck(FramePhotometry, "chkNeck", "Contact Neck", 6, 81, 150, false);
    chkStefan = makeCheck(FramePhotometry, "chkStefan", "Stefan-Boltzmann", 6, 100, 150, true);
    chkGran = makeCheck(FramePhotometry, "chkGran", "Granulation", 6, 119, 150, false);
    chkSimAreas = makeCheck(FramePhotometry, "chkSimAreas", "Similar Areas", 6, 138, 150, true);
    chkPaint = new QRadioButton("Paint", FramePhotometry);
    chkPaint->setObjectName("chkPaint");
    chkPaint->setGeometry(6, 157, 54, 18);
    chkPaint->setChecked(true);
    chkDots = new QRadioButton("Dots", FramePhotometry);
    chkDots->setObjectName("chkDots");
    chkDots->setGeometry(58, 157, 50, 18);
    chkGrid = new QRadioButton("Grid", FramePhotometry);
    chkGrid->setObjectName("chkGrid");
    chkGrid->setGeometry(108, 157, 50, 18);
}

// The atlas list under the left column and the slide-show button.
void MainWindow::createAtlasControls() {
    lblAtlas = makeLabel(Form, "Pictorial Atlas Stars", tw(300), tw(7425), 150, 16);
    lblAtlas->setObjectName("lblAtlas");
    StarNameList = placed<QListWidget>(Form, "StarNameList", tw(60), tw(7695), tw(2415), tw(1920));
    SlideShow = makeButton(Form, "SlideShow", "Start Slide Show", tw(60), tw(9690), tw(2415), tw(375));
}

// The help and extras panels become tool windows of their own, titled, with
// the window's black look and font, so that they never cover or replace the
// plot and the views keep their sizes.
void MainWindow::createPanelWindows() {
    const std::pair<QFrame*, const char*> panels[] = {{HelpAreaFrame, "Orvande Pro - Help"},
                                                      {TestingAreaFrame, "Orvande Pro - Extras"}};
    for (const auto& [panel, title] : panels) {
        const QSize size = panel->size();
        panel->setParent(this, Qt::Tool);
        panel->setWindowTitle(title);
        panel->setPalette(Form->palette());
        panel->setFont(Form->font());
        panel->setAutoFillBackground(true);
        panel->setFixedSize(size);
        panel->hide();
    }
}

// "Browse..." beside each typed file name: the file panel's name, the
// observed curve's and the light-curve file's (whose box gives up room).
void MainWindow::createBrowseButtons() {
    cmdBrowseBMP = makeButton(frameSaveBMP, "cmdBrowseBMP", "Browse...", 8, 54, 90, 26);
    cmdBrowseLC = makeButton(frmLoadLight, "cmdBrowseLC", "Browse...", 8, 50, 90, 26);
    txtFilename->setGeometry(6, 56, 122, 20);
    cmdBrowseFilename = makeButton(FrameSaving, "cmdBrowseFilename", "Browse...", 130, 55, 64, 22);
}

// The orbit's own controls in the " Settings " frame, under the phase box:
// single steps back and forward with Pause between them, and the speed in
// seconds per orbit. The rows below move down to make room, and the atlas list
// under the frame gives up the same height (the views keep their sizes).
void MainWindow::createOrbitControls() {
    constexpr int Room = 46;
    for (QWidget* c : FramePhotometry->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->y() >= 60) c->move(c->x(), c->y() + Room);
    FramePhotometry->resize(FramePhotometry->width(), FramePhotometry->height() + Room);
    lblAtlas->move(lblAtlas->x(), lblAtlas->y() + Room);
    StarNameList->setGeometry(StarNameList->x(), StarNameList->y() + Room, StarNameList->width(),
                              StarNameList->height() - Room);
    cmdStepBack = makeButton(FramePhotometry, "cmdStepBack", "<", 72, 60, 20, 22);
    cmdPause = makeButton(FramePhotometry, "cmdPause", "Pause", 92, 60, 44, 22);
    cmdStepForward = makeButton(FramePhotometry, "cmdStepForward", ">", 136, 60, 20, 22);
    makeLabel(FramePhotometry, "Seconds per Orbit", 8, 84, 104, 20);
    txtSecondsPerOrbit = makeBox(FramePhotometry, "txtSecondsPerOrbit", "4", 114, 84, 42);
}

// The star view, with the slide-show caption in its top left corner.
void MainWindow::createStarView() {
    Picture1 = new SurfaceView(s.StarView, Form);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(tw(2550), tw(120), tw(12570), tw(5430));
    Picture1->syncSurfaceSize();
    lblSlideShow = new QLabel("Star Name", Picture1);
    lblSlideShow->setObjectName("lblSlideShow");
    {
        QFont big("Arial", 24);
        big.setBold(true);
        lblSlideShow->setFont(big);
        lblSlideShow->setAutoFillBackground(true);
        QPalette p = lblSlideShow->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, LightGrey);
        lblSlideShow->setPalette(p);
        lblSlideShow->move(1, 1);
        lblSlideShow->adjustSize();
        lblSlideShow->hide();
    }
}

// The three tab buttons; hidden throughout, reached through the menus.
void MainWindow::createTabButtons() {
    auto tab = [&](const char* name, const QString& caption, int x) {
        QPushButton* b = makeButton(Form, name, caption, tw(x), tw(5580), tw(975), tw(375));
        b->hide();
        return b;
    };
    cmdPlot = tab("cmdPlot", "Plot", 2580);
    HelpButton = tab("HelpButton", "Help", 3540);
    cmdExtras = tab("cmdExtras", "Extras", 4500);
}

// The light-curve plot with its labels and hidden boxes.
void MainWindow::createPlotView() {
    PicturePlot = new SurfaceView(s.PlotView, Form);
    PicturePlot->setObjectName("PicturePlot");
    PicturePlot->setShowsCursor(true);
    PicturePlot->setGeometry(tw(2550), tw(6000), tw(12570), tw(4080));
    PicturePlot->syncSurfaceSize();
    // The eclipse labels are wide enough for the depth in magnitudes too.
    lblPercent1 = makeLabel(PicturePlot, "1st Eclipse", 8, 252, 212, 16);
    lblPercent1->setObjectName("lblPercent1");
    lblPercent2 = makeLabel(PicturePlot, "2nd Eclipse", 222, 252, 212, 16);
    lblPercent2->setObjectName("lblPercent2");
    lblError = makeLabel(PicturePlot, "", 436, 252, 240, 16);
    lblError->setObjectName("lblError");
    lblError->hide();
    lblOutOfView = makeLabel(PicturePlot, "part of the system is outside the view: zoom out", 8, 4, 320, 16);
    lblOutOfView->setObjectName("lblOutOfView");
    lblOutOfView->setStyleSheet("color: rgb(255, 80, 80);");
    lblOutOfView->hide();
    chkError = makeCheck(PicturePlot, "chkError", "Compute Light Curve Relative Error", 560, 4, 270, false);
    chkError->hide();
    plotAxes = new PlotAxes(s, PicturePlot);
    plotAxes->setGeometry(PicturePlot->contentsRect());
}

// The help panel: heading and version, the help list, the two reports, the
// note on temperatures and the link to the user guide.
void MainWindow::createHelpPanel() {
    HelpAreaFrame = new QFrame(Form);
    HelpAreaFrame->setObjectName("HelpAreaFrame");
    HelpAreaFrame->setGeometry(tw(2550), tw(6000), tw(12555), tw(4185));
    HelpAreaFrame->hide();
    Label28 = makeLabel(HelpAreaFrame, "Orvande Pro", 8, 2, 220, 24);
    Label28->setObjectName("Label28");
    {
        QFont f = Label28->font();
        f.setPointSize(14);
        f.setBold(true);
        Label28->setFont(f);
        QPalette p = Label28->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        Label28->setPalette(p);
    }
    Label27 = makeLabel(HelpAreaFrame, "", 8, 26, 220, 16);
    Label27->setObjectName("Label27");
    Line2 = new QFrame(HelpAreaFrame);
    Line2->setObjectName("Line2");
    Line2->setGeometry(8, 44, 420, 1);
    Line2->setAutoFillBackground(true);
    {
        QPalette p = Line2->palette();
        p.setColor(QPalette::Window, ButtonGrey);
        Line2->setPalette(p);
    }
    HelpList = placed<QListWidget>(HelpAreaFrame, "HelpList", 8, 50, 420, 224);
    Text1 = placed<QPlainTextEdit>(HelpAreaFrame, "Text1", 8, 50, 420, 224);
    Text1->hide();
    Label19 = makeLabel(HelpAreaFrame, "Current Parameters", 436, 4, 190, 16);
    Label19->setObjectName("Label19");
    StarSizeList = placed<QListWidget>(HelpAreaFrame, "StarSizeList", 436, 22, 190, 252);
    Label20 = makeLabel(HelpAreaFrame, "Roche Lobe", 634, 4, 196, 16);
    Label20->setObjectName("Label20");
    RocheList = placed<QListWidget>(HelpAreaFrame, "RocheList", 634, 22, 196, 62);
    txtMessage = placed<QPlainTextEdit>(HelpAreaFrame, "txtMessage", 634, 90, 198, 136);
    txtMessage->setFrameStyle(QFrame::NoFrame);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessage->setReadOnly(true);
    {
        QPalette p = txtMessage->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, LightGrey);
        txtMessage->setPalette(p);
    }
    txtMessage->setPlainText(
        "Note: One star may not be visible because the temperature difference between the two stars is "
        "large.  \r\nHowever, the light curve generated using the Stefan-Boltzmann Law will be more "
        "accurate.\r\n");
    Label18 = makeLabel(HelpAreaFrame, "More Details: ", 634, 228, 196, 16);
    Label18->setObjectName("Label18");
    Label16 = makeLabel(HelpAreaFrame, "", 634, 244, 196, 32);
    Label16->setObjectName("Label16");
    Label16->setWordWrap(true);
    Label16->setCursor(Qt::PointingHandCursor);
    {
        QFont f = Label16->font();
        f.setUnderline(true);
        Label16->setFont(f);
        QPalette p = Label16->palette();
        p.setColor(QPalette::WindowText, QColor(128, 128, 255));
        Label16->setPalette(p);
    }
}

// The extras panel with its four groups.
void MainWindow::createExtrasPanel() {
    TestingAreaFrame = new QFrame(Form);
    TestingAreaFrame->setObjectName("TestingAreaFrame");
    TestingAreaFrame->setGeometry(tw(2550), tw(6000), tw(12555), tw(4185));
    TestingAreaFrame->hide();

    createGridSearchGroup();
    createSpotGroup();
    createSavingGroup();
    createViewSettingsGroup();
}

// "Differential Corrections": two parameters with their ranges, the switch
// that runs the search and its progress box.
void MainWindow::createGridSearchGroup() {
    FrameDC = makeFrame(TestingAreaFrame, "FrameDC", "Differential Corrections", 4, 0, 300, 276);
    makeLabel(FrameDC, "Parameter #1", 50, 16, 120, 16);
    makeLabel(FrameDC, "Parameter #2", 174, 16, 120, 16);
    auto paramCombo = [&](const char* name, int x) {
        auto* c = new QComboBox(FrameDC);
        c->setObjectName(name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(x, 32, 120, 21);
        return c;
    };
    cmbParameter = paramCombo("cmbParameter", 50);
    cmbParameter2 = paramCombo("cmbParameter2", 174);
    makeLabel(FrameDC, "Initial", 6, 60, 44, 20);
    makeLabel(FrameDC, "Final", 6, 84, 44, 20);
    makeLabel(FrameDC, "Steps", 6, 108, 44, 20);
    txtInitial = makeBox(FrameDC, "txtInitial", "", 50, 60, 120);
    txtFinal = makeBox(FrameDC, "txtFinal", "", 50, 84, 120);
    txtSteps = makeBox(FrameDC, "txtSteps", "", 50, 108, 120);
    txtInitial2 = makeBox(FrameDC, "txtInitial2", "", 174, 60, 120);
    txtFinal2 = makeBox(FrameDC, "txtFinal2", "", 174, 84, 120);
    txtSteps2 = makeBox(FrameDC, "txtSteps2", "", 174, 108, 120);
    chkDC = makeCheck(FrameDC, "chkDC", " Activate", 6, 134, 120, false);
    chkAround = makeCheck(FrameDC, "chkAround", " Around the System", 130, 134, 164, true);
    // The measure each cell holds: the relative error (the file as always) or
    // the RMS of the residuals in magnitudes with the zero point free.
    makeLabel(FrameDC, "Measure", 6, 156, 44, 21);
    cmbGridMeasure = placed<QComboBox>(FrameDC, "cmbGridMeasure", 50, 156, 244, 21);
    cmbGridMeasure->addItems({"Relative Error", "RMS (magnitudes, zero point free)"});
    Text2 = placed<QPlainTextEdit>(FrameDC, "Text2", 6, 179, 288, 46);
    Text2->setReadOnly(true);
    // What the last search found: its best cell, to apply, and its map.
    lblGridBest = makeLabel(FrameDC, "", 6, 225, 288, 26);
    lblGridBest->setObjectName("lblGridBest");
    lblGridBest->setWordWrap(true);
    cmdApplyBest = makeButton(FrameDC, "cmdApplyBest", "Apply Best Cell", 6, 251, 140, 20);
    cmdShowMap = makeButton(FrameDC, "cmdShowMap", "Error Map", 154, 251, 140, 20);
    cmdApplyBest->setEnabled(false);
    cmdShowMap->setEnabled(false);
    // The map in a window of its own, like the help and extras panels.
    frameErrorMap = new QFrame(this, Qt::Tool);
    frameErrorMap->setObjectName("frameErrorMap");
    frameErrorMap->setWindowTitle("Orvande Pro - Error Map");
    frameErrorMap->setFixedSize(640, 520);
    lblErrorMap = placed<QLabel>(frameErrorMap, "lblErrorMap", 0, 0, 640, 520);
    frameErrorMap->hide();
}

// "Star Spots": the switch, the star and the spot's temperature, place and size.
void MainWindow::createSpotGroup() {
    FrameSpots = makeFrame(TestingAreaFrame, "FrameSpots", "Star Spots", 308, 0, 150, 276);
    chkSpot1 = makeCheck(FrameSpots, "chkSpot1", " Active", 6, 18, 120, false);
    auto spotRow = [&](const QString& caption, const char* name, const QString& value, int y) {
        makeLabel(FrameSpots, caption, 6, y, 92, 20);
        return makeBox(FrameSpots, name, value, 98, y, 46);
    };
    makeLabel(FrameSpots, "Star", 6, 42, 92, 20);
    cmbStarSpot1 = new QComboBox(FrameSpots);
    cmbStarSpot1->setObjectName("cmbStarSpot1");
    cmbStarSpot1->setGeometry(98, 42, 46, 20);
    txtTempSpot1 = spotRow("Temperature (K)", "txtTempSpot1", "5000", 68);
    txtSpotLat1 = spotRow("Latitude (\u00B0)", "txtSpotLat1", "45", 94);
    txtSpotLon1 = spotRow("Longitude (\u00B0)", "txtSpotLon1", "220", 120);
    txtRadSpot1 = spotRow("Radius (\u00B0)", "txtRadSpot1", "10", 146);
}

// "Saving": the light-curve file, the animation frames and the magnitude scale.
void MainWindow::createSavingGroup() {
    FrameSaving = makeFrame(TestingAreaFrame, "FrameSaving", "Saving", 462, 0, 200, 276);
    chkSave = makeCheck(FrameSaving, "chkSave", "Save Light Curve", 6, 18, 188, false);
    makeLabel(FrameSaving, "File Name", 6, 40, 188, 16);
    txtFilename = makeBox(FrameSaving, "txtFilename", "orvande1.csv", 6, 56, 188);
    chkBMP = makeCheck(FrameSaving, "chkBMP", "Create Bitmap Animation Frames", 6, 86, 192, false);
    chkMag = makeCheck(FrameSaving, "chkMag", "Use Magnitude Scale", 6, 108, 188, true);
    createPreciseGroup();
}

// "Precise Photometry" options, in the free lower part of the "Saving" group
// (the extras panel has no free column): per star the limb-darkening law and
// its second coefficient, gravity darkening and albedo; reflection, third
// light and the grid's resolution. Only the precise photometry reads them.
void MainWindow::createPreciseGroup() {
    FramePrecise = makeFrame(FrameSaving, "FramePrecise", "Precise Photometry", 4, 130, 192, 144);
    FramePrecise->setToolTip("Options of the precise photometry (\"Precise Photometry\" in Settings); "
                             "the pixel photometry ignores them");
    makeLabel(FramePrecise, "Star 1", 48, 14, 68, 14);
    makeLabel(FramePrecise, "Star 2", 120, 14, 68, 14);
    auto rowLabel = [&](const QString& caption, int y, const QString& tip) {
        QLabel* l = makeLabel(FramePrecise, caption, 4, y, 44, 20);
        l->setToolTip(tip);
    };
    const QString lawTip = "Limb-darkening law of star %1: I(mu)/I(1) = 1 - a(1-mu) (Linear), "
                           "- b(1-mu)^2 (Quadratic), - b(1-sqrt mu) (Square Root), or 1 - a(1-mu^b) "
                           "(Power-2); a is the star's Limb Darkening box";
    rowLabel("Law", 28, lawTip.arg("1 or 2"));
    auto lawCombo = [&](const char* name, int x, int star) {
        auto* c = placed<QComboBox>(FramePrecise, name, x, 28, 68, 20);
        c->addItems({"Linear", "Quadratic", "Square Root", "Power-2"});
        c->setToolTip(lawTip.arg(star));
        return c;
    };
    cmbLaw1 = lawCombo("cmbLaw1", 48, 1);
    cmbLaw2 = lawCombo("cmbLaw2", 120, 2);
    const QString bTip = "Second limb-darkening coefficient b of star %1 (no unit): -1 to 1 - a for the "
                         "quadratic and square-root laws (the limb stays bright or dark, never negative), "
                         "the exponent 0 to 10 for power-2; unused by the linear law";
    rowLabel("Coef. b", 50, bTip.arg("1 or 2"));
    auto box = [&](const char* name, const QString& value, int x, int y, const QString& tip,
                   const QString& placeholder = {}) {
        QLineEdit* b = makeBox(FramePrecise, name, value, x, y, 68);
        b->setToolTip(tip);
        b->setPlaceholderText(placeholder);
        return b;
    };
    txtLimbB1 = box("txtLimbB1", "0", 48, 50, bTip.arg(1));
    txtLimbB2 = box("txtLimbB2", "0", 120, 50, bTip.arg(2));
    const QString betaTip = "Gravity-darkening exponent beta of star %1 (no unit, 0 or more): "
                            "T = T_pole (g/g_pole)^(beta/4); empty: automatic, 1.0 above 7200 K "
                            "(radiative), 0.32 below (convective)";
    rowLabel("Beta", 72, betaTip.arg("1 or 2"));
    txtBeta1 = box("txtBeta1", "", 48, 72, betaTip.arg(1), "auto");
    txtBeta2 = box("txtBeta2", "", 120, 72, betaTip.arg(2), "auto");
    const QString albedoTip = "Bolometric albedo of star %1 (fraction 0 to 1 of the companion's light "
                              "that heats it); empty: automatic, 1.0 above 7200 K (radiative), 0.5 below "
                              "(convective)";
    rowLabel("Albedo", 94, albedoTip.arg("1 or 2"));
    txtAlbedo1 = box("txtAlbedo1", "", 48, 94, albedoTip.arg(1), "auto");
    txtAlbedo2 = box("txtAlbedo2", "", 120, 94, albedoTip.arg(2), "auto");
    chkReflection = makeCheck(FramePrecise, "chkReflection", "Reflect", 4, 119, 62, true);
    chkReflection->setToolTip("Reflection: each star heated by the light of the other that reaches it "
                              "(one reflection, with the albedos above)");
    const QString l3Tip = "Third light: a constant fraction (0 to below 1) of the total light in the band, "
                          "at phase 0.25";
    makeLabel(FramePrecise, "L3", 68, 118, 16, 20)->setToolTip(l3Tip);
    txtThirdLight = makeBox(FramePrecise, "txtThirdLight", "0", 84, 118, 36);
    txtThirdLight->setToolTip(l3Tip);
    const QString resTip = "Precision: the model's grid resolution, 1 to 8 (12 x 24 times it squared "
                           "elements per star; 2 is the default, 4 halves the element size)";
    makeLabel(FramePrecise, "Res.", 124, 118, 28, 20)->setToolTip(resTip);
    txtPrecision = makeBox(FramePrecise, "txtPrecision", "2", 152, 118, 36);
    txtPrecision->setToolTip(resTip);
}

// "Settings" of the extras panel: animation step, axis tilt, rotation ratio,
// zoom, star 2, the "Refresh" button and the single spinning star.
void MainWindow::createViewSettingsGroup() {
    FrameSettings = makeFrame(TestingAreaFrame, "FrameSettings", "Settings", 666, 0, 167, 276);
    txtAnimSpeed = addParameterRow(FrameSettings, "Animation Step (\u00B0)", "txtAnimSpeed", "5", 18, 7, 10);
    txtGamma = addParameterRow(FrameSettings, "Axis Tilt", "txtGamma", "0", 43, 3, 1);
    txtRotPer = addParameterRow(FrameSettings, "Rotation Ratio", "txtRotPer", "0.3", 68, 13, 1);
    txtZoom = addParameterRow(FrameSettings, "Zoom (%)", "txtZoom", "100", 93, 8, 1);
    TwoStarsCheck = makeCheck(FrameSettings, "TwoStarsCheck", "Star 2 Active", 6, 120, 150, true);
    Refresh = makeButton(FrameSettings, "Refresh", "Refresh", 6, 146, 155, 26);
    Command2 = makeButton(FrameSettings, "Command2", "Load Single Spinning Star", 6, 178, 155, 26);
}

// The file-name panels shown over the window by the load and save commands.
void MainWindow::createFilePanels() {
    frmLoadLight = makeFrame(Form, "frmLoadLight", "Load Light Curve . . .", tw(2760), tw(2400), 430, 84);
    makeDialogLook(frmLoadLight);
    txtLCName = makeBox(frmLoadLight, "txtLCName", "", 8, 22, 414, 21);
    cmdLoadLight = makeButton(frmLoadLight, "cmdLoadLight", "Load", 252, 50, 80, 26);
    Command1 = makeButton(frmLoadLight, "Command1", "Cancel", 342, 50, 80, 26);
    frmLoadLight->hide();

    frameSaveBMP = makeFrame(Form, "frameSaveBMP", "", tw(2820), tw(3960), 430, 88);
    makeDialogLook(frameSaveBMP);
    lblSaveAs = makeLabel(frameSaveBMP, "", 8, 6, 414, 16);
    lblSaveAs->setObjectName("lblSaveAs");
    txtBMPName = makeBox(frameSaveBMP, "txtBMPName", "", 8, 26, 414, 21);
    cmbSaveBMP = makeButton(frameSaveBMP, "cmbSaveBMP", "Save", 252, 54, 80, 26);
    cmdCancel = makeButton(frameSaveBMP, "cmdCancel", "Cancel", 342, 54, 80, 26);
    frameSaveBMP->hide();
}

// The "Please wait..." notice shown over the window during long work.
void MainWindow::createWaitNotice() {
    frameMessage = new QFrame(Form);
    frameMessage->setObjectName("frameMessage");
    frameMessage->setGeometry(tw(6840), tw(7860), 230, 64);
    frameMessage->setFrameStyle(QFrame::Box | QFrame::Raised);
    makeDialogLook(frameMessage);
    lblPleaseWait = makeLabel(frameMessage, "Please wait...", 10, 4, 210, 26);
    lblPleaseWait->setObjectName("lblPleaseWait");
    {
        QFont f("Arial", 14);
        f.setBold(true);
        lblPleaseWait->setFont(f);
        QPalette p = lblPleaseWait->palette();
        p.setColor(QPalette::WindowText, QColor(128, 0, 0));
        lblPleaseWait->setPalette(p);
    }
    lblMessage = makeLabel(frameMessage, "Computing Light Curve", 10, 36, 210, 18);
    lblMessage->setObjectName("lblMessage");
    frameMessage->hide();
}

// The animation timer (1 ms) and the slide-show timer (2 s), both stopped.
void MainWindow::createTimers() {
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(1);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(2000);
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = named(bar->addMenu("&File"), "mnuFile");
    mnuSaveStar = named(mnuFile->addAction("Save &Star..."), "mnuSaveStar");
    mnuSaveBitmap = named(mnuFile->addAction("Save &Bitmap..."), "mnuSaveBitmap");
    mnuSaveAnimation = named(mnuFile->addAction("Save &Animation..."), "mnuSaveAnimation");
    mnuSaveLC = named(mnuFile->addAction("Save &Light Curve..."), "mnuSaveLC");
    mnuFile->addSeparator();
    mnuLoad = named(mnuFile->addAction("L&oad Star..."), "mnuLoad");
    mnuLoadLightCurve = named(mnuFile->addAction("Load Light &Curve..."), "mnuLoadLightCurve");
    mnuFoldTimeSeries = named(mnuFile->addAction("&Fold Time Series..."), "mnuFoldTimeSeries");
    connect(mnuFoldTimeSeries, &QAction::triggered, this, &MainWindow::mnuFoldTimeSeries_Click);
    mnuFile->addSeparator();
    mnuExit = named(mnuFile->addAction("E&xit"), "mnuExit");
    mnuSpecial = named(bar->addMenu("Special"), "mnuSpecial");
    mnuSpecial->menuAction()->setVisible(false);
    mnuRandomBinaryStar = named(bar->addAction("R&andom Binary Star"), "mnuRandomBinaryStar");
    mnuEquator = named(bar->addAction("Equator Data"), "mnuEquator");
    mnuEquator->setVisible(false);
    mnuRefresh = named(bar->addAction("&Refresh"), "mnuRefresh");
    // The extras panel straight from the menu bar, without the saving
    // questions of the commands that also open it.
    mnuExtras = named(bar->addAction("E&xtras"), "mnuExtras");
    mnuFit = named(bar->addAction("Fi&t"), "mnuFit");
    connect(mnuFit, &QAction::triggered, this, &MainWindow::mnuFit_Click);
    mnuHelp = named(bar->addAction("&Help"), "mnuHelp");
    // F1 opens the user guide (or the configured page), as the help panel's link does.
    mnuUserGuide = named(new QAction("User Guide", this), "mnuUserGuide");
    mnuUserGuide->setShortcut(QKeySequence(Qt::Key_F1));
    mnuUserGuide->setShortcutContext(Qt::ApplicationShortcut);
    addAction(mnuUserGuide);
    // The equator report's menu entry stays hidden; Ctrl+E reaches it.
    mnuEquatorShortcut = named(new QAction("Equator Data", this), "mnuEquatorShortcut");
    mnuEquatorShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuEquatorShortcut->setShortcutContext(Qt::ApplicationShortcut);
    addAction(mnuEquatorShortcut);
}

}  // namespace orv
