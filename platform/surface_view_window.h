#pragma once
// The widget that shows a picture surface (the star view or the plot view). It
// only paints the surface's last image; all drawing goes into the surface.
#include <QFrame>

#include "platform/picture_surface.h"

namespace orv {

class SurfaceView : public QFrame {
    Q_OBJECT
public:
    SurfaceView(PictureSurface& surface, QWidget* parent);
    // The plot view carries the phase cursor: a grey dotted vertical line.
    void setShowsCursor(bool on) { showsCursor_ = on; }
    // Re-sizes the surface to the widget's inner area.
    void syncSurfaceSize();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    PictureSurface& surface_;
    bool showsCursor_ = false;
};

}  // namespace orv
