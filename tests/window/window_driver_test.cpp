// The driver's way in to the window: each control by its name, each handler by
// its control's name, and a name that does not say which control fails loudly.
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <functional>
#include <stdexcept>

#include "ui/window_driver.h"
#include "window_fixture.h"

namespace orv {
namespace {

TEST_F(WindowTest, DriverFindsControlsAndHandlersByNameAndRefusesNamesThatSayNothing) {
    WindowDriver d(*w);
    EXPECT_EQ(d.box("txtIota")->objectName(), "txtIota");
    EXPECT_EQ(d.scrollBar(14)->objectName(), "VScroll14");
    EXPECT_EQ(d.lookUp<QLineEdit>("txtNoSuchBox"), nullptr);
    const long refreshes = d.refreshCount();
    d.runClick("Refresh");
    EXPECT_EQ(d.refreshCount(), refreshes + 1);

    const struct {
        std::function<void()> use;
        const char* message;
    } cases[] = {
        {[&] { d.box("txtNoSuchBox"); }, "the main window has no QLineEdit named \"txtNoSuchBox\""},
        {[&] { d.check("txtIota"); }, "the main window has no QCheckBox named \"txtIota\""},
        {[&] {
             QLineEdit twin(d.group("FrameStar1"));
             twin.setObjectName("txtIota");
             d.box("txtIota");
         },
         "the main window has more than one QLineEdit named \"txtIota\""},
        {[&] { d.runClick("txtIota"); }, "the main window has no click handler for \"txtIota\""},
    };
    for (const auto& c : cases) {
        try {
            c.use();
            ADD_FAILURE() << "no failure for: " << c.message;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(d.box("txtIota")->objectName(), "txtIota");  // the twin has gone with its scope
}

}  // namespace
}  // namespace orv
