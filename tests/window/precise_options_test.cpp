// The options of the precise photometry in the extras panel: the light stored
// with them is the light of the same model built by hand, and the pixel
// photometry ignores them.
#include <functional>
#include <vector>

#include "photometry/binary_model.h"
#include "window_fixture.h"

namespace orv {
namespace {

class PreciseOptionsTest : public WindowTest {
protected:
    // A detached tidal pair typed into the panel, measured in the bolometric
    // band on a linear scale.
    void SetUp() override {
        WindowTest::SetUp();
        w->check("chkMag")->setChecked(false);
        if (!w->check("chkSpherical")->isChecked()) QTest::mouseClick(w->check("chkSpherical"), Qt::LeftButton);
        w->combo("cmbFilter")->setCurrentIndex(w->combo("cmbFilter")->findText("Bolometric"));
        w->runClick("cmbFilter");
        typeInto(w->box("Qratio"), "0.5");
        typeInto(w->box("txtIota"), "85");
        typeInto(w->box("txtRadius1"), "0.3");
        typeInto(w->box("txtRadius2"), "0.2");
        typeInto(w->box("txtTemp1"), "9000");
        typeInto(w->box("txtTemp2"), "5000");
        typeInto(w->box("txtLimb1"), "0.6");
        typeInto(w->box("txtLimb2"), "0.4");
        ASSERT_TRUE(w->state().chkSpherical);
        ASSERT_FALSE(w->state().chkNeck);
        ASSERT_TRUE(w->state().TwoStarsCheck);
    }

    // The same system as a model, written out from the numbers typed above;
    // the panel's defaults for the options: automatic beta and albedo,
    // reflection, no third light, resolution 2.
    static BinaryModel handBuilt() {
        BinaryModel m;
        m.q = 0.5;
        m.inclinationDeg = 85;
        m.star1 = {0.3, 9000, {LimbLaw::Linear, 0.6, 0}, std::nullopt, std::nullopt};
        m.star2 = {0.2, 5000, {LimbLaw::Linear, 0.4, 0}, std::nullopt, std::nullopt};
        m.tidal = true;
        m.contact = false;
        m.twoStars = true;
        m.reflection = true;
        m.thirdLight = 0;
        m.passband = Passband::Bolometric;
        m.resolution = 2;
        return m;
    }

    // The stored light of the frame at the orbital angle etaDeg (a fresh
    // refresh, one frame), checked to be the value the store holds.
    double lightAt(const char* etaDeg) {
        typeInto(w->box("txtEta"), etaDeg);
        const double light = w->state().FrameLight;
        EXPECT_DOUBLE_EQ(w->state().LightCurve(w->state().LCChannel, static_cast<int>(w->state().LCIndex)), light);
        return light;
    }

    // Chooses entry `index` of a law list with the keyboard, as a user does.
    static void chooseLaw(QComboBox* list, int index) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int k = 0; k < index; ++k) QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex(), index);
    }
};

struct OptionCase {
    const char* name;
    std::function<void()> set;                                  // on the window
    std::function<void(BinaryModel&)> expect;                   // on the hand-built model
};

