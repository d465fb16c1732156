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

// Normals spread over a cone about a tilted axis (none of them aligned with
// the coordinate axes, so every mixed moment counts), weights unequal.
struct Cone {
    std::vector<Vec3> normals;
    std::vector<double> weights;
    LightMoments moments;
};
Cone coneOfNormals() {
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<double> u(-1, 1);
    Cone c;
    const Vec3 axis{0.48, -0.6, 0.64};
    for (int n = 0; n < 40; ++n) {
        Vec3 x{axis[0] + 0.3 * u(rng), axis[1] + 0.3 * u(rng), axis[2] + 0.3 * u(rng)};
        const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        x = {x[0] / len, x[1] / len, x[2] / len};
        const double w = 0.5 + u(rng) * 0.4;
        c.normals.push_back(x);
        c.weights.push_back(w);
        c.moments.add(x, w);
    }
    return c;
}

TEST(LightMoments, MatchThePointByPointSumOfEachPolynomialLaw) {
    const Cone cone = coneOfNormals();
    const std::vector<Vec3>& normals = cone.normals;
    const std::vector<double>& weights = cone.weights;
    const LightMoments& m = cone.moments;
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

TEST(LightMoments, MirroredInACoordinatePlaneMatchTheMirroredPointsSum) {
    // The cone mirrored in x = 0, y = 0 and z = 0 in turn, seen from the
    // mirror images of directions inside the original cone (every mirrored
    // normal then faces the view), with the quadratic law so that the third
    // moments count.
    const Cone cone = coneOfNormals();
    const LimbDarkening ld{LimbLaw::Quadratic, 0.4, 0.25};
    const MuPolynomial poly{0.35, 0.9, -0.25};
    const Vec3 views[] = {{0.48, -0.6, 0.64}, {0.6, -0.48, 0.64}, {0.36, -0.48, 0.8}};
    for (int axis = 0; axis < 3; ++axis) {
        const LightMoments m = cone.moments.mirrored(axis);
        for (Vec3 v : views) {
            v[axis] = -v[axis];
            double direct = 0;
            for (std::size_t i = 0; i < cone.normals.size(); ++i) {
                Vec3 n = cone.normals[i];
                n[axis] = -n[axis];
                const double mu = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
                ASSERT_GT(mu, 0);
                direct += cone.weights[i] * mu * limbDarkening(ld, mu);
            }
            EXPECT_NEAR(m.light(v, poly), direct, 1e-13 * direct) << "mirror axis " << axis;
        }
    }
}

}  // namespace
}  // namespace orv
