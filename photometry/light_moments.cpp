#include "photometry/light_moments.h"

namespace orv {
namespace {

// The components of the symmetric second and third moments, in the order they
// are stored, and how many times each appears in the full tensor.
constexpr int Second[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
constexpr double SecondCount[6] = {1, 2, 2, 1, 2, 1};
// xxx xxy xxz xyy xyz xzz yyy yyz yzz zzz
constexpr int Third[10][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 1, 0}, {0, 1, 2},
                              {2, 2, 0}, {1, 1, 1}, {1, 1, 2}, {2, 2, 1}, {2, 2, 2}};
constexpr double ThirdCount[10] = {1, 3, 3, 3, 6, 3, 1, 3, 3, 1};

}  // namespace

void LightMoments::add(const Vec3& n, double weight) {
    for (int i = 0; i < 3; ++i) first[i] += weight * n[i];
    for (int m = 0; m < 6; ++m) second[m] += weight * n[Second[m][0]] * n[Second[m][1]];
    for (int m = 0; m < 10; ++m) third[m] += weight * n[Third[m][0]] * n[Third[m][1]] * n[Third[m][2]];
}

LightMoments LightMoments::mirrored(int axis) const {
    LightMoments m = *this;
    m.first[axis] = -m.first[axis];
    for (int k = 0; k < 6; ++k)
        if ((Second[k][0] == axis) != (Second[k][1] == axis)) m.second[k] = -m.second[k];
    for (int k = 0; k < 10; ++k)
        if (((Third[k][0] == axis) + (Third[k][1] == axis) + (Third[k][2] == axis)) % 2 == 1)
            m.third[k] = -m.third[k];
    return m;
}

double LightMoments::light(const Vec3& v, const MuPolynomial& p) const {
    double m1 = 0, m2 = 0, m3 = 0;
    for (int i = 0; i < 3; ++i) m1 += first[i] * v[i];
    for (int m = 0; m < 6; ++m) m2 += SecondCount[m] * second[m] * v[Second[m][0]] * v[Second[m][1]];
    if (p.c3 != 0)
        for (int m = 0; m < 10; ++m)
            m3 += ThirdCount[m] * third[m] * v[Third[m][0]] * v[Third[m][1]] * v[Third[m][2]];
    return p.c1 * m1 + p.c2 * m2 + p.c3 * m3;
}

}  // namespace orv
