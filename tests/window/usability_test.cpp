// What a class needs from the window: typing that sticks, a phase that holds,
// eclipse labels that state the drop in light. Driven with real key presses,
// releases and clicks.
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <cmath>
#include <string>

#include "core/constants.h"
#include "window_fixture.h"

namespace orv {
namespace {

class UsabilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Empties a box and types into it key by key: a press and a release per
    // character, each release running the refresh.
    void typeKeys(QLineEdit* box, const QString& keys) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, keys);
    }
};

TEST_F(UsabilityTest, TypingKeyByKeyKeepsWhatWasTyped) {
    struct Case {
        QLineEdit* MainWindow::*box;
        const char* typed;
        double SimState::*member;
        double value;
    } cases[] = {
        {&MainWindow::Qratio, "0.35", &SimState::Q, 0.35},
        {&MainWindow::txtRadius1, "0.43", &SimState::R1Pole, 0.43},
        {&MainWindow::txtLimb1, "0.25", &SimState::Limb1, 0.25},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w.get()->*c.box;
        typeKeys(box, c.typed);
        EXPECT_EQ(textOf(box), c.typed) << box->objectName().toStdString();
        EXPECT_EQ(w->s.*c.member, c.value) << box->objectName().toStdString();
    }
}

TEST_F(UsabilityTest, CorrectionIsUsedAtOnceAndWrittenWhenTheEditEnds) {
    typeKeys(w->Qratio, "0");
    EXPECT_EQ(textOf(w->Qratio), "0");  // still as typed while the box is edited
    EXPECT_EQ(w->s.Q, 0.001);           // but the corrected value is in use
    QTest::keyClick(w->Qratio, Qt::Key_Tab);
    EXPECT_EQ(textOf(w->Qratio), "0.001");
    EXPECT_FALSE(w->Qratio->hasFocus());

    typeKeys(w->txtIota, "95");
    EXPECT_EQ(textOf(w->txtIota), "95");
    EXPECT_EQ(w->s.Iota, HalfPi);
    QTest::keyClick(w->txtIota, Qt::Key_Return);  // Enter ends the edit too
    EXPECT_EQ(textOf(w->txtIota), "90");

    // A refresh of another control writes the correction into the box.
    typeKeys(w->txtTemp1, "0");
    EXPECT_EQ(textOf(w->txtTemp1), "0");
    QTest::mouseClick(w->chkStefan, Qt::LeftButton);
    EXPECT_EQ(textOf(w->txtTemp1), "1");
}

}  // namespace
}  // namespace orv
