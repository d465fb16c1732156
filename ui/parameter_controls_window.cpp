// The parameter panel's handlers. Each changes at most a text, a box or a
// shared table and then refreshes; the refresh does all the checking.
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

#include "core/constants.h"
#include "core/main_window.h"
#include "core/number_format.h"
#include "render/cell_shading.h"

namespace orv {
namespace {

const char* AutoNotice =
    "The size of Star 2 is determined from the size of Star 1 for contact systems.  Uncheck 'Auto' below "
    "to change the size of star #2.";

}  // namespace

void MainWindow::ParameterBox_KeyUp() { Refresh_Click(); }

// The typed phase is drawn and kept: the refresh does not restart the orbit.
void MainWindow::txtEta_KeyUp() {
    s.Eta = boxValue(txtEta) * Pi / 180;
    const bool outer = holdPhase_;
    holdPhase_ = true;
    Refresh_Click();
    holdPhase_ = outer;
}

void MainWindow::txtRadius2_KeyUp() {
    if (s.chkAuto) {
        Message(AutoNotice, MsgButtons::OK);
        txtRadius1->setFocus();
        return;
    }
    Refresh_Click();
}

int MainWindow::scrollValue(int Index) const { return 30000 - VScroll[Index]->value(); }

// A scroll bar only says up or down: its box steps by the parameter's own step.
void MainWindow::VScroll_Change(int Index) {
    struct Pair {
        QLineEdit* box;
        double step;
    };
    const Pair pairs[15] = {
        {},           {txtN1, 1},       {txtIota, 1},      {txtGamma, 5},    {txtEta, 0},
        {txtRadius1, 0.001}, {txtRadius2, 0.001}, {txtAnimSpeed, 1}, {txtZoom, 10}, {txtLimb1, 0.05},
        {txtLimb2, 0.05},   {txtTemp1, 100},    {txtTemp2, 100},  {txtRotPer, 0.01}, {Qratio, 0.1},
    };
    const int value = scrollValue(Index);
    const bool up = value > s.ScrollPrev[Index];

    if (Index == 4) {  // the phase box steps by the animation step, in whole degrees, and holds
        double d = 180 * s.Eta / Pi;
        double step = boxValue(txtAnimSpeed);
        setText(txtEta, formatGeneral(std::floor(up ? d + step : d - step)) + "\u00B0");
        s.ScrollPrev[4] = value;
        const bool outer = holdPhase_;
        holdPhase_ = true;
        Refresh_Click();
        holdPhase_ = outer;
        return;
    }
    if (Index == 6 && s.chkAuto) {
        Message(AutoNotice, MsgButtons::OK);
        return;
    }
    const Pair& p = pairs[Index];
    double v = boxValue(p.box);
    setText(p.box, formatGeneral(up ? v + p.step : v - p.step));
    s.ScrollPrev[Index] = value;
    Refresh_Click();
}

// Every change of the box, on or off, draws a new granulation pattern.
void MainWindow::chkGran_Click() {
    FillGranTable(s);
    Refresh_Click();
}

void MainWindow::chkDots_Click() {
    setCheckWithoutHandler(CheckBox::chkPhotometry, false);  // a box without handler
    Refresh_Click();
}

void MainWindow::chkGrid_Click() {
    setCheckWithoutHandler(CheckBox::chkPhotometry, false);  // a box without handler
    Refresh_Click();
}

void MainWindow::TwoStarsCheck_Click() {
    s.Eta = 0;
    setText(txtEta, "0\u00B0");
    Refresh_Click();
}

}  // namespace orv
