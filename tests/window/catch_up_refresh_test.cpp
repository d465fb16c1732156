// The refresh a share of a split grid search runs for the points before its
// own: the boxes come out as a full refresh leaves them, and no frame is drawn.
#include "window_fixture.h"

namespace orv {
namespace {

// Every box, check box and list of the panel, as name=value lines.
std::string panelState(WindowDriver w) {
    std::string all;
    for (QLineEdit* box : w.window().findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            all += box->objectName().toStdString() + "=" + box->text().toStdString() + "\n";
    for (QAbstractButton* box : w.window().findChildren<QAbstractButton*>())
        if (box->isCheckable() && !box->objectName().isEmpty())
            all += box->objectName().toStdString() + (box->isChecked() ? "=on\n" : "=off\n");
    for (QComboBox* list : w.window().findChildren<QComboBox*>())
        if (!list->objectName().isEmpty())
            all += list->objectName().toStdString() + "=" + list->currentText().toStdString() + "\n";
    return all;
}

// A pair that overflows both lobes, with "Auto": the refresh corrects the
// latitude lines and the second radius, and ticks "Contact Neck", which runs a
// nested refresh.
void prepareContactPair(WindowDriver w) {
    w.box("txtRadius1")->setText("0.2");
    w.box("txtRadius2")->setText("0.2");
    w.check("chkSpherical")->click();
    w.check("chkAuto")->click();  // a detached pair: the box is cleared
    w.box("Qratio")->setText("0.5");
    w.box("txtRadius1")->setText("0.48");
    w.box("txtRadius2")->setText("0.2");
    w.box("txtN1")->setText("0");
    w.box("txtIota")->setText("95");
}

TEST_F(WindowTest, CatchUpRefreshLeavesTheBoxesOfAFullRefreshWithoutAFrame) {
    auto fullWindow = std::make_unique<MainWindow>();
    WindowDriver full(*fullWindow);
    full.start();
    full.timer("Timer1")->stop();
    full.box("txtSecondsPerOrbit")->setText(w->box("txtSecondsPerOrbit")->text());  // as the fixture's window
    prepareContactPair(*w);
    prepareContactPair(full);
    ASSERT_EQ(panelState(*w), panelState(full));
    ASSERT_FALSE(w->check("chkNeck")->isChecked());

    const long frames = w->framesDrawn();
    const long refreshes = w->refreshCount();
    w->catchUpRefresh();
    full.refresh();

    EXPECT_EQ(w->framesDrawn(), frames);
    EXPECT_GT(w->refreshCount(), refreshes + 1);  // the nested refresh of "Contact Neck" ran too
    EXPECT_TRUE(w->check("chkNeck")->isChecked());
    EXPECT_EQ(textOf(w->box("txtN1")), "1");
    EXPECT_EQ(panelState(*w), panelState(full));

    // A refresh after it draws as ever, and writes what the catch-up left as
    // it was (the reports, the captions marked for contact) as a window that
    // never caught up shows them.
    w->refresh();
    full.refresh();
    EXPECT_GT(w->framesDrawn(), frames);
    for (const char* list : {"RocheList", "StarSizeList"})
        EXPECT_EQ(WindowDriver::items(w->list(list)), WindowDriver::items(full.list(list))) << list;
    for (const char* frame : {"FrameStar1", "FrameStar2"}) {
        EXPECT_EQ(w->group(frame)->title(), full.group(frame)->title()) << frame;
        EXPECT_EQ(w->group(frame)->palette().color(QPalette::WindowText),
                  full.group(frame)->palette().color(QPalette::WindowText))
            << frame;
    }
    EXPECT_EQ(w->label("lblOutOfView")->isHidden(), full.label("lblOutOfView")->isHidden());
}

}  // namespace
}  // namespace orv
