// The quotient by multiplication against integer division. The error of
// n R / 2^32 grows with n and matters most where n / d lies just below a
// whole number (n = d - 1 modulo d), so for each divisor the largest such n
// within the limit decides whether every smaller n is exact too; a few
// values on either side of multiples of d are checked besides.
#include "platform/small_quotient.h"

#include <gtest/gtest.h>

namespace orv {

TEST(SmallQuotient, MatchesIntegerDivisionUpToItsLimit) {
    for (int d = 1; d < SmallDivisorLimit; ++d) {
        const int worst = (SmallQuotientLimit / d) * d - 1;  // the largest n = d - 1 modulo d below the limit
        for (const int n : {0, 1, d - 1, d, d + 1, 7 * d - 1, 7 * d, worst, worst - d, SmallQuotientLimit - 1})
            ASSERT_EQ(smallQuotient(n, d), n / d) << "n " << n << ", d " << d;
    }
}

}  // namespace orv
