/*
 * Shows how well a fitted model matches the observations, in two widgets. ResidualStrip plots
 * observed minus model on a magnitude scale symmetric about zero, and FitCurveOverlay draws the
 * model curve over the light-curve plot, scaled by the observed range in the shared state. Their
 * setters copy the curve and ask for a repaint; the paint events work out the positions, so a
 * resize needs no new data. Both use PhaseCopies to repeat points over the plot's one and a half
 * cycles and skip values that cannot be placed.
 */
#include "ui/residual_plot_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "photometry/plot_mapping.h"

namespace orv {
namespace {

const QColor AxisGrey(128, 128, 128);
const QColor TextGrey(192, 192, 192);
const QColor FitYellow(255, 200, 0);

// The smallest of 1, 2, 5 times a power of ten at or above x (x > 0).
double roundUpNice(double x) {
    // For x = 0.034 the power p is 0.01; 0.01 and 0.02 are too small, so the result is 0.05. The
    // tiny tolerance keeps a rounding error from lifting an exact 0.02 to 0.05.
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= x * (1 - 1e-12)) return m * p;
    return 10 * p;
}

// Vertical margins of the strip's curve area, pixels.
constexpr int StripTop = 6, StripBottomMargin = 6;

}  // namespace

ResidualStrip::ResidualStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("ResidualStrip");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, TextGrey);
    setPalette(p);
    QFont f = font();
    f.setPointSizeF(7);
    f.setBold(false);
    setFont(f);
    lblRms = new QLabel(this);
    lblRms->setObjectName("lblRms");
    lblRms->setGeometry(52, 1, 560, 14);
    cmdHide = new QPushButton("x", this);
    cmdHide->setObjectName("cmdHideResiduals");
    cmdHide->setToolTip("Hide the residual plot (Compare or Fit in the Fit panel shows it again)");
    cmdHide->resize(16, 14);
    resize(width(), StripHeight);
    // Starts hidden; setResiduals and clearResiduals do not show it, so the owner has to.
    hide();
}

void ResidualStrip::setResiduals(const PhaseCurve& residuals, double rmsMag, const QString& caption) {
    residuals_ = residuals;
    double largest = 0;
    for (double r : residuals_.value)
        if (std::isfinite(r)) largest = std::max(largest, std::abs(r));
    // RMS 0.01 and largest residual 0.04 give the larger of 0.03 and 0.042, rounded up to 0.05.
    // The floor of 0.001 keeps the logarithm and the division in rowOf away from zero when all
    // residuals vanish.
    const double wanted = std::max({3 * (std::isfinite(rmsMag) ? rmsMag : 0), 1.05 * largest, 0.001});
    halfRange_ = roundUpNice(wanted);
    lblRms->setText(QString("RMS %1 mag, observed minus model (zero point free): %2")
                        .arg(rmsMag, 0, 'f', 5)
                        .arg(caption));
    update();
}

void ResidualStrip::clearResiduals(const QString& why) {
    // The half range is kept, so the empty strip still shows its last scale.
    residuals_ = {};
    lblRms->setText(why);
    update();
}

double ResidualStrip::rowOf(double residualMag) const {
    const double top = StripTop, bottom = height() - StripBottomMargin;
    // Values beyond the scale sit on its edge. With height 100 and half range 0.05, a residual of
    // 0.025 lands at 50 + 0.5 * 44 = row 72.
    const double r = std::clamp(residualMag, -halfRange_, halfRange_);
    // Fainter (positive) residuals below the zero line.
    return (top + bottom) / 2 + r / halfRange_ * (bottom - top) / 2;
}

