// The fit of the precise model: the configurations' radii, the refusals, and
// the recovery of a synthetic detached pair made by the model itself.
#include "photometry/light_curve_fit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

namespace orv {
namespace {

TEST(LightCurveFit, ConfigurationsHoldTheirRadii) {
    // The mass ratios lie below, at and above 1, so the radii are checked whichever star is the
    // heavier.
    for (double q : {0.3, 1.0, 2.5}) {
        FitRequest r;
        r.start.q = q;
        r.free = {FitParameterId::MassRatio};
        r.configuration = PairConfiguration::SemiDetached;
        // Starting at 1 shows that ModelAt itself sets the offset to 0 when the phase offset is
        // not among the free parameters.
        double offset = 1;
        const BinaryModel semi = ModelAt(r, std::vector<double>{q}, offset);
        EXPECT_EQ(offset, 0);
        // Star 2's pole lies on the inner critical surface.
        EXPECT_NEAR(polarPotential(q, StarId::Star2, semi.star2.polarRadius), innerCriticalPoint(q).Omega, 1e-10) << q;

        r.configuration = PairConfiguration::Contact;
        // The values handed to ModelAt follow the order of this list: q first, then the fill-out
        // 0.35, then the offset 0.01. Changing one order without the other would give a parameter
        // its neighbour's value.
        r.free = {FitParameterId::MassRatio, FitParameterId::FillOut, FitParameterId::PhaseOffset};
        const BinaryModel contact = ModelAt(r, std::vector<double>{q, 0.35, 0.01}, offset);
        EXPECT_TRUE(contact.contact);
        EXPECT_EQ(offset, 0.01);
        // Both stars of a contact pair share one surface, so one potential, worked out from the
        // fill-out, must hold at both poles. The last check turns it back into the fill-out.
        const double Omega = potentialOfFillOut(q, 0.35);
        EXPECT_NEAR(polarPotential(q, StarId::Star1, contact.star1.polarRadius), Omega, 1e-10) << q;
        EXPECT_NEAR(polarPotential(q, StarId::Star2, contact.star2.polarRadius), Omega, 1e-10) << q;
        EXPECT_NEAR(fillOutFactor(q, Omega), 0.35, 1e-12);
    }
}

TEST(LightCurveFit, RequestsThatCannotRunSayWhy) {
    // Five points without errors. The missing errors are what the chi-squared case is refused for.
    // Five points are also too few for four free parameters, since the free zero point is a fifth
    // unknown and no degree of freedom is left.
    ObservedLightCurve obs{{0, 0.25, 0.5, 0.75, 0.1}, {1, 2, 3, 4, 5}, {}};
    const struct {
        PairConfiguration c;
        std::vector<FitParameterId> free;
        FitMeasure m;
        const char* says;
    } cases[] = {
        {PairConfiguration::Contact, {FitParameterId::PolarRadius1}, FitMeasure::Rms, "fill-out"},
        {PairConfiguration::SemiDetached, {FitParameterId::PolarRadius2}, FitMeasure::Rms, "lobe"},
        {PairConfiguration::Detached, {FitParameterId::FillOut}, FitMeasure::Rms, "contact pair only"},
        {PairConfiguration::Detached, {FitParameterId::Inclination}, FitMeasure::ChiSquared, "needs errors"},
        {PairConfiguration::Detached, {FitParameterId::Inclination}, FitMeasure::RelativeError, "rms or chi2"},
        {PairConfiguration::Detached, {FitParameterId::Inclination, FitParameterId::Inclination}, FitMeasure::Rms, "twice"},
        {PairConfiguration::Detached,
         {FitParameterId::Inclination, FitParameterId::MassRatio, FitParameterId::PolarRadius1, FitParameterId::PolarRadius2},
         FitMeasure::Rms, "too few"},
    };
    for (const auto& c : cases) {
        FitRequest r;
        r.configuration = c.c;
        r.free = c.free;
        r.measure = c.m;
        const std::string problem = FitRequestProblem(r, obs);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // The same observations pass with one free parameter and the default measure, so the refusals
    // above come from the requests and not from the data.
    FitRequest fine;
    fine.free = {FitParameterId::Inclination};
    EXPECT_EQ(FitRequestProblem(fine, obs), "");
}

// A detached pair of spheres, observed at 60 phases with 1 % Gaussian noise in
// flux; the fit from a start away from the truth recovers it within its
// stated uncertainties, and chi-squared per degree of freedom is near 1.
TEST(LightCurveFit, RecoversASyntheticDetachedPair) {
    BinaryModel truth;
    // Without tidal distortion and at resolution 1 the model is cheaper to evaluate, which matters
    // because the fit evaluates it many times.
    truth.tidal = false;
    truth.resolution = 1;
    truth.q = 0.6;
    truth.inclinationDeg = 86;
    truth.star1.polarRadius = 0.24;
    truth.star2.polarRadius = 0.16;
    truth.star1.temperatureK = 7000;
    truth.star2.temperatureK = 4800;
    ObservedLightCurve obs;
    // The half step puts the phases at the middles of 60 equal intervals, from 0.0083 to 0.9917,
    // so none falls exactly on 0 or 0.5.
    for (int k = 0; k < 60; ++k) obs.phase.push_back((k + 0.5) / 60);
    const std::vector<double> f = flux(truth, obs.phase);
    std::mt19937_64 rng(19);
    std::normal_distribution<double> noise(0, 0.01);
    for (double v : f) {
        obs.magnitude.push_back(-2.5 * std::log10(v * (1 + noise(rng))));
        // A relative flux error of 0.01 becomes a magnitude error of 2.5 / ln 10 * 0.01 = 0.0109.
        // It has to match the noise drawn above, or chi-squared per degree of freedom would not
        // come out near 1.
        obs.error.push_back(2.5 / std::log(10.0) * 0.01);
    }
    FitRequest r;
    r.start = truth;
    // Only the three free parameters are moved from the truth, by 3 degrees and by 0.02 in each
    // radius. The others stay at their true values, because the fit cannot correct an error in a
    // fixed one.
    r.start.inclinationDeg = 83;
    r.start.star1.polarRadius = 0.26;
    r.start.star2.polarRadius = 0.14;
    r.free = {FitParameterId::Inclination, FitParameterId::PolarRadius1, FitParameterId::PolarRadius2};
    r.measure = FitMeasure::ChiSquared;
    r.modelPhases = 60;
    const FitResult result = FitLightCurve(r, obs);
    ASSERT_TRUE(result.uncertaintiesValid);
    // In the order of r.free, as the fitted values and sigmas are indexed the same way.
    const double want[] = {86, 0.24, 0.16};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LT(std::abs(result.values[i] - want[i]), 3 * result.sigmas[i])
            << result.names[i] << " " << result.values[i] << " +- " << result.sigmas[i];
    // 60 points less three parameters and the zero point leave 56 degrees of freedom, so the
    // reduced value scatters by about sqrt(2 / 56) = 0.19 around 1. The margin of 0.35 is a little
    // under two of these.
    EXPECT_NEAR(result.fit.reducedChiSquared, 1, 0.35);

    EXPECT_EQ(result.modelMagnitudes.size(), obs.phase.size());
    const std::string json = result.toJson();
    EXPECT_NE(json.find("\"name\": \"incl\""), std::string::npos);
    EXPECT_NE(json.find("\"measure\": \"chi2\""), std::string::npos);
}

// Stop while the profile intervals are being worked out: the best point is
// kept, without uncertainties, and the result says the fit was stopped.
TEST(LightCurveFit, StopDuringTheProfileKeepsTheBestWithoutUncertainties) {
    FitRequest r;
    r.start.tidal = false;
    r.start.resolution = 1;
    r.free = {FitParameterId::Inclination, FitParameterId::PolarRadius1};
    r.modelPhases = 16;
    r.uncertainty = FitUncertainty::Profile;
    ObservedLightCurve obs;
    double offset = 0;
    for (int k = 0; k < 16; ++k) obs.phase.push_back(k / 16.0);
    const std::vector<double> f = ModelFluxAt(ModelAt(r, std::vector<double>{}, offset), obs.phase, 16, 1);
    for (double v : f) obs.magnitude.push_back(-2.5 * std::log10(v));
    // FinishFit takes the best start as given, so no search has to run first. The values in best.x
    // follow the order of r.free and are those of the start from which the curve was made.
    StartOutcome best;
    best.x = {r.start.inclinationDeg, r.start.star1.polarRadius};
    best.stopReason = "converged";
    // The flag is already set before the call, so the test does not depend on timing.
    const std::atomic<bool> stop{true};
    const FitResult result = FinishFit(r, obs, best, 1, 1, true, &stop);
    // The values must come back exactly as given, while "stopped" replaces the "converged" that
    // the outcome carried in.
    EXPECT_EQ(result.values, best.x);
    EXPECT_FALSE(result.uncertaintiesValid);
    EXPECT_EQ(result.stopReason, "stopped");
    EXPECT_NE(result.toJson().find("not computed: the fit was stopped"), std::string::npos);
}

}  // namespace
}  // namespace orv
