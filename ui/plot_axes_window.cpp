/*
 * Draws the axes, tick numbers, titles and legend of the light-curve plot on a see-through widget
 * laid over the plot view. Positions come from the plot view's scale size through PlotAreaOf, and
 * the state is read afresh at each paint, so a change shows only after a repaint. The texts method
 * repeats the labels in paintEvent's order and under the same conditions, so both must change
 * together.
 */
#include "ui/plot_axes_window.h"

#include <QPainter>

#include "photometry/plot_mapping.h"

namespace orv {
namespace {

const QColor AxisGrey(128, 128, 128);
const QColor TextGrey(192, 192, 192);

PlotArea areaOf(const SimState& s) { return PlotAreaOf(s.PlotView.ScaleWidth(), s.PlotView.ScaleHeight()); }

std::vector<AxisLabel> valueLabels(const SimState& s) {
    return ValueAxisLabels(areaOf(s), s.LCMin, s.LCMax, s.chkMag);
}

const char* valueTitle(const SimState& s) { return s.chkMag ? MagnitudeAxisTitle : FluxAxisTitle; }

}  // namespace

// Holds a reference to the state, which must outlive the widget. Clicks pass through to what lies
// beneath, and no background is filled, so the curve stays visible.
PlotAxes::PlotAxes(const SimState& s, QWidget* plot) : QWidget(plot), s_(s) {
    setObjectName("PlotAxes");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont f = font();
    f.setPointSizeF(7);
    f.setBold(false);
    setFont(f);
}

QStringList PlotAxes::texts() const {
    QStringList out;
    for (const AxisLabel& l : PhaseAxisLabels(areaOf(s_))) out << QString::fromStdString(l.text);
    out << PhaseAxisTitle;
    for (const AxisLabel& l : valueLabels(s_)) out << QString::fromStdString(l.text);
    out << valueTitle(s_);
    if (s_.ObsCount > 0) out << "model" << "observed";
    return out;
}

void PlotAxes::paintEvent(QPaintEvent*) {
    const PlotArea a = areaOf(s_);
    QPainter p(this);
    const QFontMetrics fm(font());
    // The lines stand 3 pixels outside the area, which keeps them clear of points at its border.
    const int left = static_cast<int>(a.left) - 3, right = static_cast<int>(a.right) + 3;
    const int top = static_cast<int>(a.top) - 3, bottom = static_cast<int>(a.bottom) + 3;

    p.setPen(AxisGrey);
    p.drawLine(left, top, left, bottom);
    p.drawLine(left, bottom, right, bottom);

    // Phase: ticks under the area, the numbers under the ticks.
    for (const AxisLabel& l : PhaseAxisLabels(a)) {
        const int x = static_cast<int>(l.pixel);
        p.setPen(AxisGrey);
        p.drawLine(x, bottom, x, bottom + 3);
        p.setPen(TextGrey);
        const QString text = QString::fromStdString(l.text);
        // The text is centred on its tick, a 20 pixel number at x 100 starting at 90; drawText
        // takes the baseline, hence the added ascent.
        p.drawText(x - fm.horizontalAdvance(text) / 2, bottom + 4 + fm.ascent(), text);
    }
    p.drawText(right - fm.horizontalAdvance(PhaseAxisTitle), height() - 4, PhaseAxisTitle);

    // The value axis: numbers right-aligned against it, the title upright
    // along the left edge.
    for (const AxisLabel& l : valueLabels(s_)) {
        const int y = static_cast<int>(l.pixel);
        p.setPen(AxisGrey);
        p.drawLine(left - 3, y, left, y);
        p.setPen(TextGrey);
        const QString text = QString::fromStdString(l.text);
        p.drawText(left - 5 - fm.horizontalAdvance(text), y + fm.ascent() / 2 - 1, text);
    }
    // After the turn text runs upwards. The origin lies one ascent from the left edge, so the
    // letters just fit, and restore keeps the turn off the legend.
    p.save();
    p.translate(fm.ascent(), (top + bottom) / 2.0);
    p.rotate(-90);
    const QString title = valueTitle(s_);
    p.drawText(-fm.horizontalAdvance(title) / 2, 0, title);
    p.restore();

    // The legend, top right of the area, while an observed curve is shown.
    if (s_.ObsCount > 0) {
        // The box starts at x - 4 and is right - x wide, so it ends 4 pixels short of the axis
        // end.
        const int x = right - 8 - fm.horizontalAdvance("observed") - 14, y = top + 6;
        p.fillRect(QRect(x - 4, y - 3, right - x, 28), Qt::black);  // readable over the points
        p.setPen(AxisGrey);
        p.drawRect(QRect(x - 4, y - 3, right - x, 28));
        p.setPen(Qt::white);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(x + 4, y + 4), 2, 2);
        p.drawLine(x - 2, y + 4, x + 10, y + 4);
        p.setPen(TextGrey);
        p.drawText(x + 14, y + 4 + fm.ascent() / 2, "model");
        p.setPen(Qt::white);
        p.setBrush(QColor(0, 0, 255));
        p.drawRect(x + 2, y + 14, 4, 4);
        p.setPen(TextGrey);
        p.drawText(x + 14, y + 16 + fm.ascent() / 2, "observed");
    }
}

}  // namespace orv
