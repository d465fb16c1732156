// The main window: construction, the wiring of controls to their handlers, and
// the services the widget-free procedures ask of the window.
#include "core/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/number_format.h"
#include "platform/message_box_window.h"
#include "platform/repaint_pacer_window.h"
#include "render/frame.h"
#include "ui/fit_panel_window.h"
#include "ui/fold_panel_window.h"
#include "version.h"

namespace orv {

std::string MainWindow::VersionString() {
    return std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." +
           std::to_string(VersionRevision);
}

std::string MainWindow::ProductCaption() { return "Orvande Pro " + VersionString() + " - Eclipsing Binary Stars "; }

MainWindow::MainWindow() {
    s.Ui = this;
    setWindowTitle(QString::fromStdString(ProductCaption()));
    createControls();
    createMenus();
    connectControls();
    connectFindableSettings();
    new RepaintPacer(this);  // at most one repaint per display refresh
    // The plot's marks are circles filled white, its overlay squares blue.
    s.PlotView.FillStyle = 0;
    s.PlotView.FillColor = White;
    // The radius caches exist from the start, so that the very first refresh
    // already reports the star radii (without them the solvers would return
    // without a result).
    CreateRadiusCaches(s);
}

MainWindow::~MainWindow() {
    // The boxes lose their focus as the window's children go, after this
    // window's own members: their edits end with no window to tell.
    for (const auto& entry : keyUpHandlers_) disconnect(entry.first, nullptr, this, nullptr);
    Timer1->stop();
    Timer2->stop();
    s.StarView.onChange = nullptr;
    s.PlotView.onChange = nullptr;
    s.Ui = nullptr;
}

void MainWindow::connectControls() {
    // Check boxes and option buttons: the state member follows the box, and the
    // click handler runs on every change of state, by the user or by the program.
    const std::pair<CheckBox, QAbstractButton*> boxes[] = {
        {CheckBox::chkSpherical, chkSpherical}, {CheckBox::TwoStarsCheck, TwoStarsCheck},
        {CheckBox::chkNeck, chkNeck},           {CheckBox::chkAuto, chkAuto},
        {CheckBox::chkPhotometry, chkPhotometry}, {CheckBox::chkPrecise, chkPrecise},
        {CheckBox::chkReflection, chkReflection},
        {CheckBox::chkSimAreas, chkSimAreas},
        {CheckBox::chkGran, chkGran},           {CheckBox::chkStefan, chkStefan},
        {CheckBox::chkPaint, chkPaint},         {CheckBox::chkDots, chkDots},
        {CheckBox::chkGrid, chkGrid},           {CheckBox::chkSpot1, chkSpot1},
        {CheckBox::chkMag, chkMag},             {CheckBox::chkSave, chkSave},
        {CheckBox::chkBMP, chkBMP},             {CheckBox::AnimCheck, AnimCheck},
        {CheckBox::chkError, chkError},         {CheckBox::chkDC, chkDC},
    };
    for (const auto& [id, button] : boxes) {
        checkBoxes_[id] = button;
        checkMember(s, id) = button->isChecked();
        connect(button, &QAbstractButton::toggled, this, [this, id = id](bool on) { onCheckToggled(id, on); });
    }

    // Texts that the widget-free code reads.
    s.QratioText = text(Qratio);
    s.cmbFilterText = cmbFilter->currentText().toStdString();
    s.txtFilenameText = text(txtFilename);
    connect(Qratio, &QLineEdit::textChanged, this, [this](const QString& t) { s.QratioText = t.toStdString(); });
    connect(cmbFilter, &QComboBox::editTextChanged, this,
            [this](const QString& t) { s.cmbFilterText = t.toStdString(); });
    connect(txtFilename, &QLineEdit::textChanged, this,
            [this](const QString& t) { s.txtFilenameText = t.toStdString(); });

    // Key releases in the parameter boxes.
    for (QLineEdit* box : {txtIota, Qratio, txtN1, txtRadius1, txtLimb1, txtTemp1, txtLimb2, txtTemp2,
                           txtAnimSpeed, txtGamma, txtRotPer, txtZoom, txtTempSpot1, txtSpotLat1,
                           txtSpotLon1, txtRadSpot1, txtLimbB1, txtLimbB2, txtBeta1, txtBeta2,
                           txtAlbedo1, txtAlbedo2, txtThirdLight, txtPrecision})
        keyUpHandlers_[box] = &MainWindow::ParameterBox_KeyUp;
    keyUpHandlers_[txtEta] = &MainWindow::txtEta_KeyUp;
    keyUpHandlers_[txtSecondsPerOrbit] = &MainWindow::applyTickInterval;  // the speed alone: no refresh
    keyUpHandlers_[txtRadius2] = &MainWindow::txtRadius2_KeyUp;
    for (const auto& entry : keyUpHandlers_) {
        entry.first->installEventFilter(this);
        auto* box = static_cast<QLineEdit*>(entry.first);
        connect(box, &QLineEdit::editingFinished, this, [this, box] { finishEdit(box); });
    }
    // Every text box lets the equator report's shortcut through (a line edit
    // would take Ctrl+E as "end of line").
    for (QLineEdit* box : Form->findChildren<QLineEdit*>()) box->installEventFilter(this);
    HelpAreaFrame->installEventFilter(this);
    frameMessage->installEventFilter(this);
    Label16->installEventFilter(this);

    for (int n = 1; n <= 14; ++n)
        connect(VScroll[n], &QScrollBar::valueChanged, this, [this, n] { VScroll_Change(n); });

    connect(Refresh, &QPushButton::clicked, this, &MainWindow::Refresh_Click);
    connect(SlideShow, &QPushButton::clicked, this, &MainWindow::SlideShow_Click);
    connect(cmdPlot, &QPushButton::clicked, this, &MainWindow::cmdPlot_Click);
    connect(HelpButton, &QPushButton::clicked, this, &MainWindow::HelpButton_Click);
    connect(cmdExtras, &QPushButton::clicked, this, &MainWindow::cmdExtras_Click);
    connect(Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(cmdLoadLight, &QPushButton::clicked, this, &MainWindow::cmdLoadLight_Click);
    connect(Command1, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(cmbSaveBMP, &QPushButton::clicked, this, &MainWindow::cmbSaveBMP_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &MainWindow::cmdCancel_Click);
    connect(cmbFilter, &QComboBox::activated, this, &MainWindow::cmbFilter_Click);
    connect(cmbStarSpot1, &QComboBox::activated, this, &MainWindow::Refresh_Click);
    connect(cmbLaw1, &QComboBox::activated, this, &MainWindow::Refresh_Click);
    connect(cmbLaw2, &QComboBox::activated, this, &MainWindow::Refresh_Click);
    connect(cmdPause, &QPushButton::clicked, this, &MainWindow::cmdPause_Click);
    connect(cmdStepForward, &QPushButton::clicked, this, &MainWindow::cmdStepForward_Click);
    connect(cmdStepBack, &QPushButton::clicked, this, &MainWindow::cmdStepBack_Click);
    connect(cmbParameter, &QComboBox::activated, this, &MainWindow::cmbParameter_Click);
    connect(cmbParameter2, &QComboBox::activated, this, &MainWindow::cmbParameter2_Click);
    connect(chkAround, &QCheckBox::toggled, this, &MainWindow::chkAround_Click);
    connect(cmdApplyBest, &QPushButton::clicked, this, &MainWindow::cmdApplyBest_Click);
    connect(cmdShowMap, &QPushButton::clicked, this, &MainWindow::cmdShowMap_Click);
    connect(cmbGridMeasure, &QComboBox::activated, this, &MainWindow::cmbGridMeasure_Click);
    connect(StarNameList, &QListWidget::itemClicked, this, &MainWindow::StarNameList_Click);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!ManualTicks) Timer1_Timer();
    });
    connect(Timer2, &QTimer::timeout, this, &MainWindow::Timer2_Timer);

