// The moments of a patch's normals against the sum they stand for: every point
// I0 dA mu L(mu), summed one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "photometry/binary_model.h"
#include "photometry/light_moments.h"

namespace orv {
namespace {

TEST(LightMoments, MatchThePointByPointSumOfEachPolynomialLaw) {
    // Normals spread over a cone about a tilted axis (none of them aligned with
    // the coordinate axes, so every mixed moment counts), weights unequal.
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vec3> normals;
    std::vector<double> weights;
    LightMoments m;
    const Vec3 axis{0.48, -0.6, 0.64};
    for (int n = 0; n < 40; ++n) {
        Vec3 x{axis[0] + 0.3 * u(rng), axis[1] + 0.3 * u(rng), axis[2] + 0.3 * u(rng)};
        const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        x = {x[0] / len, x[1] / len, x[2] / len};
        const double w = 0.5 + u(rng) * 0.4;
        normals.push_back(x);
        weights.push_back(w);
        m.add(x, w);
    }
    struct Law {
        LimbDarkening ld;
        MuPolynomial poly;
    };
    const Law laws[] = {
        {{LimbLaw::Linear, 0, 0}, {1, 0, 0}},
        {{LimbLaw::Linear, 0.6, 0}, {0.4, 0.6, 0}},
        {{LimbLaw::Quadratic, 0.4, 0.25}, {0.35, 0.9, -0.25}},
    };
    const Vec3 views[] = {{0.48, -0.6, 0.64}, {0.8, -0.6, 0}, {0, -0.28, 0.96}};
    for (const Law& law : laws)
        for (const Vec3& v : views) {
            double direct = 0;
            for (std::size_t i = 0; i < normals.size(); ++i) {
                const double mu = normals[i][0] * v[0] + normals[i][1] * v[1] + normals[i][2] * v[2];
                ASSERT_GT(mu, 0);
                direct += weights[i] * mu * limbDarkening(law.ld, mu);
            }
            EXPECT_NEAR(m.light(v, law.poly), direct, 1e-13 * direct)
                << "law " << static_cast<int>(law.ld.law) << " a " << law.ld.a << " view " << v[0] << ","
                << v[1] << "," << v[2];
        }
}

}  // namespace
}  // namespace orv
