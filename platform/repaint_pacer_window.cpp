#include "platform/repaint_pacer_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace orv {

RepaintPacer::RepaintPacer(QWidget* window) : QObject(window), window_(window) {
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, [this] {
        // The window's repaint manager still holds the dirty region of the
        // request that was held; a new request paints it.
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window_->installEventFilter(this);
}

// One display refresh, in whole milliseconds (16 at 60 Hz); a screen that
// reports no rate counts as 60 Hz.
int RepaintPacer::intervalMs() const {
    const QScreen* screen = window_->screen();
    const double hz = screen ? screen->refreshRate() : 0;
    return static_cast<int>(std::floor(1000.0 / (hz >= 1 ? hz : 60.0)));
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* e) {
    if (watched != window_ || e->type() != QEvent::UpdateRequest) return false;
    const int interval = intervalMs();
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= interval) {
        held_.stop();
        sinceRepaint_.restart();
        return false;  // paints now
    }
    if (!held_.isActive()) held_.start(static_cast<int>(interval - sinceRepaint_.elapsed()));
    return true;
}

}  // namespace orv
