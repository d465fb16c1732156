// The "Precise Photometry" box in the window, the outer-critical-surface
// notices and the out-of-view notice of the pixel photometry.
#include <QListWidget>
#include <cmath>

#include "window_fixture.h"

namespace orv {
namespace {

bool listHas(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return true;
    return false;
}

TEST_F(WindowTest, PreciseLightIsTheModelsAndIgnoresTheZoom) {
    w->check("chkMag")->setChecked(false);
    w->check("chkPrecise")->setChecked(true);  // refreshes: one frame at the orbital angle 0
    ASSERT_TRUE(w->state().chkPrecise);
    // Angle 0 is quadrature (phase 0.75), the light's scale point by symmetry:
    // 1e6 up to the small asymmetry of nothing at all (no spot).
    const double atZoom = w->state().FrameLight;
    EXPECT_NEAR(atZoom, 1e6, 1);
    typeInto(w->box("txtZoom"), "60");
    EXPECT_DOUBLE_EQ(w->state().FrameLight, atZoom);
    // The pixel sum of the same frame depends on the zoom.
    w->check("chkPrecise")->setChecked(false);
    const double pixels = w->state().FrameLight;
    typeInto(w->box("txtZoom"), "140");
    EXPECT_NE(w->state().FrameLight, pixels);
}

TEST_F(WindowTest, AStarBeyondTheOuterCriticalSurfaceIsReported) {
    // Equal masses: the outer critical surface has a polar radius of about 0.395.
    w->box("Qratio")->setText("1");
    w->box("txtRadius2")->setText("0.3");
    typeInto(w->box("txtRadius1"), "0.45");
    EXPECT_TRUE(listHas(w->list("RocheList"), "Star 1 overflows the outer critical surface"));
    EXPECT_FALSE(listHas(w->list("RocheList"), "Star 2 overflows the outer critical surface"));
    EXPECT_EQ(w->group("FrameStar1")->title().toStdString(), " Star 1 overflows the outer critical surface ");
    typeInto(w->box("txtRadius1"), "0.38");
    EXPECT_FALSE(listHas(w->list("RocheList"), "Star 1 overflows the outer critical surface"));
    EXPECT_EQ(w->group("FrameStar1")->title().toStdString(), " Star 1 - Contact ");
}

TEST_F(WindowTest, PixelPhotometryNamesLightLostOutsideTheView) {
    EXPECT_TRUE(w->label("lblOutOfView")->isHidden());
    typeInto(w->box("txtZoom"), "400");
    EXPECT_FALSE(w->label("lblOutOfView")->isHidden());
    EXPECT_EQ(w->label("lblOutOfView")->text().toStdString(), "part of the system is outside the view: zoom out");
    w->check("chkPrecise")->setChecked(true);  // the geometry loses nothing
    EXPECT_TRUE(w->label("lblOutOfView")->isHidden());
}

}  // namespace
}  // namespace orv