    connect(mnuSaveStar, &QAction::triggered, this, &MainWindow::mnuSaveStar_Click);
    connect(mnuSaveBitmap, &QAction::triggered, this, &MainWindow::mnuSaveBitmap_Click);
    connect(mnuSaveAnimation, &QAction::triggered, this, &MainWindow::mnuSaveAnimation_Click);
    connect(mnuSaveLC, &QAction::triggered, this, &MainWindow::mnuSaveLC_Click);
    connect(mnuLoad, &QAction::triggered, this, &MainWindow::mnuLoad_Click);
    connect(mnuLoadLightCurve, &QAction::triggered, this, &MainWindow::mnuLoadLightCurve_Click);
    connect(mnuExit, &QAction::triggered, this, &MainWindow::mnuExit_Click);
    connect(mnuRandomBinaryStar, &QAction::triggered, this, &MainWindow::mnuRandomBinaryStar_Click);
    connect(mnuEquator, &QAction::triggered, this, &MainWindow::mnuEquator_Click);
    connect(mnuEquatorShortcut, &QAction::triggered, this, &MainWindow::mnuEquator_Click);
    connect(mnuRefresh, &QAction::triggered, this, &MainWindow::mnuRefresh_Click);
    connect(mnuHelp, &QAction::triggered, this, &MainWindow::mnuHelp_Click);
}

