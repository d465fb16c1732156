// Refresh_Click: the one procedure that turns the parameter panel into a
// consistent simulation state, the two reports and a rendered frame. Its steps
// run in a fixed order; each stands on its own, so a step whose arithmetic fails
// leaves the members it would have set unchanged and the next step still runs.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/filters.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"

namespace orv {
namespace {

const char* Degree = "\u00B0";

void setCaption(QGroupBox* frame, const char* caption, QColor colour) {
    frame->setTitle(caption);
    QPalette p = frame->palette();
    p.setColor(QPalette::WindowText, colour);
    frame->setPalette(p);
}

}  // namespace

void MainWindow::Refresh_Click() {
    ++RefreshCount;

    // 1-2: the orbit restarts at phase 0; the eclipse depths are forgotten.
    s.Eta = 0;
    setText(txtEta, std::string("0") + Degree);
    lblPercent1->setText("");
    lblPercent2->setText("");

    // 3: drawing state of the star view.
    s.StarView.AutoRedraw = true;
    s.StarView.FillStyle = 0;
    s.StarView.DrawWidth = 1;
    s.StarView.FillColor = Black;

    // 4: layout of the views in the window's inner area; a size that comes out
    // below one pixel is not applied.
    const int innerW = Form->width(), innerH = Form->height();
    {
        int h = innerH - Picture1->y() - 5 - PicturePlot->height() - cmdPlot->height();
        if (h >= 1) Picture1->resize(Picture1->width(), h);
        int w = innerW - Picture1->x() - 10;
        if (w >= 1) Picture1->resize(w, Picture1->height());
        Picture1->syncSurfaceSize();
        PicturePlot->move(170, Picture1->height() + 8 + cmdPlot->height());
        HelpAreaFrame->move(170, Picture1->height() + 2 + cmdPlot->height());
        TestingAreaFrame->move(170, Picture1->height() + 2 + cmdPlot->height());
        for (QPushButton* b : {HelpButton, cmdPlot, cmdExtras}) b->move(b->x(), Picture1->height() + 10);
    }

    // 5: zoom, in pixels per half separation, from the smaller side of the view.
    {
        double side = s.StarView.ScaleWidth();
        if (s.StarView.ScaleHeight() < side) side = s.StarView.ScaleHeight();
        assignFinite(s.ZoomScale, parse(txtZoom) * side / 300);
    }

    // 6: rotation period of a single spinning star, days to seconds.
    if (parse(txtRotPer) > 0) assignFinite(s.SpinPeriod, parse(txtRotPer) * 24 * 3600);

    // 7-8
    s.Eta = parse(txtEta) * 3.14159265358979 / 180;
    s.QCenter = parse(Qratio);

    // 9: corrections. A corrected text is written back into its box before the
    // box is read again.
    auto correct = [](QLineEdit* box, bool outside, const char* replacement) {
        if (outside) setText(box, replacement);
    };
    correct(txtIota, parse(txtIota) > 90, "90");
    correct(txtIota, parse(txtIota) < 0, "0");
    s.Iota = parse(txtIota) * 3.14159265358979 / 180;
    correct(Qratio, parse(Qratio) < 0.001, "0.001");
    s.Q = parse(Qratio);
    for (auto [box, member] : {std::pair{txtRadius1, &s.R1Pole}, std::pair{txtRadius2, &s.R2Pole}}) {
        correct(box, parse(box) > 1, "0.99");
        correct(box, parse(box) < 0.01, "0.01");
        *member = parse(box);
    }
    for (auto [box, member] : {std::pair{txtLimb1, &s.Limb1}, std::pair{txtLimb2, &s.Limb2}}) {
        correct(box, parse(box) > 1, "1");
        correct(box, parse(box) < 0, "0");
        *member = parse(box);
    }
    correct(txtN1, parse(txtN1) > 100, "100");
    correct(txtN1, parse(txtN1) < 1, "1");
    s.LatLines = parse(txtN1);
    s.LatLines2 = s.LatLines;
    s.NeckSteps = s.LatLines * 4;
    for (auto [box, member] : {std::pair{txtTemp1, &s.Temp1}, std::pair{txtTemp2, &s.Temp2}}) {
        correct(box, parse(box) >= 100000, "100000");
        correct(box, parse(box) <= 0, "1");
        if (parse(box) > 0) *member = parse(box);
    }

    // 10-11: the hottest temperature in the scene, with the spot while it is active.
    s.TempMax = s.Temp1;
    if (s.Temp2 > s.TempMax) s.TempMax = s.Temp2;
    if (s.chkSpot1) {
        s.SpotTemp = parse(txtTempSpot1);
        if (s.SpotTemp > s.TempMax) s.TempMax = s.SpotTemp;
        s.SpotPhi = -1 * parse(txtSpotLat1) * 3.14159265358979 / 180;
        s.SpotTheta = parse(txtSpotLat1) * 3.14159265358979 / 180 + 3.14159265358979;
        s.SpotRadius = parse(txtRadSpot1) * 3.14159265358979 / 180;
    }

    // 12-13
    correct(txtAnimSpeed, parse(txtAnimSpeed) > 20, "20");
    correct(txtAnimSpeed, parse(txtAnimSpeed) < 0, "0");
    s.Gamma = parse(txtGamma) * 3.14159265358979 / 180;

    // 14: the light curve in use starts afresh.
    ResetLightCurve(s, PicturePlot->width());

    // 15: the Roche lobes of both stars.
    const double q = parse(Qratio);
    RochePot(s);
    RocheList->clear();
    StarRadius(s, s.Omega, s.Q, 0, 1.570796326794895, 0, s.SurfRadius);
    RocheList->addItem(QString::fromStdString("r1(pole) = " + formatPattern(s.SurfRadius, "0.####")));
    assignFinite(s.Q, 1 / q);
    RochePot(s);
    StarRadius(s, s.Omega, s.Q, 0, 1.570796326794895, 0, s.SurfRadius);
    RocheList->addItem(QString::fromStdString("r2(pole) = " + formatPattern(s.SurfRadius, "0.####")));
    s.Q = q;
    RochePot(s);
    RocheList->addItem(QString::fromStdString("Omega = " + formatPattern(s.Omega, "##.###")));

    // 16: the current parameters of both stars.
    StarSizeList->clear();
    auto add = [this](const std::string& item) { StarSizeList->addItem(QString::fromStdString(item)); };
    add("r1(pole) = " + formatPattern(parse(txtRadius1), "0.####"));
    StarShape(s, 1, 0, 3.14159265358979, s.SurfRadius, 0, 0, 0, true);
    add("r1(point) = " + formatPattern(s.SurfRadius, "0.####"));
    StarShape(s, 1, 0, 1.570796326794895, s.SurfRadius, 0, 0, 0, true);
    add("r1(side) = " + formatPattern(s.SurfRadius, "0.####"));
    StarShape(s, 1, 0, 0, s.R1Back, 0, 0, 0, true);
    add("r1(back) = " + formatPattern(s.R1Back, "0.####"));
    EvaluateOmega1(s, parse(Qratio));
    add("Omega1 = " + formatPattern(s.Omega1, "##.###"));
    add(" ");
    // The polar radius that puts star 2's pole on star 1's equipotential; a
    // failed solve leaves the start value, star 1's polar radius.
    double recommended = parseLeading(formatGeneral(s.R1Pole));
    NeckShape2(s, recommended, 0, 1, 0, 0, 0);
    add("r2(pole) = " + formatPattern(recommended, "0.####") + " Recommended");
    add(" ");
    if (s.chkAuto && s.Omega1 - s.Omega < 0) {
        setText(txtRadius2, formatPattern(recommended, "0.####"));
        s.R2Pole = parse(txtRadius2);
    }
    add("r2(pole) = " + formatPattern(parse(txtRadius2), "0.####"));
    StarShape(s, 2, 0, 0, s.SurfRadius, 0, 0, 0, true);
    add("r2(point) = " + formatPattern(s.SurfRadius, "0.####"));
    StarShape(s, 2, 0, 1.570796326794895, s.SurfRadius, 0, 0, 0, true);
    add("r2(side) = " + formatPattern(s.SurfRadius, "0.####"));
    StarShape(s, 2, 0, 3.14159265358979, s.SurfRadius, 0, 0, 0, true);
    add("r2(back) = " + formatPattern(s.SurfRadius, "0.####"));
    s.Q = parse(Qratio);
    EvaluateOmega2(s, s.Q);
    add("Omega2 = " + formatPattern(s.Omega2, "##.###"));

    // 17: with "Auto", a pair whose stars both overflow their lobes is drawn in
    // contact. Changing the box runs its handler: a complete nested refresh.
    if (s.chkAuto) chkNeck->setChecked(s.Omega1 - s.Omega < 0 && s.Omega2 - s.Omega < 0);

    // 18: contact marks on the star frames.
    const QColor red(255, 0, 0), grey(192, 192, 192);
    if (s.Omega1 < s.Omega)
        setCaption(FrameStar1, " Star 1 - Contact ", red);
    else
        setCaption(FrameStar1, " Star 1 ", grey);
    if (s.Omega2 < s.Omega)
        setCaption(FrameStar2, " Star 2 - Contact ", red);
    else
        setCaption(FrameStar2, " Star 2 ", grey);

    // 19-22: the wait text, fresh caches, one pass of pending events, the frame.
    lblMessage->setText("Rendering Stars");
    CreateRadiusCaches(s);
    DoEvents();
    renderFrame();

    // 23: the comparison with an observed curve, when it was asked for.
    if (s.chkError && s.ObsCount > 0) {
        RelativeError();
        chkError->setChecked(false);
    }
}

}  // namespace orv
