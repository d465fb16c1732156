// The refresh a share of a split grid search runs for the points before its
// own: the boxes come out as a full refresh leaves them, and no frame is drawn.
#include "window_fixture.h"

namespace orv {
namespace {

// Every box, check box and list of the panel, as name=value lines.
std::string panelState(MainWindow& w) {
    std::string all;
    for (QLineEdit* box : w.findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            all += box->objectName().toStdString() + "=" + box->text().toStdString() + "\n";
    for (QAbstractButton* box : w.findChildren<QAbstractButton*>())
        if (box->isCheckable() && !box->objectName().isEmpty())
            all += box->objectName().toStdString() + (box->isChecked() ? "=on\n" : "=off\n");
    for (QComboBox* list : w.findChildren<QComboBox*>())
        if (!list->objectName().isEmpty())
            all += list->objectName().toStdString() + "=" + list->currentText().toStdString() + "\n";
    return all;
}

// A pair that overflows both lobes, with "Auto": the refresh corrects the
// latitude lines and the second radius, and ticks "Contact Neck", which runs a
// nested refresh.
void prepareContactPair(MainWindow& w) {
    w.txtRadius1->setText("0.2");
    w.txtRadius2->setText("0.2");
    w.chkSpherical->click();
    w.chkAuto->click();  // a detached pair: the box is cleared
    w.Qratio->setText("0.5");
    w.txtRadius1->setText("0.48");
    w.txtRadius2->setText("0.2");
    w.txtN1->setText("0");
    w.txtIota->setText("95");
}

TEST_F(WindowTest, CatchUpRefreshLeavesTheBoxesOfAFullRefreshWithoutAFrame) {
    auto full = std::make_unique<MainWindow>();
    full->Form_Load();
    full->Timer1->stop();
    full->txtSecondsPerOrbit->setText(w->txtSecondsPerOrbit->text());  // as the fixture's window
    prepareContactPair(*w);
    prepareContactPair(*full);
    ASSERT_EQ(panelState(*w), panelState(*full));
    ASSERT_FALSE(w->chkNeck->isChecked());

    const long frames = w->FramesDrawn;
    const long refreshes = w->RefreshCount;
    w->CatchUpRefresh();
    full->Refresh_Click();

    EXPECT_EQ(w->FramesDrawn, frames);
    EXPECT_GT(w->RefreshCount, refreshes + 1);  // the nested refresh of "Contact Neck" ran too
    EXPECT_TRUE(w->chkNeck->isChecked());
    EXPECT_EQ(textOf(w->txtN1), "1");
    EXPECT_EQ(panelState(*w), panelState(*full));

    // A refresh after it draws as ever.
    w->Refresh_Click();
    EXPECT_GT(w->FramesDrawn, frames);
}

}  // namespace
}  // namespace orv
