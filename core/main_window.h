#pragma once
// The main window: it owns SimState and every control, keeps the control
// states that the widget-free code reads in step with SimState, and holds the
// event handlers and procedures of the program under their own names. The
// handlers are spread over the *_window.cpp files of the subsystem they belong
// to; this header is their one declaration. Its public part is what the
// program itself needs; the command line, the tests and the benchmarks reach
// the rest through WindowDriver (ui/window_driver.h).
#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sim_state.h"
#include "photometry/eclipse_depth.h"
#include "photometry/error_map.h"
#include "photometry/fit_measures.h"
#include "photometry/observed_curve.h"
#include "platform/surface_view_window.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace orv {

class FitCurveOverlay;
class FitPanel;
class FoldPanel;
class PlotAxes;
class ResidualStrip;
struct FitCurves;
struct FitResult;
struct GridAxis;

class MainWindow : public QMainWindow, public UiPort {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The start-up: shows the window, loads the first system and draws it.
    void Form_Load();

    // Caption of the product: "Orvande Pro 2.1.43 - Eclipsing Binary Stars ".
    static std::string ProductCaption();
    // "2.1.43", from the build's version information.
    static std::string VersionString();

    // ---- UiPort: what the widget-free procedures ask of the window ----
    MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon = MsgIcon::None,
                      const std::string& title = {}) override;
    void SetWindowCaption(const std::string& text) override;
    void SetFrameCaption(StarFrame frame, const std::string& text, Color color) override;
    void CheckChanged(CheckBox box, bool checked) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The command line, the tests and the benchmarks reach the controls, the
    // handlers and the state through the driver alone.
    friend class WindowDriver;

    SimState s;

    // ---- Simulation core: refresh, shutdown ----
    void Form_Resize();
    void Refresh_Click();
    // The refresh of a grid point before a share of a split search (a worker
    // process, an MPI rank): the boxes, their corrections and any nested
    // refresh exactly as Refresh_Click, without the frame, and without what
    // only shows (the two reports' lists, the frame captions, the lost-light
    // note), which every full refresh writes anew. Nothing a later point
    // starts from comes from these (the light curve and its extremes start
    // afresh at every refresh), so the share's first point begins from the
    // same boxes, at a fraction of the cost.
    void CatchUpRefresh();
    void mnuRefresh_Click();
    void mnuExit_Click();

    // ---- Parameter controls ----
    void ParameterBox_KeyUp();  // every numeric box without a handler of its own
    void txtEta_KeyUp();
    void txtRadius2_KeyUp();
    void VScroll_Change(int Index);  // VScroll1 .. VScroll14
    // A scroll bar's value with its top end at 30000, so that moving it up
    // raises the value (the toolkit counts from the top).
    int scrollValue(int Index) const;
    void chkGran_Click();
    void chkDots_Click();
    void chkGrid_Click();
    void TwoStarsCheck_Click();

    // ---- Photometry, animation and the plot ----
    void Timer1_Timer();
    // With ManualTicks set (the command line), the expiry of Timer1 does
    // nothing: the caller runs Timer1_Timer itself, step by step, while Timer1
    // is active, so that a run never depends on wall-clock timing (no tick can
    // arrive while a refresh lets events run).
    bool ManualTicks = false;
    // Renders the frame at the current phase (DrawStar) and shows it.
    void renderFrame();
    void AnimCheck_Click();
    // The orbit's speed and single steps. The tick interval follows from the
    // animation step and "Seconds per Orbit" (0: as fast as frames are drawn);
    // each tick is still one frame and one measured sample.
    void applyTickInterval();
    void cmdPause_Click();
    void cmdStepForward_Click();
    void cmdStepBack_Click();
    void cmbFilter_Click();
    void chkMag_Click();
    void cmdPlot_Click();
    void chkSave_Click();
    void mnuSaveLC_Click();

    // ---- Observed light curve and the grid search ----
    void mnuLoadLightCurve_Click();
    void Command1_Click();  // "Cancel" of the light-curve panel: hides it, loads nothing
    void cmdLoadLight_Click();
    void chkError_Click();
    void RelativeError();
    void cmbParameter_Click();
    void cmbParameter2_Click();
    void chkDC_Click();
    // "Around the System": ticked, choosing a parameter (or ticking the box, or
    // putting an atlas system into the panel) fills its range boxes with a
    // window about the panel's value (photometry/grid_ranges.h); cleared, with
    // the preset. After a search the panel returns to the values it had before
    // it, the best cell is named and can be applied, and the error map is shown
    // and written as PNG beside the grid file.
    void chkAround_Click();
    void cmdApplyBest_Click();
    void cmdShowMap_Click();
    void cmbGridMeasure_Click();
    // The file of the observed curve now loaded, which the comparison reloads;
    // whether the last load failed (the curve loaded before is then kept); and
    // whether the last comparison ran to its end (a curve without range has no
    // relative error).
    std::string ObsFileName;
    ObservedFileStamp ObsStamp;  // the file as it was loaded; a reload must find it unchanged
    ObservedCurveMemo observedMemo_;  // the text read last and its points, for reading it again
    bool ObsLoadFailed = false;
    bool RelErrorComputed = false;
    // A share of the search, for the worker processes of the command line: the
    // points (serial index i (S2 + 1) + j) before GridFirstPoint are set and
    // refreshed only; those after GridLastPoint (-1: none) are skipped.
    // onGridHandOff runs as the first point of the share begins, before its
    // boxes are set; onGridPoint after each point written to the file, with the
    // parameter line (first point only), the cell and the row's completion time
    // (last column only). Both bounds are read afresh at every point, so that
    // onGridPoint can move the share on to a later range (the points between
    // are then set and refreshed only) or end it where it is.
    long GridFirstPoint = 0;
    long GridLastPoint = -1;
    // The measure the search writes: the relative error (the file as always),
    // or the RMS in magnitudes with the zero point free (a legend line after
    // the column legend says so).
    FitMeasure GridMeasure = FitMeasure::RelativeError;
    std::function<void()> onGridHandOff;
    std::function<void(int i, int j, const std::string& parameters, const std::string& cell,
                       const std::string& completedAt)>
        onGridPoint;

    // ---- The fit panel and the residual plot ----
    void mnuFit_Click();
    void applyFitResult(const FitResult& r);  // "Apply": the fitted system into the boxes, refreshed
    void showFitCurves(const FitCurves& c);
    void forgetFitCurves();
    void showResidualStrip(bool on);
    FitPanel* fitPanel = nullptr;
    ResidualStrip* residualStrip = nullptr;  // under the plot, shown after a Compare or Fit
    FitCurveOverlay* fitCurve = nullptr;     // the fitted model over the observed points

    // ---- The fold panel: a time series folded into an observed curve ----
    void mnuFoldTimeSeries_Click();
    void createFoldPanel();
    FoldPanel* foldPanel = nullptr;

    // ---- Atlas ----
    void FillAtlasList();  // AddStars, then the list box
    void putAtlasEntry(int k);  // atlas entry k into the six parameter boxes
    void StarNameList_Click();
    void SlideShow_Click();
    void Timer2_Timer();
    void mnuRandomBinaryStar_Click();

    // ---- Star files, bitmaps and the extras panel ----
    void mnuSaveStar_Click();
    void mnuSaveBitmap_Click();
    void mnuLoad_Click();
    void cmbSaveBMP_Click();
    void cmdCancel_Click();
    void chkBMP_Click();
    void mnuSaveAnimation_Click();
    void cmdExtras_Click();
    void Command2_Click();

    // ---- Help panel and error reporting ----
    void AddHelp();
    void HelpButton_Click();
    void mnuHelp_Click();
    void HelpAreaFrame_Click();
    void Label16_Click();  // the "More Details" link: opens the user guide or web page
    void frameMessage_Click();
    // doing: a line after the notice's text naming what was being done, with
    // the file (empty: none).
    void ShowError(long eNumber, const std::string& eDesc, const std::string& LastOP,
                   const std::string& doing = {});
    void mnuEquator_Click();

    // ---- Small helpers over the controls ----
    static std::string text(const QLineEdit* box);
    static void setText(QLineEdit* box, const std::string& value);
    static double parse(const QLineEdit* box);
    QAbstractButton* checkBoxFor(CheckBox box) const;
    // Lets pending events run once: a key release, a click or a timer tick
    // queued now is handled at once, and may start a nested refresh. Every call
    // says "events run" and what may happen there.
    static void letEventsRun();
    // The text of a list box as lines, for tests and reports.
    static std::vector<std::string> items(const QListWidget* list);

    // ---- Controls ----
    QWidget* Form = nullptr;  // the black inner area of the window
    QLabel* lblLoading = nullptr;

    QGroupBox* FrameSwitches = nullptr;
    QLineEdit* txtIota = nullptr;
    QLineEdit* Qratio = nullptr;
    QLineEdit* txtN1 = nullptr;

    QGroupBox* FrameStar1 = nullptr;
    QLineEdit* txtRadius1 = nullptr;
    QLineEdit* txtLimb1 = nullptr;
    QLineEdit* txtTemp1 = nullptr;

    QGroupBox* FrameStar2 = nullptr;
    QLineEdit* txtRadius2 = nullptr;
    QLineEdit* txtLimb2 = nullptr;
    QLineEdit* txtTemp2 = nullptr;

    QGroupBox* FramePhotometry = nullptr;
    QCheckBox* AnimCheck = nullptr;
    QCheckBox* chkPhotometry = nullptr;
    QCheckBox* chkPrecise = nullptr;
    QComboBox* cmbFilter = nullptr;
    QLineEdit* txtEta = nullptr;
    QCheckBox* chkSpherical = nullptr;  // "Tidal Effects": set means tidal (Roche) shapes, clear spheres
    QCheckBox* chkNeck = nullptr;
    QCheckBox* chkAuto = nullptr;
    QCheckBox* chkStefan = nullptr;
    QCheckBox* chkGran = nullptr;
    QCheckBox* chkSimAreas = nullptr;
    QRadioButton* chkPaint = nullptr;
    QRadioButton* chkDots = nullptr;
    QRadioButton* chkGrid = nullptr;

    QPushButton* cmdStepBack = nullptr;
    QPushButton* cmdPause = nullptr;
    QPushButton* cmdStepForward = nullptr;
    QLineEdit* txtSecondsPerOrbit = nullptr;

    // Scroll bars by their number: VScroll[1] .. VScroll[14].
    QScrollBar* VScroll[15] = {};

    QLabel* lblAtlas = nullptr;
    QListWidget* StarNameList = nullptr;
    QPushButton* SlideShow = nullptr;

    SurfaceView* Picture1 = nullptr;  // the star view
    QLabel* lblSlideShow = nullptr;

    QPushButton* cmdPlot = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* cmdExtras = nullptr;

    SurfaceView* PicturePlot = nullptr;  // the light-curve plot
    PlotAxes* plotAxes = nullptr;        // its axes, drawn over it
    QLabel* lblPercent1 = nullptr;
    QLabel* lblPercent2 = nullptr;
    QLabel* lblError = nullptr;
    QLabel* lblOutOfView = nullptr;  // the pixel sum loses light: "part of the system is outside the view: zoom out"
    QCheckBox* chkError = nullptr;

    QFrame* HelpAreaFrame = nullptr;
    QLabel* Label28 = nullptr;  // heading
    QLabel* Label27 = nullptr;  // version line
    QFrame* Line2 = nullptr;
    QListWidget* HelpList = nullptr;
    QLabel* Label19 = nullptr;
    QListWidget* StarSizeList = nullptr;  // "Current Parameters"
    QLabel* Label20 = nullptr;
    QListWidget* RocheList = nullptr;  // "Roche Lobe"
    QPlainTextEdit* txtMessage = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label16 = nullptr;  // link to the user guide or web page
    QPlainTextEdit* Text1 = nullptr;

    QFrame* TestingAreaFrame = nullptr;
    QGroupBox* FrameDC = nullptr;  // "Differential Corrections"
    QComboBox* cmbParameter = nullptr;
    QLineEdit* txtInitial = nullptr;
    QLineEdit* txtFinal = nullptr;
    QLineEdit* txtSteps = nullptr;
    QComboBox* cmbParameter2 = nullptr;
    QLineEdit* txtInitial2 = nullptr;
    QLineEdit* txtFinal2 = nullptr;
    QLineEdit* txtSteps2 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QCheckBox* chkDC = nullptr;
    QComboBox* cmbGridMeasure = nullptr;  // what each cell holds: GridMeasure
    QCheckBox* chkAround = nullptr;      // " Around the System"
    QLabel* lblGridBest = nullptr;       // the best cell of the last search
    QPushButton* cmdApplyBest = nullptr;  // "Apply Best Cell"
    QPushButton* cmdShowMap = nullptr;    // "Error Map"
    QFrame* frameErrorMap = nullptr;      // its own window: the map of the last search
    QLabel* lblErrorMap = nullptr;
    QGroupBox* FrameSpots = nullptr;  // "Star Spots"
    QCheckBox* chkSpot1 = nullptr;
    QComboBox* cmbStarSpot1 = nullptr;
    QLineEdit* txtTempSpot1 = nullptr;
    QLineEdit* txtSpotLat1 = nullptr;
    QLineEdit* txtSpotLon1 = nullptr;
    QLineEdit* txtRadSpot1 = nullptr;
    // The "Precise Photometry" group of the extras panel.
    QGroupBox* FramePrecise = nullptr;
    QComboBox* cmbLaw1 = nullptr;
    QComboBox* cmbLaw2 = nullptr;
    QLineEdit* txtLimbB1 = nullptr;
    QLineEdit* txtLimbB2 = nullptr;
    QLineEdit* txtBeta1 = nullptr;
    QLineEdit* txtBeta2 = nullptr;
    QLineEdit* txtAlbedo1 = nullptr;
    QLineEdit* txtAlbedo2 = nullptr;
    QCheckBox* chkReflection = nullptr;
    QLineEdit* txtThirdLight = nullptr;
    QLineEdit* txtPrecision = nullptr;
    QGroupBox* FrameSaving = nullptr;  // "Saving"
    QCheckBox* chkSave = nullptr;
    QLineEdit* txtFilename = nullptr;
    QCheckBox* chkBMP = nullptr;
    QCheckBox* chkMag = nullptr;
    QGroupBox* FrameSettings = nullptr;  // "Settings"
    QLineEdit* txtAnimSpeed = nullptr;
    QLineEdit* txtGamma = nullptr;
    QLineEdit* txtRotPer = nullptr;
    QLineEdit* txtZoom = nullptr;
    QCheckBox* TwoStarsCheck = nullptr;
    QPushButton* Refresh = nullptr;
    QPushButton* Command2 = nullptr;  // "Load Single Spinning Star"

    QGroupBox* frmLoadLight = nullptr;
    QLineEdit* txtLCName = nullptr;
    QPushButton* cmdLoadLight = nullptr;
    QPushButton* Command1 = nullptr;

    QGroupBox* frameSaveBMP = nullptr;
    QLabel* lblSaveAs = nullptr;
    QLineEdit* txtBMPName = nullptr;
    QPushButton* cmbSaveBMP = nullptr;
    QPushButton* cmdCancel = nullptr;

    QFrame* frameMessage = nullptr;
    QLabel* lblPleaseWait = nullptr;
    QLabel* lblMessage = nullptr;

    QTimer* Timer1 = nullptr;  // animation, 1 ms
    QTimer* Timer2 = nullptr;  // slide show, 2000 ms

    // Menu bar.
    QMenu* mnuFile = nullptr;
    QAction* mnuSaveStar = nullptr;
    QAction* mnuSaveBitmap = nullptr;
    QAction* mnuSaveAnimation = nullptr;
    QAction* mnuSaveLC = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuLoadLightCurve = nullptr;
    QAction* mnuFoldTimeSeries = nullptr;  // opens the fold panel
    QAction* mnuExit = nullptr;
    QMenu* mnuSpecial = nullptr;
    QAction* mnuRandomBinaryStar = nullptr;
    QAction* mnuEquator = nullptr;
    QAction* mnuEquatorShortcut = nullptr;  // keyboard route to the hidden entry
    QAction* mnuRefresh = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuExtras = nullptr;     // opens the extras panel
    QAction* mnuFit = nullptr;        // opens the fit panel
    QAction* mnuUserGuide = nullptr;  // F1

    // ---- Settings you can find: tooltips, file dialogs ----
    QPushButton* cmdBrowseBMP = nullptr;       // beside the file panel's name
    QPushButton* cmdBrowseLC = nullptr;        // beside the observed curve's name
    QPushButton* cmdBrowseFilename = nullptr;  // beside the light-curve file's name
    // Asks for a file: (save or open, caption, folder, filter) -> the chosen
    // path, empty when cancelled. The platform's file dialog; tests replace it.
    std::function<std::string(bool save, const std::string& caption, const std::string& folder,
                              const std::string& filter)>
        chooseFile;
    void cmdBrowseBMP_Click();
    void cmdBrowseLC_Click();
    void cmdBrowseFilename_Click();
    void setToolTips();
    // The atlas entry the six boxes were last filled from (0: none).
    int loadedAtlasEntry = 0;

    // How many frames DrawStar has rendered (for tests of the refresh's renders).
    long FramesDrawn = 0;
    // Refreshes run so far.
    long RefreshCount = 0;
    // Called after every rendered frame (for measurements).
    std::function<void()> onFrameDrawn;

    // The steps of Refresh_Click, in the order it runs them.
    void restartOrbitDisplay();
    void setStarViewDrawingState();
    void layoutViews();
    void readZoomAndSpinPeriod();
    void readPhaseAndMassRatio();
    void correctAndReadParameters();
    void correctAndReadPreciseOptions();
    void readHottestTemperatureAndSpot();
    void correctAnimationStepAndReadTilt();
    void reportRocheLobes();
    void reportCurrentParameters();
    void decideContactNeck();
    void markContactFrames();
    void noteLostLight();
    void renderRefreshedFrame();
    void compareWithObservedCurve();

    // The steps of createControls, in the order it runs them (later controls lie
    // over earlier ones).
    void createControls();
    QLineEdit* addParameterRow(QWidget* frame, const QString& caption, const char* name,
                               const QString& value, int y, int barNumber, int movement);
    void addScrollBar(QWidget* frame, int barNumber, int x, int y, int h, int movement);
    void createForm();
    void createParameterFrames();
    void createSettingsFrame();
    void createAtlasControls();
    void createOrbitControls();
    void createStarView();
    void createTabButtons();
    void createPlotView();
    void createHelpPanel();
    void createExtrasPanel();
    void createGridSearchGroup();
    void createSpotGroup();
    void createSavingGroup();
    void createPreciseGroup();
    void createViewSettingsGroup();
    void createFilePanels();
    void createWaitNotice();
    void createTimers();
    void createMenus();
    void connectControls();
    void onCheckToggled(CheckBox box, bool checked);
    void runCheckHandler(CheckBox box);
    // Shows one of the three panels below the star view and styles the tabs.
    enum class Panel { Plot, Help, Extras };
    void showPanel(Panel p);
    void raisePanelWindow(QWidget* panel);
    void createPanelWindows();
    void createFitPanel();
    void createBrowseButtons();
    void connectFindableSettings();
    // Observed curve and grid search: the loader behind "Load" and the reload
    // of the comparison, and a box set without running its click handler.
    // reload: the grid search's reload of ObsFileName, refused when the file
    // is no longer the one that was loaded.
    void loadObservedFile(const std::string& path, bool reload = false);
    // A check box or option button set by the program. setCheckedAndRun runs
    // its click handler when the state changes, exactly as a user's click does
    // (for "Tidal Effects", "Contact Neck", "Auto", "Stefan-Boltzmann",
    // "Similar Areas", the drawing styles, "Granulation" and "Star 2 Active" a
    // complete nested refresh before the caller goes on);
    // setCheckWithoutHandler changes the state and its member only.
    void setCheckedAndRun(QAbstractButton* box, bool checked);
    void setCheckWithoutHandler(CheckBox box, bool checked);
    // The steps of chkDC_Click, in the order it runs them, over one run of the search.
    struct GridRun;
    GridRun readGridRun() const;
    void leaveParameter1AtFinal(const GridRun& run);
    bool gridSearchCanStart(const GridRun& run);
    void refuseGridSearch(const std::string& why);
    bool startGridFile(GridRun& run);
    std::string visitGridPoints(const GridRun& run);
    bool compareGridPoint();
    std::string recordGridPoint(const GridRun& run, int i, int j, double y, bool& rowOpen);
    void finishGridSearch(const GridRun& run, const std::string& failure);
    // What a search leaves for the user: the panel's boxes as they were before
    // it, the map of its cells, the boxes of its two parameters and the PNG.
    struct GridOutcome {
        std::vector<std::pair<QLineEdit*, std::string>> panel;
        ErrorGrid map;
        QLineEdit* box1 = nullptr;
        QLineEdit* box2 = nullptr;
        std::string png;
    };
    void applyGridRange(const QComboBox* list, QLineEdit* initial, QLineEdit* final, QLineEdit* steps);
    GridOutcome startGridOutcome(const GridAxis& rows, const GridAxis& cols, QLineEdit* box1, QLineEdit* box2,
                                 const std::string& gridFile);
    // The panel back as it was, the best cell named, the map shown and
    // written; returns why the map could not be written (empty when it was).
    std::string concludeGridSearch(const GridOutcome& outcome, bool complete);
    GridOutcome gridOutcome_;  // the last search's, for "Apply Best Cell"

    // The command of the file-name panel, set by the menu entry that shows it.
    enum class FilePanelMode { SaveStar, SaveBitmap, LoadStar };
    void showFileNamePanel(FilePanelMode mode);
    FilePanelMode filePanelMode_ = FilePanelMode::SaveStar;

    std::map<QObject*, void (MainWindow::*)()> keyUpHandlers_;
    std::map<CheckBox, QAbstractButton*> checkBoxes_;
    bool loaded_ = false;  // Form_Load has shown the window
    bool inTick_ = false;  // an animation tick is running (ticks never nest)
    bool catchingUp_ = false;  // a refresh of CatchUpRefresh: no frame, no lists or captions written

    // Typing that sticks. A refresh run by a key release in a box corrects
    // that box's value but keeps its correction aside, so that the next key
    // lands in the text the user typed; the correction is written back when
    // the edit ends (Enter, Tab, the focus leaving), and any other refresh
    // writes it as usual. boxValue reads a box as the refresh sees it.
    struct PendingCorrection {
        std::string typed;      // the box's text when it was corrected
        std::string corrected;  // the text the correction gives it
    };
    void correctBox(QLineEdit* box, bool outside, const char* replacement);
    double boxValue(const QLineEdit* box) const;
    void writeRefreshText(QLineEdit* box, const std::string& value);
    void finishEdit(QLineEdit* box);
    QLineEdit* editedBox_ = nullptr;
    std::map<const QLineEdit*, PendingCorrection> pendingCorrections_;
    // A box's parse (parse(box)) kept with the text it was read from: a
    // refresh reads the boxes about 50 times (each read a copy of the text to
    // UTF-8 and a strtod), a split search's worker refreshes once at nearly
    // every point of the grid that is not its own, and a box's text changes
    // far less often than it is read. The value depends on the text alone,
    // so a text compared equal gives the same value to the bit.
    struct ParsedBox {
        QString text;
        double value = 0;
        bool valid = false;
    };
    double parsedBox(const QLineEdit* box) const;
    mutable std::map<const QLineEdit*, ParsedBox> parsedBoxes_;
    // A refresh run by the phase box or its arrows keeps the phase they set
    // instead of restarting the orbit at 0.
    bool holdPhase_ = false;

    // The comparison table in "Text1". A search in an unseen window (updates
    // off, as the command line runs it) compares at every point and nobody
    // sees the box, so the table waits aside and the box gets the last one
    // when the search ends, or when a driver reaches the box before that:
    // each table built the box's document anew, about 9 000 instructions a
    // line (2 M a point at 200 observed points). Any other text written into
    // the box drops the table waiting.
    void showErrorTable(const std::string& table);
    void writeHeldErrorTable();
    bool holdErrorTable_ = false;
    std::optional<std::string> heldErrorTable_;

    // The eclipse labels: the linear light of the frame drawn last and the
    // brightest frame of the revolution.
    void noteFrameLight();
    void showEclipseDepth(double stepDegrees);
    void stepOrbit(int direction);
    double frameLight_ = 0;
    RevolutionMaximum revolutionMax_;
};

}  // namespace orv
