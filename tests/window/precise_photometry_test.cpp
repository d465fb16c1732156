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
    w->chkMag->setChecked(false);
    w->chkPrecise->setChecked(true);  // refreshes: one frame at the orbital angle 0
    ASSERT_TRUE(w->s.chkPrecise);
    // Angle 0 is quadrature (phase 0.75), the light's scale point by symmetry:
    // 1e6 up to the small asymmetry of nothing at all (no spot).
    const double atZoom = w->s.FrameLight;
    EXPECT_NEAR(atZoom, 1e6, 1);
    typeInto(w->txtZoom, "60");
    EXPECT_DOUBLE_EQ(w->s.FrameLight, atZoom);
    // The pixel sum of the same frame depends on the zoom.
    w->chkPrecise->setChecked(false);
    const double pixels = w->s.FrameLight;
    typeInto(w->txtZoom, "140");
    EXPECT_NE(w->s.FrameLight, pixels);
}

TEST_F(WindowTest, AStarBeyondTheOuterCriticalSurfaceIsReported) {
    // Equal masses: the outer critical surface has a polar radius of about 0.395.
    w->Qratio->setText("1");
    w->txtRadius2->setText("0.3");
    typeInto(w->txtRadius1, "0.45");
    EXPECT_TRUE(listHas(w->RocheList, "Star 1 overflows the outer critical surface"));
    EXPECT_FALSE(listHas(w->RocheList, "Star 2 overflows the outer critical surface"));
    EXPECT_EQ(w->FrameStar1->title().toStdString(), " Star 1 overflows the outer critical surface ");
    typeInto(w->txtRadius1, "0.38");
    EXPECT_FALSE(listHas(w->RocheList, "Star 1 overflows the outer critical surface"));
    EXPECT_EQ(w->FrameStar1->title().toStdString(), " Star 1 - Contact ");
}

TEST_F(WindowTest, PixelPhotometryNamesLightLostOutsideTheView) {
    EXPECT_TRUE(w->lblOutOfView->isHidden());
    typeInto(w->txtZoom, "400");
    EXPECT_FALSE(w->lblOutOfView->isHidden());
    EXPECT_EQ(w->lblOutOfView->text().toStdString(), "part of the system is outside the view: zoom out");
    w->chkPrecise->setChecked(true);  // the geometry loses nothing
    EXPECT_TRUE(w->lblOutOfView->isHidden());
}

}  // namespace
}  // namespace orv
