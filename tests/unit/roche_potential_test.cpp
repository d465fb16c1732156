// The Roche potential: L1, the critical potential, lobe radii, pole potentials
// and the equator report, checked against the independent physics of
// roche_test_support.h.
#include "roche/roche_potential.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "tests/unit/roche_test_support.h"

namespace orv {
namespace {

using namespace rocheref;

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text does not end with CRLF";
    return lines;
}

TEST(RochePot, EqualMassesPutL1AtTheMidpointAfterOnePass) {
    auto s = std::make_unique<SimState>();
    s->Q = 1;
    RochePot(*s);
    EXPECT_EQ(s->XL1, 0.5);
    EXPECT_EQ(s->IterCount, 1);
    EXPECT_EQ(s->Omega, 3.75);  // 1/0.5 + (1/0.5 - 0.5) + 0.25 * 2 * 0.5
}

TEST(RochePot, L1AndCriticalPotentialMatchBisection) {
    auto s = std::make_unique<SimState>();
    for (double q : {0.1, 0.47, 2.0, 5.0}) {
        s->Q = q;
        RochePot(*s);
        const double x = l1Distance(q);
        EXPECT_NEAR(s->XL1, x, 1e-6) << "q = " << q;
        EXPECT_NEAR(s->Omega, potential(q, x, 0, 0), 1e-6) << "q = " << q;
        EXPECT_LT(s->IterCount, 50) << "q = " << q;
    }
}

// The refresh's "Roche Lobe" list: the polar radius of star 1's lobe with q, of
// star 2's lobe by solving star 2 as star 1 with 1/q. The reference roots are
// the polar equipotentials of both stars at the critical potential, both in
// star 1's frame with the system's q.
TEST(StarRadius, PolarLobeRadiiMatchThePolarEquipotential) {
    auto s = std::make_unique<SimState>();
    for (double q : {0.1, 0.47, 1.0, 2.0, 5.0}) {
        const double omegaL1 = criticalPotential(q);
        const double r1Ref =
            bisect([&](double r) { return star1PolePotential(q, r) - omegaL1; }, 0.01, 0.99);
        const double r2Ref =
            bisect([&](double r) { return star2PolePotential(q, r) - omegaL1; }, 0.01, 0.99);

        double r1 = 0, r2 = 0;
        s->Q = q;
        RochePot(*s);
        StarRadius(*s, s->Omega, s->Q, 0, HalfPi, 0, r1);
        s->Q = 1 / q;
        RochePot(*s);
        StarRadius(*s, s->Omega, s->Q, 0, HalfPi, 0, r2);

        EXPECT_NEAR(r1 / r1Ref, 1, 1e-3) << "q = " << q;  // relative tolerance of the solver
        EXPECT_NEAR(r2 / r2Ref, 1, 1e-3) << "q = " << q;
        if (q == 1) {
            EXPECT_DOUBLE_EQ(r1, r2);
        }
    }
}

TEST(PolePotentials, MatchThePotentialAtEachPoleAndDecideLobeFilling) {
    struct Case {
        double q, r1p, r2p;
        bool star1Fills, star2Fills;  // from the lobe radii worked out in the test
    };
    const Case cases[] = {
        {0.47, 0.422, 0.298, true, true},  // the default system overfills both lobes
        {0.47, 0.35, 0.25, false, false},
        {2.0, 0.25, 0.45, false, true},
    };
    auto s = std::make_unique<SimState>();
    for (const Case& c : cases) {
        s->Q = c.q;
        s->R1Pole = c.r1p;
        s->R2Pole = c.r2p;
        RochePot(*s);
        EvaluateOmega1(*s, c.q);
        EvaluateOmega2(*s, c.q);
        EXPECT_NEAR(s->Omega1, star1PolePotential(c.q, c.r1p), 1e-12);
        EXPECT_NEAR(s->Omega2, star2PolePotential(c.q, c.r2p), 1e-12);
        EXPECT_NEAR(s->R2Dist, std::sqrt(1 + c.r2p * c.r2p), 1e-15);

        const double omegaL1 = criticalPotential(c.q);
        const double lobe1 =
            bisect([&](double r) { return star1PolePotential(c.q, r) - omegaL1; }, 0.01, 0.99);
        const double lobe2 =
            bisect([&](double r) { return star2PolePotential(c.q, r) - omegaL1; }, 0.01, 0.99);
        ASSERT_EQ(c.r1p > lobe1, c.star1Fills) << "table row q = " << c.q;
        ASSERT_EQ(c.r2p > lobe2, c.star2Fills) << "table row q = " << c.q;
        EXPECT_EQ(Star1FillsLobe(*s), c.star1Fills) << "q = " << c.q;
        EXPECT_EQ(Star2FillsLobe(*s), c.star2Fills) << "q = " << c.q;
    }
    // A pole exactly on the critical surface does not count as filling.
    s->Omega1 = s->Omega;
    s->Omega2 = s->Omega;
    EXPECT_FALSE(Star1FillsLobe(*s));
    EXPECT_FALSE(Star2FillsLobe(*s));
}

TEST(EquatorReport, WithoutAMeshReportsTheHeadingsAndThatNoMeshExists) {
    auto s = std::make_unique<SimState>();
    s->QratioText = "0.47abc";
    s->Q = 5;
    const std::vector<std::string> lines = crlfLines(EquatorReport(*s));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(s->Q, 0.47);
    EXPECT_EQ(lines[0], "");  // StarLon never written
    EXPECT_NEAR(std::stod(lines[1]), l1Distance(0.47), 1e-6);
    EXPECT_NEAR(std::stod(lines[2]), criticalPotential(0.47), 1e-6);
    EXPECT_EQ(lines[3], "No mesh has been built yet");
}

TEST(EquatorReport, ListsStar1sEquatorOnTheCriticalSurface) {
    const double q = 0.47;
    auto s = std::make_unique<SimState>();
    s->QratioText = "0.47";
    s->StarLon = 4;
    const std::vector<std::string> lines = crlfLines(EquatorReport(*s));
    ASSERT_EQ(lines.size(), 3u + 9u);  // headings, then CellJ = 0 .. 2 StarLon
    EXPECT_EQ(lines[0], "4");

    const char* angles[] = {"-90.", "-45.", "0.", "45.", "90.", "135.", "180.", "225.", "270."};
    std::vector<double> radii;
    for (int j = 0; j < 9; ++j) {
        std::stringstream line(lines[3 + j]);
        std::string count, angle, radius;
        std::getline(line, count, ',');
        std::getline(line, angle, ',');
        std::getline(line, radius);
        EXPECT_EQ(angle, angles[j]) << lines[3 + j];
        radii.push_back(std::stod(radius));
    }
    // Longitude 0 is the back of star 1 (away from star 2), 90 the side in the
    // orbital plane, -90 and 270 the same side point.
    const double omegaL1 = criticalPotential(q);
    EXPECT_NEAR(radii[2], starRoot(q, omegaL1, 1, 0, 0), 1e-3);
    EXPECT_NEAR(radii[4], starRoot(q, omegaL1, 1, 0, HalfPi), 1e-3);
    EXPECT_EQ(radii[0], radii[8]);
    EXPECT_EQ(radii[0], radii[4]);
}

}  // namespace
}  // namespace orv
