// The driver's reach into the main window: controls by object name, the
// named operations and the state, each a plain forward to the window.
#include "ui/window_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <map>
#include <string_view>

#include "core/main_window.h"

namespace orv {

// The conversion to QObject* needs the full MainWindow class, which the header only
// forward-declares. Doing it here lets the find and lookUp templates search the window's children
// without including core/main_window.h.
QObject* WindowDriver::windowObject() const { return w_; }

// These lookups go through find, so a missing or repeated name throws instead of giving nullptr.
// The search covers the whole tree under the window and accepts subclasses of the wanted type.
QLineEdit* WindowDriver::box(const QString& name) const { return find<QLineEdit>(name); }
QCheckBox* WindowDriver::check(const QString& name) const { return find<QCheckBox>(name); }
QRadioButton* WindowDriver::option(const QString& name) const { return find<QRadioButton>(name); }
QComboBox* WindowDriver::combo(const QString& name) const { return find<QComboBox>(name); }
QListWidget* WindowDriver::list(const QString& name) const { return find<QListWidget>(name); }
QPushButton* WindowDriver::button(const QString& name) const { return find<QPushButton>(name); }
QLabel* WindowDriver::label(const QString& name) const { return find<QLabel>(name); }
QGroupBox* WindowDriver::group(const QString& name) const { return find<QGroupBox>(name); }
// QLabel derives from QFrame, so the name of a label is accepted here too.
QFrame* WindowDriver::frame(const QString& name) const { return find<QFrame>(name); }
// A comparison table held aside by a search in an unseen window is written
// first, so that a caller always reads the box's true text.
QPlainTextEdit* WindowDriver::textArea(const QString& name) const {
    // Runs before the lookup and for any name, so the table is written even when find then throws.
    w_->writeHeldErrorTable();
    return find<QPlainTextEdit>(name);
}
QAction* WindowDriver::action(const QString& name) const { return find<QAction>(name); }
QMenu* WindowDriver::menu(const QString& name) const { return find<QMenu>(name); }
QTimer* WindowDriver::timer(const QString& name) const { return find<QTimer>(name); }
SurfaceView* WindowDriver::view(const QString& name) const { return find<SurfaceView>(name); }
// The number is not range-checked: 3 looks for "VScroll3", and a number without such a bar makes
// find throw.
QScrollBar* WindowDriver::scrollBar(int number) const { return find<QScrollBar>(QString("VScroll%1").arg(number)); }
// Asks the window and not the widget, whose own value() need not count the top end as 30000.
int WindowDriver::scrollValue(int number) const { return w_->scrollValue(number); }

void WindowDriver::start() const { w_->Form_Load(); }
void WindowDriver::refresh() const { w_->Refresh_Click(); }
void WindowDriver::catchUpRefresh() const { w_->CatchUpRefresh(); }
// A direct call that does not look at whether the timer is active; a caller ticking by hand has to
// check that itself.
void WindowDriver::tick() const { w_->Timer1_Timer(); }
void WindowDriver::slideShowTick() const { w_->Timer2_Timer(); }
void WindowDriver::renderFrame() const { w_->renderFrame(); }
void WindowDriver::applyTickInterval() const { w_->applyTickInterval(); }

// Finds the handler in a table of member-function pointers and calls it on this driver's window.
// The table is built once, on the first call, and can serve every driver because it holds no
// window. A new click handler needs an entry here before it can be run by name. No widget is
// looked up, so a handler works with the state as it stands: "chkBMP" returns at once unless
// s.chkBMP is already set.
void WindowDriver::runClick(const std::string& name) const {
    // Each control's click handler is named after it: <control>_Click.
    static const std::map<std::string_view, void (MainWindow::*)()> handlers = {
        {"Refresh", &MainWindow::Refresh_Click},
        {"mnuRefresh", &MainWindow::mnuRefresh_Click},
        {"mnuExit", &MainWindow::mnuExit_Click},
        {"chkGran", &MainWindow::chkGran_Click},
        {"chkDots", &MainWindow::chkDots_Click},
        {"chkGrid", &MainWindow::chkGrid_Click},
        {"TwoStarsCheck", &MainWindow::TwoStarsCheck_Click},
        {"AnimCheck", &MainWindow::AnimCheck_Click},
        {"cmdPause", &MainWindow::cmdPause_Click},
        {"cmdStepForward", &MainWindow::cmdStepForward_Click},
        {"cmdStepBack", &MainWindow::cmdStepBack_Click},
        {"cmbFilter", &MainWindow::cmbFilter_Click},
        {"chkMag", &MainWindow::chkMag_Click},
        {"cmdPlot", &MainWindow::cmdPlot_Click},
        {"chkSave", &MainWindow::chkSave_Click},
        {"mnuSaveLC", &MainWindow::mnuSaveLC_Click},
        {"mnuLoadLightCurve", &MainWindow::mnuLoadLightCurve_Click},
        {"Command1", &MainWindow::Command1_Click},
        {"cmdLoadLight", &MainWindow::cmdLoadLight_Click},
        {"chkError", &MainWindow::chkError_Click},
        {"cmbParameter", &MainWindow::cmbParameter_Click},
        {"cmbParameter2", &MainWindow::cmbParameter2_Click},
        {"chkDC", &MainWindow::chkDC_Click},
        {"chkAround", &MainWindow::chkAround_Click},
        {"cmdApplyBest", &MainWindow::cmdApplyBest_Click},
        {"cmdShowMap", &MainWindow::cmdShowMap_Click},
        {"cmbGridMeasure", &MainWindow::cmbGridMeasure_Click},
        {"mnuFit", &MainWindow::mnuFit_Click},
        {"mnuFoldTimeSeries", &MainWindow::mnuFoldTimeSeries_Click},
        {"StarNameList", &MainWindow::StarNameList_Click},
        {"SlideShow", &MainWindow::SlideShow_Click},
        {"mnuRandomBinaryStar", &MainWindow::mnuRandomBinaryStar_Click},
        {"mnuSaveStar", &MainWindow::mnuSaveStar_Click},
        {"mnuSaveBitmap", &MainWindow::mnuSaveBitmap_Click},
        {"mnuLoad", &MainWindow::mnuLoad_Click},
        {"cmbSaveBMP", &MainWindow::cmbSaveBMP_Click},
        {"cmdCancel", &MainWindow::cmdCancel_Click},
        {"chkBMP", &MainWindow::chkBMP_Click},
        {"mnuSaveAnimation", &MainWindow::mnuSaveAnimation_Click},
        {"cmdExtras", &MainWindow::cmdExtras_Click},
        {"Command2", &MainWindow::Command2_Click},
        {"HelpButton", &MainWindow::HelpButton_Click},
        {"mnuHelp", &MainWindow::mnuHelp_Click},
        {"HelpAreaFrame", &MainWindow::HelpAreaFrame_Click},
        {"Label16", &MainWindow::Label16_Click},
        {"frameMessage", &MainWindow::frameMessage_Click},
        {"mnuEquator", &MainWindow::mnuEquator_Click},
        {"cmdBrowseBMP", &MainWindow::cmdBrowseBMP_Click},
        {"cmdBrowseLC", &MainWindow::cmdBrowseLC_Click},
        {"cmdBrowseFilename", &MainWindow::cmdBrowseFilename_Click},
    };
    // The match is exact and case-sensitive: "Refresh" is found, "refresh" is not.
    const auto found = handlers.find(name);
    if (found == handlers.end()) throw std::logic_error("the main window has no click handler for \"" + name + "\"");
    (w_->*found->second)();
}

// Passes three arguments, without the fourth text that cmbSaveBMP_Click adds to say what was being
// done and with which file.
void WindowDriver::showError(long number, const std::string& description, const std::string& lastOperation) const {
    w_->ShowError(number, description, lastOperation);
}

// The window's own state and not a copy. The driver's const covers only its pointer, so callers
// can change the window through any driver.
SimState& WindowDriver::state() const { return w_->s; }
long WindowDriver::refreshCount() const { return w_->RefreshCount; }
long WindowDriver::framesDrawn() const { return w_->FramesDrawn; }
bool WindowDriver::observedLoadFailed() const { return w_->ObsLoadFailed; }
bool WindowDriver::relativeErrorComputed() const { return w_->RelErrorComputed; }
FitMeasure WindowDriver::gridMeasure() const { return w_->GridMeasure; }
// A reference to the window's member: copy it to compare the name before and after a load.
const std::string& WindowDriver::observedFileName() const { return w_->ObsFileName; }

void WindowDriver::setManualTicks(bool manual) const { w_->ManualTicks = manual; }
// With S2 = 4, point i = 2, j = 3 has serial index 2 * 5 + 3 = 13. Setting first and last both to
// 13 leaves that one point to compute, after points 0 to 12 have been set and refreshed. Nothing
// here checks that first is not beyond last.
void WindowDriver::setGridFirstPoint(long first) const { w_->GridFirstPoint = first; }
void WindowDriver::setGridLastPoint(long last) const { w_->GridLastPoint = last; }
void WindowDriver::setGridMeasure(FitMeasure measure) const { w_->GridMeasure = measure; }
// Each hook holds one callback, so setting it again replaces the earlier one. Whatever a callback
// captures by reference must live as long as the window may call it.
void WindowDriver::setOnGridHandOff(std::function<void()> handOff) const { w_->onGridHandOff = std::move(handOff); }
void WindowDriver::setOnGridPoint(std::function<void(int i, int j, const std::string& parameters,
                                                     const std::string& cell, const std::string& completedAt)>
                                      point) const {
    w_->onGridPoint = std::move(point);
}
void WindowDriver::setOnFrameDrawn(std::function<void()> drawn) const { w_->onFrameDrawn = std::move(drawn); }
void WindowDriver::setFileChooser(std::function<std::string(bool save, const std::string& caption,
                                                            const std::string& folder, const std::string& filter)>
                                      choose) const {
    w_->chooseFile = std::move(choose);
}

std::string WindowDriver::text(const QLineEdit* box) { return MainWindow::text(box); }
void WindowDriver::setText(QLineEdit* box, const std::string& value) { MainWindow::setText(box, value); }
double WindowDriver::parse(const QLineEdit* box) { return MainWindow::parse(box); }
std::vector<std::string> WindowDriver::items(const QListWidget* list) { return MainWindow::items(list); }
// Pending events can run the window's handlers, so values read from the state before this call may
// be out of date after it.
void WindowDriver::letEventsRun() { MainWindow::letEventsRun(); }

}  // namespace orv