TEST_F(PreciseOptionsTest, StoredLightIsTheHandBuiltModels) {
    const std::vector<OptionCase> cases{
        {"default options", [] {}, [](BinaryModel&) {}},
        {"quadratic law on star 1",
         [this] {
             chooseLaw(w->combo("cmbLaw1"), 1);
             typeInto(w->box("txtLimbB1"), "0.3");
         },
         [](BinaryModel& m) { m.star1.limb = {LimbLaw::Quadratic, 0.6, 0.3}; }},
        {"no reflection",
         [this] { QTest::mouseClick(w->check("chkReflection"), Qt::LeftButton); },
         [](BinaryModel& m) { m.reflection = false; }},
        {"third light 0.2", [this] { typeInto(w->box("txtThirdLight"), "0.2"); },
         [](BinaryModel& m) { m.thirdLight = 0.2; }},
        // Reflection off first: every key typed below rebuilds the surfaces.
        {"square root and power-2, beta, albedo, finer grid, no reflection",
         [this] {
             QTest::mouseClick(w->check("chkReflection"), Qt::LeftButton);
             chooseLaw(w->combo("cmbLaw1"), 2);
             typeInto(w->box("txtLimbB1"), "0.25");
             chooseLaw(w->combo("cmbLaw2"), 3);
             typeInto(w->box("txtLimbB2"), "0.7");
             typeInto(w->box("txtBeta1"), "0");
             typeInto(w->box("txtAlbedo2"), "0.3");
             typeInto(w->box("txtPrecision"), "3");
         },
         [](BinaryModel& m) {
             m.star1.limb = {LimbLaw::SquareRoot, 0.6, 0.25};
             m.star2.limb = {LimbLaw::Power2, 0.4, 0.7};
             m.star1.beta = 0;
             m.star2.albedo = 0.3;
             m.resolution = 3;
             m.reflection = false;
         }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QTest::mouseClick(w->check("chkPrecise"), Qt::LeftButton);
        ASSERT_TRUE(w->state().chkPrecise);
        c.set();
        BinaryModel m = handBuilt();
        c.expect(m);
        // Orbital angle 90 degrees is phase 0 (star 2 in front), 0 is phase
        // 0.75; the store's scale is 1e6 at phase 0.25.
        const std::vector<double> phases{0, 0.75, 0.25};
        const std::vector<double> F = flux(m, phases);
        const double minimum = lightAt("90"), maximum = lightAt("0");
        EXPECT_NEAR(minimum, 1e6 * F[0] / F[2], 1e-6);
        EXPECT_NEAR(maximum, 1e6 * F[1] / F[2], 1e-6);
    }
}

TEST_F(PreciseOptionsTest, ThirdLightShrinksTheEclipseDepth) {
    QTest::mouseClick(w->check("chkPrecise"), Qt::LeftButton);
    auto depth = [&] { return 1 - lightAt("90") / lightAt("0"); };
    auto modelDepth = [](double l3) {
        BinaryModel m = handBuilt();
        m.thirdLight = l3;
        const std::vector<double> phases{0, 0.75};
        const std::vector<double> F = flux(m, phases);
        return 1 - F[0] / F[1];
    };
    const double without = depth();
    EXPECT_NEAR(without, modelDepth(0), 1e-12);
    EXPECT_GT(without, 0.05);  // a real eclipse
    typeInto(w->box("txtThirdLight"), "0.2");
    const double with = depth();
    EXPECT_NEAR(with, modelDepth(0.2), 1e-12);
    // Maxima at phases 0.25 and 0.75 are equal without a spot, so a fifth of
    // the light at maximum is constant: the depth is 0.8 of the depth without.
    EXPECT_NEAR(with / without, 0.8, 1e-6);
}

TEST_F(PreciseOptionsTest, PixelLightIgnoresThePreciseOptions) {
    ASSERT_FALSE(w->state().chkPrecise);
    const double minimum = lightAt("90"), maximum = lightAt("0");
    ASSERT_GT(maximum, minimum);
    chooseLaw(w->combo("cmbLaw1"), 1);
    typeInto(w->box("txtLimbB1"), "0.3");
    chooseLaw(w->combo("cmbLaw2"), 3);
    typeInto(w->box("txtBeta1"), "0");
    typeInto(w->box("txtAlbedo2"), "0.2");
    QTest::mouseClick(w->check("chkReflection"), Qt::LeftButton);
    typeInto(w->box("txtThirdLight"), "0.5");
    typeInto(w->box("txtPrecision"), "4");
    EXPECT_EQ(lightAt("90"), minimum);
    EXPECT_EQ(lightAt("0"), maximum);
}

// Out-of-range values are corrected, but not under the user's fingers: the
// box being typed in keeps its text until the edit ends; the value used is
// the corrected one at once.
TEST_F(PreciseOptionsTest, OutOfRangeOptionsAreCorrectedWhenTheEditEnds) {
    chooseLaw(w->combo("cmbLaw1"), 1);  // quadratic: b at most 1 - a = 0.4
    struct Correction {
        QLineEdit* box;
        const char* typed;
        const char* corrected;
        std::function<double()> used;
    };
    const SimState& s = w->state();
    const std::vector<Correction> cases{
        {w->box("txtLimbB1"), "2", "0.4", [&] { return s.LimbB1; }},
        {w->box("txtLimbB1"), "-3", "-1", [&] { return s.LimbB1; }},
        {w->box("txtBeta2"), "-0.5", "0", [&] { return s.Beta2.value_or(-99); }},
        {w->box("txtAlbedo1"), "1.5", "1", [&] { return s.Albedo1.value_or(-99); }},
        {w->box("txtThirdLight"), "1", "0.99", [&] { return s.ThirdLight; }},
        {w->box("txtThirdLight"), "-0.1", "0", [&] { return s.ThirdLight; }},
        {w->box("txtPrecision"), "12", "8", [&] { return s.PreciseResolution; }},
        {w->box("txtPrecision"), "0", "1", [&] { return s.PreciseResolution; }},
    };
    for (const Correction& c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setFocus();
        c.box->setText(c.typed);
        QTest::keyRelease(c.box, Qt::Key_End);
        EXPECT_EQ(textOf(c.box), c.typed);
        EXPECT_DOUBLE_EQ(c.used(), std::stod(c.corrected));
        emit c.box->editingFinished();
        EXPECT_EQ(textOf(c.box), c.corrected);
    }
    // An empty beta or albedo box is automatic.
    typeInto(w->box("txtBeta2"), "");
    typeInto(w->box("txtAlbedo1"), "");
    EXPECT_FALSE(s.Beta2.has_value());
    EXPECT_FALSE(s.Albedo1.has_value());
}

}  // namespace
}  // namespace orv
