// The messages of a fit whose starts are split over MPI ranks, read as rank 0
// reads them: exact numbers, and nothing taken on trust.
#include "photometry/fit_ranks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orv {
namespace {

// Share 2 of a fit with two free parameters: starts 3 and 4.
FitShareResult secondShare() {
    StartOutcome a{3, {0.1 + 0.2, 81.123456789012345}, 1.0 / 3.0, 57, "converged"};
    StartOutcome b{4, {-2.5e-300, 1e300}, HUGE_VAL, 2000, "evaluation limit"};
    return {1, {3, 4}, {}, {a, b}};
}

TEST(FitRanksTest, OutcomesReadBackExactly) {
    const FitShareResult sent = secondShare();
    FitShareResult got;
    std::string error;
    ASSERT_TRUE(ReadFitShareResult(FitShareResultBytes(sent), 1, {3, 4}, 2, got, error)) << error;
    ASSERT_EQ(got.outcomes.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const StartOutcome &in = sent.outcomes[k], &out = got.outcomes[k];
        EXPECT_EQ(out.start, in.start);
        EXPECT_EQ(out.x, in.x);  // bit for bit: 0.1 + 0.2 is not 0.3
        EXPECT_EQ(out.cost, in.cost);
        EXPECT_EQ(out.evaluations, in.evaluations);
        EXPECT_EQ(out.stopReason, in.stopReason);
    }
    EXPECT_TRUE(std::isinf(got.outcomes[1].cost));

    // A share that failed part-way sends its reason and the starts it finished;
    // the envelope alone (a rank that failed before its share) reads too.
    FitShareResult failed = secondShare();
    failed.failure = "the observed file could not be read";
    failed.outcomes.pop_back();
    ASSERT_TRUE(ReadFitShareResult(FitShareResultBytes(failed), 1, {3, 4}, 2, got, error)) << error;
    EXPECT_EQ(got.failure, failed.failure);
    EXPECT_EQ(got.outcomes.size(), 1u);
}

TEST(FitRanksTest, RankZeroRefusesWhatItCannotTrust) {
    auto altered = [](auto change) {
        FitShareResult r = secondShare();
        change(r);
        return FitShareResultBytes(r);
    };
    std::string notANumber = FitShareResultBytes(secondShare());
    notANumber.replace(notANumber.find("0.30000000000000004"), 19, "0.3x");
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a result", "[1,2]", "not a share's result"},
        {"another share's number", altered([](FitShareResult& r) { r.share = 0; }), "another share"},
        {"other starts", altered([](FitShareResult& r) { r.starts = {3, 5}; }), "another share"},
        {"starts out of order", altered([](FitShareResult& r) { std::swap(r.outcomes[0], r.outcomes[1]); }),
         "not its own starts in order"},
        {"a start after the share",
         altered([](FitShareResult& r) { r.outcomes.push_back({5, {1, 2}, 1, 1, "converged"}); }),
         "not its own starts in order"},
        {"too few values", altered([](FitShareResult& r) { r.outcomes[0].x.pop_back(); }),
         "not its own starts in order"},
        {"a value that is not a number", notANumber, "not its own starts in order"},
        {"a start missing", altered([](FitShareResult& r) { r.outcomes.pop_back(); }),
         "did not send every start"},
    };
    for (const auto& c : cases) {
        FitShareResult got;
        std::string error;
        EXPECT_FALSE(ReadFitShareResult(c.bytes, 1, {3, 4}, 2, got, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("share 2 (starts 4 to 5)", 0), 0u) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace orv