void ResidualStrip::paintEvent(QPaintEvent*) {
    // Placed at each paint, so the button follows the right edge when the width changes.
    cmdHide->move(width() - cmdHide->width() - 2, 1);
    const PlotArea a = PlotAreaOf(width(), height());
    QPainter p(this);
    const QFontMetrics fm(font());
    const int left = static_cast<int>(a.left) - 3, right = static_cast<int>(a.right) + 3;
    const int top = StripTop, bottom = height() - StripBottomMargin;
    p.setPen(AxisGrey);
    p.drawLine(left, top, left, bottom);
    p.setPen(QPen(AxisGrey, 1, Qt::DotLine));
    const int zero = static_cast<int>(std::lround(rowOf(0)));
    p.drawLine(left, zero, right, zero);
    for (double q : {-0.25, 0.0, 0.25, 0.5, 0.75, 1.0, 1.25}) {
        const int x = static_cast<int>(PhaseColumn(a, q));
        p.drawLine(x, top, x, bottom);
    }
    // The scale: brighter than the model above, fainter below.
    p.setPen(TextGrey);
    const QString ticks[] = {QString::number(-halfRange_, 'g', 3), "0", "+" + QString::number(halfRange_, 'g', 3)};
    const double rows[] = {rowOf(-halfRange_), rowOf(0), rowOf(halfRange_)};
    for (int k = 0; k < 3; ++k)
        p.drawText(left - 4 - fm.horizontalAdvance(ticks[k]),
                   std::clamp(static_cast<int>(rows[k]) + fm.ascent() / 2, fm.ascent(), height() - 1), ticks[k]);
    p.save();
    p.translate(fm.ascent(), (top + bottom) / 2.0);
    p.rotate(-90);
    const QString title = "O-C mag";
    p.drawText(-fm.horizontalAdvance(title) / 2, 0, title);
    p.restore();

    p.setPen(Qt::white);
    p.setBrush(QColor(0, 0, 255));
    for (std::size_t k = 0; k < residuals_.phase.size() && k < residuals_.value.size(); ++k) {
        if (!std::isfinite(residuals_.value[k])) continue;
        const int y = static_cast<int>(std::lround(rowOf(residuals_.value[k])));
        double copies[2];
        // A phase of 0.1 is also drawn at 1.1, while 0.5 appears once.
        const int n = PhaseCopies(residuals_.phase[k], copies);
        for (int c = 0; c < n; ++c) {
            const int x = static_cast<int>(std::lround(PhaseColumn(a, copies[c])));
            p.drawRect(x - 1, y - 1, 3, 3);
        }
    }
}

FitCurveOverlay::FitCurveOverlay(const SimState& s, QWidget* plot) : QWidget(plot), s_(s) {
    setObjectName("FitCurveOverlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont f = font();
    f.setPointSizeF(7);
    f.setBold(false);
    setFont(f);
}

void FitCurveOverlay::setCurve(const PhaseCurve& magnitudes) {
    curve_ = magnitudes;
    update();
}

void FitCurveOverlay::paintEvent(QPaintEvent*) {
    // Without an observed curve there is no ObsMin to ObsMax range to scale the model by.
    if (curve_.phase.empty() || s_.ObsCount <= 0) return;
    const PlotArea a = PlotAreaOf(s_.PlotView.ScaleWidth(), s_.PlotView.ScaleHeight());
    // The points in order of the phase at which they are drawn, each copy of
    // the plot's one and a half cycles on its own.
    struct Point {
        double x, y;
    };
    std::vector<Point> points;
    for (std::size_t k = 0; k < curve_.phase.size() && k < curve_.value.size(); ++k) {
        // With observations from 10.0 to 10.6, a model value of 10.1 is mirrored to 10.5. A value
        // ValueRow refuses is left out, and the line then joins its neighbours directly.
        double row = 0;
        // The observed values are drawn mirrored in their range (brighter up).
        if (!ValueRow(a, s_.ObsMax + s_.ObsMin - curve_.value[k], s_.ObsMin, s_.ObsMax, row)) continue;
        double copies[2];
        const int n = PhaseCopies(curve_.phase[k], copies);
        for (int c = 0; c < n; ++c) points.push_back({PhaseColumn(a, copies[c]), row});
    }
    // Repeated copies arrive out of order; unsorted, the line would jump back across the plot.
    std::sort(points.begin(), points.end(), [](const Point& l, const Point& r) { return l.x < r.x; });
    QPainter p(this);
    p.setClipRect(QRectF(a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FitYellow, 1.5));
    for (std::size_t k = 1; k < points.size(); ++k)
        p.drawLine(QPointF(points[k - 1].x, points[k - 1].y), QPointF(points[k].x, points[k].y));
    // Its line in a box of its own under the plot's legend (model, observed),
    // readable over the points.
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(font());
    const int right = static_cast<int>(a.right) + 3;
    // The offset of 28 is the height of the legend box in PlotAxes, and x follows the same
    // formula, so the boxes line up with a 3 pixel gap between them.
    const int x = right - 8 - fm.horizontalAdvance("observed") - 14, y = static_cast<int>(a.top) + 6 + 28;
    const QRect box(x - 4, y - 3, right - x, 14);
    p.fillRect(box, Qt::black);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(box);
    p.setPen(QPen(FitYellow, 1.5));
    p.drawLine(x - 2, y + 4, x + 10, y + 4);
    p.setPen(FitYellow);
    p.drawText(x + 14, y + 4 + fm.ascent() / 2, "fit");
}

}  // namespace orv
