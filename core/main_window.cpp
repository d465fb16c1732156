#include "core/main_window.h"

#include <QMenuBar>

#include "platform/message_box_window.h"
#include "version.h"

namespace orv {
namespace {

// Design positions are in twips, 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }

}  // namespace

std::string MainWindow::ProductCaption() {
    return "Orvande Pro " + std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." +
           std::to_string(VersionRevision) + " - Eclipsing Binary Stars ";
}

MainWindow::MainWindow() {
    s.Ui = this;
    setWindowTitle(QString::fromStdString(ProductCaption()));
    Form = new QWidget(this);
    Form->setAutoFillBackground(true);
    QPalette pal = Form->palette();
    pal.setColor(QPalette::Window, Qt::black);
    Form->setPalette(pal);
    setCentralWidget(Form);

    Picture1 = new SurfaceView(s.StarView, Form);
    Picture1->setGeometry(px(2550), px(120), px(12570), px(5430));
    Picture1->syncSurfaceSize();
    PicturePlot = new SurfaceView(s.PlotView, Form);
    PicturePlot->setShowsCursor(true);
    PicturePlot->setGeometry(px(2550), px(6000), px(12570), px(4080));
    PicturePlot->syncSurfaceSize();

    createMenus();
    // Outer size 15510 x 11025 twips; the toolkit sizes the client area, so
    // take off the usual frame and title bar.
    resize(px(15510) - 8, px(11025) - 31);
}

MainWindow::~MainWindow() {
    s.StarView.onChange = nullptr;
    s.PlotView.onChange = nullptr;
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu("File");
    mnuSaveStar = mnuFile->addAction("Save Star...");
    mnuSaveBitmap = mnuFile->addAction("Save Bitmap...");
    mnuSaveAnimation = mnuFile->addAction("Save Animation...");
    mnuSaveLC = mnuFile->addAction("Save Light Curve...");
    mnuFile->addSeparator();
    mnuLoad = mnuFile->addAction("Load Star...");
    mnuLoadLightCurve = mnuFile->addAction("Load Light Curve...");
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction("Exit");
    mnuSpecial = bar->addMenu("Special");
    mnuSpecial->menuAction()->setVisible(false);
    mnuRandomBinaryStar = bar->addAction("Random Binary Star");
    mnuEquator = bar->addAction("Equator Data");
    mnuEquator->setVisible(false);
    mnuRefresh = bar->addAction("Refresh");
    mnuHelp = bar->addAction("Help");
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
}

MsgAnswer MainWindow::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                              const std::string& title) {
    return ShowMessageBox(this, text, buttons, icon, title.empty() ? "Orvande Pro" : title);
}

void MainWindow::SetWindowCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

void MainWindow::SetFrameCaption(StarFrame, const std::string&, Color) {}

void MainWindow::CheckChanged(CheckBox, bool) {}

}  // namespace orv
