// The window shell: caption, areas and menu bar.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include "core/main_window.h"
#include "ui/window_driver.h"
#include "version.h"

namespace orv {
namespace {

// Turns actions into their texts in menu order, with "-" for a separator, so that one list
// comparison covers wording, order and dividers. Visibility is not looked at, so a hidden action
// is listed like the others.
QStringList menuTexts(const QList<QAction*>& actions) {
    QStringList out;
    // As shown: the mnemonic marks are not part of the text.
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : QString(a->text()).remove('&'));
    return out;
}

TEST(WindowShell, CaptionMenusAndViews) {
    MainWindow window;
    WindowDriver w(window);
    w.window().show();
    // Stops the test if the window never reaches the screen, because the positions and widths
    // checked further down are those of a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(w.window().windowTitle().toStdString(),
              "Orvande Pro " + std::string(VersionText) + " - Eclipsing Binary Stars ");

    QStringList top = menuTexts(w.window().menuBar()->actions());
    EXPECT_EQ(top, (QStringList{"File", "Special", "Random Binary Star", "Equator Data", "Refresh", "Extras", "Fit", "Help"}));
    EXPECT_FALSE(w.menu("mnuSpecial")->menuAction()->isVisible());
    EXPECT_FALSE(w.action("mnuEquator")->isVisible());
    EXPECT_EQ(menuTexts(w.menu("mnuFile")->actions()),
              (QStringList{"Save Star...", "Save Bitmap...", "Save Animation...", "Save Light Curve...", "-",
                           "Load Star...", "Load Light Curve...", "Fold Time Series...", "-", "Exit"}));

    EXPECT_EQ(w.find<QWidget>("Form")->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(w.view("Picture1")->geometry().topLeft(), QPoint(170, 8));
    EXPECT_EQ(w.view("PicturePlot")->geometry().topLeft(), QPoint(170, 400));
    EXPECT_GT(w.state().StarView.ScaleWidth(), 0);
    // The drawing surface is as wide as the inside of the view: contentsRect leaves out a frame or
    // margin, which the view's own width would include.
    EXPECT_EQ(w.state().StarView.ScaleWidth(), w.view("Picture1")->contentsRect().width());
}

}  // namespace
}  // namespace orv
