#include "photometry/light_moments.h"

namespace orv {

void LightMoments::add(const Vec3& n, double weight) {
    const double x = n[0], y = n[1], z = n[2];
    first[0] += weight * x;
    first[1] += weight * y;
    first[2] += weight * z;
    const double wx = weight * x, wy = weight * y, wz = weight * z;
    second[0] += wx * x;
    second[1] += wx * y;
    second[2] += wx * z;
    second[3] += wy * y;
    second[4] += wy * z;
    second[5] += wz * z;
    const double wxx = wx * x, wyy = wy * y, wzz = wz * z;
    third[0] += wxx * x;
    third[1] += wxx * y;
    third[2] += wxx * z;
    third[3] += wyy * x;
    third[4] += wx * y * z;
    third[5] += wzz * x;
    third[6] += wyy * y;
    third[7] += wyy * z;
    third[8] += wzz * y;
    third[9] += wzz * z;
}

double LightMoments::light(const Vec3& v, const MuPolynomial& p) const {
    const double x = v[0], y = v[1], z = v[2];
    const double m1 = first[0] * x + first[1] * y + first[2] * z;
    const double m2 = second[0] * x * x + second[3] * y * y + second[5] * z * z +
                      2 * (second[1] * x * y + second[2] * x * z + second[4] * y * z);
    double light = p.c1 * m1 + p.c2 * m2;
    if (p.c3 != 0) {
        const double m3 = third[0] * x * x * x + third[6] * y * y * y + third[9] * z * z * z +
                          3 * (third[1] * x * x * y + third[2] * x * x * z + third[3] * x * y * y +
                               third[5] * x * z * z + third[7] * y * y * z + third[8] * y * z * z) +
                          6 * third[4] * x * y * z;
        light += p.c3 * m3;
    }
    return light;
}

}  // namespace orv