void MainWindow::onCheckToggled(CheckBox box, bool checked) {
    checkMember(s, box) = checked;
    // An option button runs its handler only when it becomes selected.
    bool option = box == CheckBox::chkPaint || box == CheckBox::chkDots || box == CheckBox::chkGrid;
    if (option && !checked) return;
    runCheckHandler(box);
}

void MainWindow::runCheckHandler(CheckBox box) {
    switch (box) {
        case CheckBox::chkAuto:
        case CheckBox::chkNeck:
        case CheckBox::chkSpherical:
        case CheckBox::chkStefan:
        case CheckBox::chkSimAreas:
        case CheckBox::chkPaint:
        case CheckBox::chkSpot1: Refresh_Click(); break;
        case CheckBox::chkGran: chkGran_Click(); break;
        case CheckBox::chkDots: chkDots_Click(); break;
        case CheckBox::chkGrid: chkGrid_Click(); break;
        case CheckBox::TwoStarsCheck: TwoStarsCheck_Click(); break;
        case CheckBox::AnimCheck: AnimCheck_Click(); break;
        case CheckBox::chkMag: chkMag_Click(); break;
        case CheckBox::chkSave: chkSave_Click(); break;
        case CheckBox::chkBMP: chkBMP_Click(); break;
        case CheckBox::chkError: chkError_Click(); break;
        case CheckBox::chkDC: chkDC_Click(); break;
        case CheckBox::chkPhotometry: break;  // no handler of its own
        case CheckBox::chkPrecise: Refresh_Click(); break;  // a new measure: a fresh curve
        case CheckBox::chkReflection: Refresh_Click(); break;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (QKeySequence(key->keyCombination()) == mnuEquatorShortcut->shortcut()) return true;
    } else if (e->type() == QEvent::KeyRelease) {
        auto it = keyUpHandlers_.find(watched);
        if (it != keyUpHandlers_.end() && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            // The refresh this key runs leaves the box's text as typed.
            QLineEdit* const outer = editedBox_;
            editedBox_ = qobject_cast<QLineEdit*>(watched);
            (this->*(it->second))();
            editedBox_ = outer;
        }
    } else if (e->type() == QEvent::MouseButtonPress) {
        if (watched == HelpAreaFrame) HelpAreaFrame_Click();
        if (watched == frameMessage) frameMessage_Click();
        if (watched == Label16) Label16_Click();
    }
    return QMainWindow::eventFilter(watched, e);
}

