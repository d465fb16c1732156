// The shared record, the failure convention and the process-wide generator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "core/guard.h"
#include "core/random.h"
#include "core/sim_state.h"

namespace orv {
namespace {

// Each refused call must leave v at 3, so one check after all four covers them together. The last
// two lines show that a finite value still gets through.
TEST(FailureConvention, NonFiniteResultsKeepThePreviousValue) {
    double v = 3;
    // Volatile keeps the compiler from working out the divisions and logarithms itself, so the
    // infinities and the NaN arise at run time.
    volatile double zero = 0;
    EXPECT_FALSE(assignFinite(v, 1 / zero));
    EXPECT_FALSE(assignFinite(v, std::log(zero)));
    EXPECT_FALSE(assignFinite(v, std::sqrt(-1.0 + zero)));
    EXPECT_FALSE(assignFinite(v, std::numeric_limits<double>::max() * 2));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(assignFinite(v, 0.25));
    EXPECT_EQ(v, 0.25);

    // 40000 is above the 16-bit maximum of 32767, and a NaN has no integer value. Both are refused
    // before n changes.
    std::int16_t n = 7;
    EXPECT_FALSE(assignInt16(n, 40000));
    EXPECT_FALSE(assignInt16(n, std::nan("")));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(assignInt16(n, 2.5));  // halves to even
    EXPECT_EQ(n, 2);
}

TEST(FailureConvention, ArraysRefuseIndexesOutsideTheirBounds) {
    DynamicArray<3> a;
    EXPECT_EQ(a.find(0, 0, 0), nullptr);  // not created yet
    // The numbers given to redim are the highest valid indexes, not counts: {2, 3, 1} makes 3 x 4
    // x 2 = 24 elements. The ASSERT below guards the dereferences that follow it.
    a.redim({2, 3, 1});
    ASSERT_NE(a.find(2, 3, 1), nullptr);
    EXPECT_EQ(*a.find(2, 3, 1), 0);
    *a.find(1, 2, 0) = 5;
    EXPECT_EQ(*a.find(1, 2, 0), 5);
    EXPECT_EQ(a.find(3, 0, 0), nullptr);
    EXPECT_EQ(a.find(0, -1, 0), nullptr);
    a.redim({2, 3, 1});
    EXPECT_EQ(*a.find(1, 2, 0), 0);  // re-created all 0

    // The one-dimensional array is declared by its first and last index, 1 and 25, both inclusive.
    // For the two-dimensional one, 5 and 5001 are themselves already outside.
    EXPECT_TRUE((FixedArray<double, 1, 25>::has(25)));
    EXPECT_FALSE((FixedArray<double, 1, 25>::has(0)));
    EXPECT_FALSE((FixedArray2<double, 5, 5001>::has(5, 0)));
    EXPECT_FALSE((FixedArray2<double, 5, 5001>::has(0, 5001)));
}

// The memory layout changes only which elements are neighbours: every index
// triple within the bounds still has an element of its own, and the bounds
// still belong to their own index.
TEST(FailureConvention, ArraysLaidOutInAnyOrderKeepOneElementPerIndex) {
    // The three bounds differ, so a layout that checked an index against another index's bound
    // would fail one of the last three lines.
    for (const std::array<int, 3>& layout : {std::array<int, 3>{0, 1, 2}, {1, 0, 2}, {2, 0, 1}}) {
        DynamicArray<3> a;
        a.redim({2, 3, 1}, layout);
        // A repeated address makes insert return false, so two index triples that share an element
        // are caught at once. The size check then shows that the 24 addresses account for the
        // whole array.
        std::set<const double*> seen;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 3; ++j)
                for (int k = 0; k <= 1; ++k) EXPECT_TRUE(seen.insert(a.find(i, j, k)).second);
        EXPECT_EQ(seen.size(), a.size());
        EXPECT_EQ(a.find(3, 0, 0), nullptr);
        EXPECT_EQ(a.find(0, 4, 0), nullptr);
        EXPECT_EQ(a.find(0, 0, 2), nullptr);
    }
}

TEST(SharedState, CachesHaveTheSizesOfTheLatitudeLines) {
    auto s = std::make_unique<SimState>();
    s->LatLines = 100;
    CreateRadiusCaches(*s);
    // 100 latitude lines need 101 entries, both ends included.
    EXPECT_EQ(s->ShapeCache.size(), 101u * 1201 * 6 * 3);
    EXPECT_EQ(s->NeckCache.size(), 401u * 401 * 6);
    EXPECT_EQ(s->NeckStarNum, 0);
    EXPECT_EQ(s->StarLon, 0);
}

TEST(SharedState, SetCheckChangesTheMemberAndTellsTheWindowOnlyOnChange) {
    struct Recorder : UiPort {
        int calls = 0;
        void CheckChanged(CheckBox, bool) override { ++calls; }
    } ui;
    auto s = std::make_unique<SimState>();
    s->Ui = &ui;
    setCheck(*s, CheckBox::chkSave, false);  // already clear
    EXPECT_EQ(ui.calls, 0);
    setCheck(*s, CheckBox::chkSave, true);
    EXPECT_TRUE(s->chkSave);
    EXPECT_EQ(ui.calls, 1);
}

TEST(RandomGenerator, UniformInUnitIntervalAndSameSequenceFromStart) {
    resetRandomForTesting();
    float first[5];
    double sum = 0;
    for (float& f : first) f = nextRandom();
    for (int i = 0; i < 100000; ++i) {
        float r = nextRandom();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        sum += r;
    }
    // The mean of 100000 uniform draws scatters by about 0.29 / sqrt(100000) = 0.0009, so 0.01
    // leaves ample room.
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    resetRandomForTesting();
    for (float f : first) EXPECT_EQ(nextRandom(), f);
}

}  // namespace
}  // namespace orv
