#pragma once
// The one way in to the main window for the command line, the tests and the
// benchmarks. The window itself shows only what its users need (construct,
// show, close, its caption and version); a driver reaches the rest:
//  - the controls, found by their object names (each control's object name is
//    its member name, the scroll bars are "VScroll1" .. "VScroll14"), as the
//    real widgets, so that a caller types into them, releases keys in them and
//    clicks them exactly as a user does; a name the window does not have, or a
//    control of another type, throws std::logic_error naming both;
//  - the named operations that have no control of their own or that the
//    caller runs without the event (start-up, a refresh, the catch-up refresh
//    of a split search, a tick of either timer, a click handler run by name);
//  - the state the window keeps (SimState) and the hooks of a headless run
//    (manual ticks, a share of the grid search, a file chooser, callbacks).
// A driver is a handle: it holds the window by address, is cheap to copy, and
// must not outlive the window.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "photometry/fit_measures.h"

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
class QWidget;

namespace orv {

class MainWindow;
class SurfaceView;
struct SimState;

class WindowDriver {
public:
    // Implicit, so that a helper taking a driver is handed a window directly.
    WindowDriver(MainWindow& window) : w_(&window) {}  // NOLINT(google-explicit-constructor)

    // The window as its users see it (show, resize, its caption, its menu bar).
    MainWindow& window() const { return *w_; }

    // ---- Controls by object name ----
    // The child of type T named `name`; throws when there is none, or more
    // than one (a name must say which control it is).
    template <class T>
    T* find(const QString& name) const {
        const QList<T*> found = windowObject()->findChildren<T*>(name);
        if (found.size() == 1) return found.front();
        throw std::logic_error("the main window has " + std::string(found.empty() ? "no " : "more than one ") +
                               T::staticMetaObject.className() + " named \"" + name.toStdString() + "\"");
    }
    // The child of type T named `name`, or nullptr: for names a user gives.
    template <class T>
    T* lookUp(const QString& name) const {
        return windowObject()->findChild<T*>(name);
    }
    QLineEdit* box(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QRadioButton* option(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    QListWidget* list(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QLabel* label(const QString& name) const;
    QGroupBox* group(const QString& name) const;
    QFrame* frame(const QString& name) const;
    QPlainTextEdit* textArea(const QString& name) const;
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QTimer* timer(const QString& name) const;
    SurfaceView* view(const QString& name) const;  // "Picture1" (the star view), "PicturePlot"
    QScrollBar* scrollBar(int number) const;       // VScroll1 .. VScroll14
    // A scroll bar's value as the program reads it: its top end at 30000.
    int scrollValue(int number) const;

    // ---- Named operations ----
    void start() const;           // the start-up of the program (Form_Load)
    void refresh() const;         // the refresh, as "Refresh" runs it
    void catchUpRefresh() const;  // the refresh of a share's earlier grid points: no frame
    void tick() const;            // one tick of the animation timer (Timer1)
    void slideShowTick() const;   // one tick of the slide show's timer (Timer2)
    void renderFrame() const;     // the frame at the current phase, drawn and shown
    void applyTickInterval() const;  // the tick interval from "Seconds per Orbit"
    // The click handler of the named control (a button, a menu entry, a list,
    // a check box's handler alone), run as the toolkit runs it on a click;
    // the control's state is left as it is. Throws for a name without one.
    void runClick(const std::string& name) const;
    // The error notice, as a failing procedure raises it.
    void showError(long number, const std::string& description, const std::string& lastOperation) const;

    // ---- State ----
    SimState& state() const;
    long refreshCount() const;  // refreshes run so far
    long framesDrawn() const;   // frames DrawStar has rendered
    bool observedLoadFailed() const;     // the last load of an observed curve failed
    bool relativeErrorComputed() const;  // the last comparison ran to its end
    FitMeasure gridMeasure() const;      // what the grid search writes in each cell
    const std::string& observedFileName() const;  // the observed curve's file now loaded

    // ---- Hooks of a headless run ----
    // With manual ticks the animation timer's expiry does nothing: the caller
    // ticks while the timer is active, so no run depends on wall-clock timing.
    void setManualTicks(bool manual) const;
    // The share of the grid search this run computes: the points (serial
    // index i (S2 + 1) + j) before `first` are set and refreshed only, those
    // after `last` (-1: none) skipped.
    void setGridFirstPoint(long first) const;
    void setGridLastPoint(long last) const;
    void setGridMeasure(FitMeasure measure) const;
    // Runs as the first point of the share begins, before its boxes are set.
    void setOnGridHandOff(std::function<void()> handOff) const;
    // Runs after each point written: the parameter line (first point only),
    // the cell, and the row's completion time (last column only).
    void setOnGridPoint(std::function<void(int i, int j, const std::string& parameters, const std::string& cell,
                                           const std::string& completedAt)>
                            point) const;
    // Runs after every rendered frame.
    void setOnFrameDrawn(std::function<void()> drawn) const;
    // Replaces the platform's file dialog: (save or open, caption, folder,
    // filter) -> the chosen path, empty when cancelled.
    void setFileChooser(std::function<std::string(bool save, const std::string& caption, const std::string& folder,
                                                  const std::string& filter)>
                            choose) const;

    // ---- Texts of controls ----
    static std::string text(const QLineEdit* box);
    static void setText(QLineEdit* box, const std::string& value);
    static double parse(const QLineEdit* box);
    static std::vector<std::string> items(const QListWidget* list);
    // Lets pending events run once (a key release, click or tick queued now).
    static void letEventsRun();

private:
    QObject* windowObject() const;
    MainWindow* w_;
};

}  // namespace orv
