#pragma once
// The main window: it owns SimState and every control, keeps the control
// states that the widget-free code reads in step with SimState, and holds the
// event handlers and procedures of the program under their own names.
#include <QMainWindow>
#include <memory>

#include "core/sim_state.h"
#include "platform/surface_view_window.h"

class QAction;
class QMenu;

namespace orv {

class MainWindow : public QMainWindow, public UiPort {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    SimState s;

    // Caption text of the product: "Orvande Pro 2.1.43 - Eclipsing Binary Stars ".
    static std::string ProductCaption();

    // UiPort
    MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon = MsgIcon::None,
                      const std::string& title = {}) override;
    void SetWindowCaption(const std::string& text) override;
    void SetFrameCaption(StarFrame frame, const std::string& text, Color color) override;
    void CheckChanged(CheckBox box, bool checked) override;

    // ---- Controls ----
    QWidget* Form = nullptr;  // the black inner area
    SurfaceView* Picture1 = nullptr;
    SurfaceView* PicturePlot = nullptr;

    // Menu bar.
    QMenu* mnuFile = nullptr;
    QAction* mnuSaveStar = nullptr;
    QAction* mnuSaveBitmap = nullptr;
    QAction* mnuSaveAnimation = nullptr;
    QAction* mnuSaveLC = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuLoadLightCurve = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuSpecial = nullptr;
    QAction* mnuRandomBinaryStar = nullptr;
    QAction* mnuEquator = nullptr;
    QAction* mnuRefresh = nullptr;
    QAction* mnuHelp = nullptr;

private:
    void createMenus();
};

}  // namespace orv
