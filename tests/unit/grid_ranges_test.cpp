// The grid search's window around the loaded system, worked by hand from the
// widths of the presets.
#include <gtest/gtest.h>

#include "photometry/grid_ranges.h"

namespace orv {
namespace {

TEST(GridRangeAround, CentresThePresetWidthOnTheSystemWithinTheAcceptedValues) {
    const struct {
        int k;  // 0 Inclination, 1 Mass Ratio, 2 Pole Radius #1, 3 and 4 the temperatures
        double value;
        const char* initial;
        const char* final;
    } cases[] = {
        {0, 80, "77.5", "82.5"},
        {0, 89, "86.5", "90"},      // cut back at 90 degrees
        {0, 95, "87.5", "90"},      // an uncorrected box counts as 90
        {0, 1, "0", "3.5"},
        {1, 3.3, "2.64", "3.96"},   // 3.3 -+ 20 %
        {1, 0.25, "0.2", "0.3"},    // the preset itself
        {1, 0.0005, "0.001", "0.0012"},  // counts as 0.001; the lower end cut back
        {2, 0.3, "0.25", "0.35"},
        {2, 0.03, "0.01", "0.08"},
        {2, 0.98, "0.93", "1"},
        {3, 5800, "5510", "6090"},  // 5800 -+ 290 K
        {4, 4750, "4512.5", "4987.5"},
        {4, 99000, "94050", "100000"},
    };
    for (const auto& c : cases) {
        const GridRangeTexts t = GridRangeAroundTexts(c.k, c.value);
        EXPECT_EQ(t.Initial, c.initial) << c.k << " " << c.value;
        EXPECT_EQ(t.Final, c.final) << c.k << " " << c.value;
        EXPECT_EQ(t.Steps, "10") << c.k << " " << c.value;
    }
    // With ten steps the system's value is the middle grid value.
    const GridRange q = GridRangeAround(1, 3.3);
    EXPECT_EQ(q.Steps, 10);
    EXPECT_NEAR(q.Initial + (q.Final - q.Initial) * 5 / q.Steps, 3.3, 1e-15);
}

}  // namespace
}  // namespace orv
