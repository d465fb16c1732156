#pragma once
// Paces the repaints of a top-level window to the display's refresh rate.
//
// The animation draws a frame every millisecond and the observed-curve loader
// and the grid search let pending events run after every frame; each pass
// repainted the window (the star view, the phase box, the plot), many times
// for every picture the display actually shows. The pacer lets at most one
// repaint through per display refresh: a request that comes sooner is held
// and given again when the refresh interval has passed, so the window always
// ends showing its last state. Nothing that is drawn or computed changes,
// only how often the widgets are painted.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace orv {

class RepaintPacer : public QObject {
public:
    // Paces window (a top-level widget), which also owns the pacer.
    explicit RepaintPacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int intervalMs() const;

    QWidget* window_;
    QElapsedTimer sinceRepaint_;
    QTimer held_;  // gives a held repaint again
};

}  // namespace orv
