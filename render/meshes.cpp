#include "render/meshes.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "render/cell_shading.h"
#include "render/frame.h"
#include "render/viewing_transform.h"

namespace orv {
namespace {

// The number of whole bands (or neck steps) in a count the panel may hold as
// a fraction: the meshes are built from whole bands, and rounding down keeps
// every cache key within the bounds the refresh gave the caches.
int wholeCount(double n) {
    if (!(n >= 1)) return 0;
    return static_cast<int>(std::floor(std::fmin(n, 1.0e6)));
}

// Projects one mesh point of a star into point k (CurPhi, CurTheta keep its
// angles for the cell shader); d holds the sines and cosines of the angles.
void starPoint(SimState& s, int StarNum, double Phi, double Theta, const SurfaceDirection& d, double& XP,
               double& YP, double& ZP, int i, int jKey, int k) {
    s.CurPhi = Phi;
    s.CurTheta = Theta;
    CTDirection(s, StarNum, s.CurPhi, s.CurTheta, d, s.Eta, s.Iota, s.Gamma, XP, YP, ZP, i, jKey, k);
}

struct SineCosine {
    double sin = 0, cos = 1;
};

SineCosine sineCosine(double angle) { return {std::sin(angle), std::cos(angle)}; }

SurfaceDirection direction(const SineCosine& phi, const SineCosine& theta) {
    return {phi.cos, phi.sin, theta.cos, theta.sin};
}

struct Longitude {
    double theta = 0;
    SineCosine sc;
};

// The longitudes of a band of n cells from index jFirst, theta(x) = turn x / n
// - Pi/2, at the edges x = jFirst .. jFirst + n and the middles x + 1/2,
// each with its sine and cosine. They depend on the band's count alone, the
// same in every frame and in both hemispheres, so they are worked out once and
// kept (a few hundred tables at 100 latitude lines; the store is emptied when
// it grows past any one setting's need).
struct LongitudeTable {
    std::vector<Longitude> edges, middles;
};

const LongitudeTable& longitudeTable(double turn, int n, int jFirst) {
    using Key = std::tuple<double, int, int>;
    thread_local std::map<Key, LongitudeTable> tables;
    const Key key{turn, n, jFirst};
    auto found = tables.find(key);
    if (found != tables.end()) return found->second;
    if (tables.size() >= 4096) tables.clear();
    LongitudeTable& t = tables[key];
    for (int x = jFirst; x <= jFirst + n; ++x) {
        const double theta = turn * x / n - HalfPi;
        t.edges.push_back({theta, sineCosine(theta)});
    }
    for (int j = jFirst; j < jFirst + n; ++j) {
        const double theta = turn * (j + 0.5) / n - HalfPi;
        t.middles.push_back({theta, sineCosine(theta)});
    }
    return t;
}

// One band of cells between the latitudes phi(i) = Pi i / (2N) and phi(i+1),
// north of the equator or (mirrored) south of it. The band holds n cells:
// with "Similar Areas" n = floor(4N cos phi(i) + 0.5), so cells keep about the
// same area towards the pole; else 2N (whole star) or N (outer half). A
// whole star's longitudes run theta(x) = 2 Pi x / n - Pi/2 over the full turn;
// a contact half takes theta(x) = Pi x / n - Pi/2, star 1 the half x = 0..n
// (away from star 2) and star 2 x = n..2n (away from star 1).
//
// Corners 1-4 go round the cell; point 5, at mid-longitude, is one band step
// nearer the equator in the north (a tooth into the next band, painted over
// when that band is drawn) and on the equator-side edge in the south. Cache
// keys: (i, j, k) in the north, (i, j + n, k) in the south.
void starBand(SimState& s, int StarNum, bool contact, int N, int i, bool north) {
    const double phiLow = Pi * i / (2.0 * N);
    const double phiHigh = Pi * (i + 1) / (2.0 * N);
    const double phiTooth = Pi * (i - 1) / (2.0 * N);

    int n = contact ? N : 2 * N;
    if (s.chkSimAreas) n = static_cast<int>(std::floor(4.0 * N * std::cos(phiLow) + 0.5));
    s.StarLon = n;
    const int jFirst = (contact && StarNum != 1) ? n : 0;
    const int jLast = jFirst + n - 1;

    const double turn = contact ? Pi : TwoPi;  // longitude range of the mesh
    const double sign = north ? 1 : -1;
    const int TB = north ? 0 : 1;
    const int keyShift = north ? 0 : n;
    // The latitudes are the band's own; the longitudes, with their sines and
    // cosines, come from the band's table (theta(j + 1) of one cell is theta(j)
    // of the next, the same expression, so the cells share their edges).
    const double phi1 = sign * phiLow, phi2 = sign * phiHigh;
    const double phi5 = north ? phiTooth : -phiLow;
    const SineCosine low = sineCosine(phi1), high = sineCosine(phi2), tooth = sineCosine(phi5);
    const LongitudeTable& longitudes = longitudeTable(turn, n, jFirst);
    s.CellI = i;
    for (int j = jFirst; j <= jLast; ++j) {
        s.CellJ = j;
        const Longitude& e0 = longitudes.edges[j - jFirst];
        const Longitude& e1 = longitudes.edges[j - jFirst + 1];
        const Longitude& mid = longitudes.middles[j - jFirst];
        const double theta0 = e0.theta, theta1 = e1.theta, thetaMid = mid.theta;
        const SineCosine &edge0 = e0.sc, &edge1 = e1.sc, &middle = mid.sc;
        const int jKey = j + keyShift;
        starPoint(s, StarNum, phi1, theta0, direction(low, edge0), s.P1X, s.P1Y, s.P1Z, i, jKey, 1);
        starPoint(s, StarNum, phi2, theta0, direction(high, edge0), s.P2X, s.P2Y, s.P2Z, i, jKey, 2);
        starPoint(s, StarNum, phi2, theta1, direction(high, edge1), s.P3X, s.P3Y, s.P3Z, i, jKey, 3);
        starPoint(s, StarNum, phi1, theta1, direction(low, edge1), s.P4X, s.P4Y, s.P4Z, i, jKey, 4);
        starPoint(s, StarNum, phi5, thetaMid, direction(tooth, middle), s.P5X, s.P5Y, s.P5Z, i, jKey, 5);
        DrawCell(s, s.CurRadius, s.CurLimb, s.CurTemp, TB, i, j, StarNum, s.CurPhi, s.CurTheta);
    }
}

// A star mesh: the northern bands from the pole down to the equator, then the
// southern bands from the equator down to the pole.
void buildStar(SimState& s, int StarNum, bool contact) {
    StarNum = StarNum == 1 ? 1 : 2;
    if (StarNum == 1) {
        s.CurRadius = s.R1Pole, s.CurLimb = s.Limb1, s.StarLat = s.LatLines, s.CurTemp = s.Temp1;
    } else {
        s.CurRadius = s.R2Pole, s.CurLimb = s.Limb2, s.StarLat = s.LatLines2, s.CurTemp = s.Temp2;
    }
    const int N = wholeCount(s.StarLat);
    for (int i = N - 1; i >= 0; --i) starBand(s, StarNum, contact, N, i, true);
    for (int i = 0; i < N; ++i) starBand(s, StarNum, contact, N, i, false);
}

// Projects one neck point into point k; NeckRho carries the radius from one
// point to the next as the solver's start value.
void neckPoint(SimState& s, double angle, const SineCosine& a, double ZC, double& XP, double& YP, double& ZP,
               int i, int j, int k) {
    s.CurPhi = angle;
    s.NeckZ = ZC;
    CTNDirection(s, s.NeckRho, s.CurPhi, a.sin, a.cos, s.NeckZ, s.Eta, s.Iota, s.Gamma, XP, YP, ZP, i, j, k);
}

}  // namespace

void MakeStar(SimState& s, int StarNum) { buildStar(s, StarNum, false); }

void MakeStarContact(SimState& s, int StarNum) { buildStar(s, StarNum, true); }

// The neck of a contact pair: M = NeckSteps rings along the line of centres,
// ring j covering ZC = (j - 0.1)/M .. (j + 1.1)/M (so that neighbouring rings
// overlap by 0.1/M and no gap opens between them), each of M cells around the
// axis. The rings are drawn from the far star's end, so the nearer part of the
// neck paints over the farther. Each cell takes the star values of its side of
// L1 (set by CTN); within 0.05 of L1 its temperature runs linearly from Temp1
// to Temp2 across the contact.
void MakeNeck(SimState& s) {
    const int M = wholeCount(s.NeckSteps);
    s.NeckRho = s.R1Pole;
    PlaceStarCentre(s, 1);  // the neck frame is star 1's

    const bool fromStar2 = std::cos(s.Eta + HalfPi) >= 0;  // star 2 behind or level with star 1
    s.NeckSide = fromStar2 ? -1 : 1;
    for (int step = 0; step < M; ++step) {
        const int j = fromStar2 ? M - 1 - step : step;
        s.CellJ = j;
        const double zFar = (j + 1.1) / M;   // towards star 2
        const double zNear = (j - 0.1) / M;  // towards star 1
        // The angle 2 Pi (i + 1)/M of one cell is the angle of the next (the
        // same expression), so each cell works out one new sine and cosine.
        double angle0 = TwoPi * 0 / M;
        SineCosine around0 = sineCosine(angle0);
        for (int i = 0; i < M; ++i) {
            s.CellI = i;
            const double angle1 = TwoPi * (i + 1) / M;
            const SineCosine around1 = sineCosine(angle1);
            neckPoint(s, angle1, around1, zFar, s.P1X, s.P1Y, s.P1Z, i, j, 1);
            neckPoint(s, angle0, around0, zFar, s.P2X, s.P2Y, s.P2Z, i, j, 2);
            neckPoint(s, angle0, around0, zNear, s.P3X, s.P3Y, s.P3Z, i, j, 3);
            neckPoint(s, angle1, around1, zNear, s.P4X, s.P4Y, s.P4Z, i, j, 4);
            neckPoint(s, angle1, around1, zNear, s.P5X, s.P5Y, s.P5Z, i, j, 5);
            if (std::fabs(s.NeckZ - s.XL1) < 0.05)
                assignFinite(s.CurTemp, s.Temp1 + (s.NeckZ - s.XL1 + 0.05) * (s.Temp2 - s.Temp1) / 0.1);
            DrawNeckCell(s, s.CurRadius, s.CurLimb, s.CurTemp, 1, i, j);
            angle0 = angle1;
            around0 = around1;
        }
    }
}

}  // namespace orv
