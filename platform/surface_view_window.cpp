/*
 * Shows a picture surface's image inside a one-pixel frame and keeps the two in step. A resize
 * passes the inner size on to the surface, and the surface's onChange schedules a repaint.
 * Painting goes from back to front: black filler, image, cursor line, then the frame drawn by
 * QFrame.
 */
#include "platform/surface_view_window.h"

#include <QPainter>
#include <QPen>
#include <QRegion>

namespace orv {

SurfaceView::SurfaceView(PictureSurface& surface, QWidget* parent) : QFrame(parent), surface_(surface) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(96, 96, 96));
    setPalette(p);
    // Qt then skips clearing the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.onChange = [this] { update(); };
}

void SurfaceView::syncSurfaceSize() {
    QRect r = contentsRect();
    surface_.resize(r.width(), r.height());
}

void SurfaceView::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    syncSurfaceSize();
}

void SurfaceView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    QRect r = contentsRect();
    // The image is opaque: only what it leaves uncovered (a surface that has
    // not caught up with a resize yet) is filled black under it.
    const QRect covered(r.topLeft(), surface_.image().size());
    for (const QRect& uncovered : QRegion(rect()).subtracted(QRegion(covered)))
        painter.fillRect(uncovered, Qt::black);
    painter.drawImage(r.topLeft(), surface_.image());
    if (showsCursor_) {
        QPen pen(QColor(128, 128, 128));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        int x = r.left() + static_cast<int>(surface_.CursorX());
        painter.drawLine(x, r.top(), x, r.top() + 4500);
    }
    // Ended here because QFrame::paintEvent opens its own painter on this widget.
    painter.end();
    QFrame::paintEvent(e);
}

void SurfaceView::mousePressEvent(QMouseEvent* e) {
    QFrame::mousePressEvent(e);
    emit clicked();
}

}  // namespace orv
