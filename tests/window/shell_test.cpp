// The window shell: caption, areas and menu bar.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include "core/main_window.h"
#include "version.h"

namespace orv {
namespace {

QStringList menuTexts(const QList<QAction*>& actions) {
    QStringList out;
    // As shown: the mnemonic marks are not part of the text.
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : QString(a->text()).remove('&'));
    return out;
}

TEST(WindowShell, CaptionMenusAndViews) {
    MainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle().toStdString(),
              "Orvande Pro " + std::string(VersionText) + " - Eclipsing Binary Stars ");

    QStringList top = menuTexts(w.menuBar()->actions());
    EXPECT_EQ(top, (QStringList{"File", "Special", "Random Binary Star", "Equator Data", "Refresh", "Extras", "Fit", "Help"}));
    EXPECT_FALSE(w.mnuSpecial->menuAction()->isVisible());
    EXPECT_FALSE(w.mnuEquator->isVisible());
    EXPECT_EQ(menuTexts(w.mnuFile->actions()),
              (QStringList{"Save Star...", "Save Bitmap...", "Save Animation...", "Save Light Curve...", "-",
                           "Load Star...", "Load Light Curve...", "Fold Time Series...", "-", "Exit"}));

    EXPECT_EQ(w.Form->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(w.Picture1->geometry().topLeft(), QPoint(170, 8));
    EXPECT_EQ(w.PicturePlot->geometry().topLeft(), QPoint(170, 400));
    EXPECT_GT(w.s.StarView.ScaleWidth(), 0);
    EXPECT_EQ(w.s.StarView.ScaleWidth(), w.Picture1->contentsRect().width());
}

}  // namespace
}  // namespace orv