// A modal box runs an event loop of its own; the orbit waits for the answer, so
// that no tick draws, measures, records a bitmap or writes the light-curve file
// while a question about it is still open.
MsgAnswer MainWindow::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                              const std::string& title) {
    const bool ticking = Timer1->isActive();
    Timer1->stop();
    MsgAnswer answer = ShowMessageBox(this, text, buttons, icon, title.empty() ? "Orvande Pro" : title);
    if (ticking) Timer1->start();
    return answer;
}

void MainWindow::SetWindowCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

void MainWindow::SetFrameCaption(StarFrame frame, const std::string& text, Color color) {
    // The spinning star's solver reports an unstable star at every point of
    // every frame; only a change reaches the frame.
    QGroupBox* f = frame == StarFrame::FrameStar1 ? FrameStar1 : FrameStar2;
    const QString title = QString::fromStdString(text);
    const QColor colour(RedOf(color), GreenOf(color), BlueOf(color));
    if (f->title() == title && f->palette().color(QPalette::WindowText) == colour) return;
    f->setTitle(title);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, colour);
    f->setPalette(p);
}

void MainWindow::CheckChanged(CheckBox box, bool checked) {
    if (QAbstractButton* b = checkBoxFor(box)) setCheckedAndRun(b, checked);
}

void MainWindow::setCheckedAndRun(QAbstractButton* box, bool checked) {
    box->setChecked(checked);  // toggled -> onCheckToggled -> the click handler
}

QAbstractButton* MainWindow::checkBoxFor(CheckBox box) const {
    auto it = checkBoxes_.find(box);
    return it == checkBoxes_.end() ? nullptr : it->second;
}

std::string MainWindow::text(const QLineEdit* box) { return box->text().toStdString(); }

void MainWindow::setText(QLineEdit* box, const std::string& value) { box->setText(QString::fromStdString(value)); }

double MainWindow::parse(const QLineEdit* box) { return parseLeading(text(box)); }

void MainWindow::letEventsRun() { QCoreApplication::processEvents(); }  // the one place events run

std::vector<std::string> MainWindow::items(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

void MainWindow::renderFrame() {
    DrawStar(s);
    ++FramesDrawn;
    noteFrameLight();
    if (onFrameDrawn) onFrameDrawn();
}

// A panel window shown the first time under the main window, in line with
// the plot, and kept on the screen; later it comes back where the user left it.
void MainWindow::raisePanelWindow(QWidget* panel) {
    if (!panel->isVisible() && !panel->property("placed").toBool()) {
        // The help, the fit and the fold a little aside from the extras, so that all can be reached.
        const int aside = panel == HelpAreaFrame ? 24 : panel == fitPanel ? 48 : panel == foldPanel ? 72 : 0;
        QPoint at = frameGeometry().bottomLeft() + QPoint(PicturePlot->x() + aside, 1 + aside);
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - panel->frameGeometry().width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - panel->frameGeometry().height())));
        }
        panel->move(at);
        panel->setProperty("placed", true);
    }
    panel->show();
    panel->raise();
}

void MainWindow::showPanel(Panel p) {
    auto style = [](QPushButton* b, bool selected) {
        QFont f = b->font();
        f.setBold(selected);
        f.setPointSize(selected ? 10 : 8);
        b->setFont(f);
    };
    style(cmdPlot, p == Panel::Plot);
    style(HelpButton, p == Panel::Help);
    style(cmdExtras, p == Panel::Extras);
    // The help and extras panels are windows of their own beside the main
    // window, so the plot stays in view: the plot's tab dismisses the help,
    // the other two bring their panel up; the extras stay until closed.
    if (p == Panel::Plot) HelpAreaFrame->hide();
    if (p == Panel::Help) raisePanelWindow(HelpAreaFrame);
    if (p == Panel::Extras) raisePanelWindow(TestingAreaFrame);
    auto colour = [](QPushButton* b, bool selected) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button,
                     selected ? QApplication::palette().color(QPalette::Button) : QColor(128, 128, 128));
        b->setPalette(pal);
    };
    colour(cmdExtras, p == Panel::Extras);
    colour(HelpButton, p == Panel::Help);
    colour(cmdPlot, p == Panel::Plot);
}

}  // namespace orv
