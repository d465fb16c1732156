// Byte identity of rendered frames. The frames are drawn on the widget-free
// pipeline (the state as a refresh leaves it, DrawStar on a star view of a
// fixed size, the path the window takes) and each case's frames are pinned by
// a SHA-256 of their pixels. The renderer is rewritten for speed from time to
// time; the pixels must not move when it is. A hash here changes only with a
// deliberate change of what is drawn, and then with the reason in the commit.
//
// Every case keeps the axis tilt at 0 and the star spot off.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <string>

#include "core/sim_state.h"
#include "render/frame.h"
#include "roche/roche_potential.h"

namespace orv {
namespace {

constexpr double Deg = Pi / 180;

enum class Mode { Paint, Grid, Dots };

struct RenderCase {
    const char* name;
    int width, height;   // the star view, pixels
    double zoomScale;    // pixels per half separation
    const char* qratio;  // the mass-ratio box as typed
    double r1, r2;       // polar radii, separations
    double t1, t2;       // K
    double limb1, limb2;
    double latLines;
    bool tidal, twoStars, neck, similarAreas, stefan, granulation;
    Mode mode;
    double iotaDeg;
    double phasesDeg[3];  // drawn in this order: the first fills the caches
    const char* sha256;   // of the three frames' pixels, rows top first
};

// The view sizes: the star view at the window's design size, and a small one.
constexpr int W = 844, H = 373;

const RenderCase Cases[] = {
    {"spheres", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     false, true, false, true, true, false, Mode::Paint, 80, {0, 37, 200},
     "d74e20371ce02f3efb417ff0f1ca2d1feb9f81074f41b7bca2a901add595c085"},
    {"tidal default", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Paint, 80, {0, 90, 271},
     "6f42e59d09e5223d1406c6c8a1d480e5fda6673e00673566ee44156dfbb61f54"},
    {"tidal one line", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 1,
     true, true, false, true, true, false, Mode::Paint, 80, {0, 45, 180},
     "3b7e7cde5b85df4160120ed701d1a1a9217baf561a54711ef5f44736e52d0de7"},
    {"tidal equal cells", W, H, 124, "0.8", 0.35, 0.3, 6000, 4000, 0.7, 0.3, 5,
     true, true, false, false, true, false, Mode::Paint, 70, {0, 100, 300},
     "8ea45d9bf0550b07f56b5c2cd8443a18ac2363d3338172cc83cdb980b9d79a8c"},
    {"tidal many lines", W, H, 124, "0.3abc", 0.4, 0.25, 9000, 5000, 0.6, 0.4, 24,
     true, true, false, true, true, false, Mode::Paint, 85, {0, 10, 95},
     "e757cb9d2a7e0309acea8a8c5a6e73d4582b525399e3d33e9194e63e5f8faebf"},
    {"contact neck", W, H, 124, "0.5", 0.45, 0.33, 5800, 5800, 0.5, 0.5, 10,
     true, true, true, true, true, false, Mode::Paint, 80, {0, 60, 250},
     "dfc1543b988d9356ebfa4fde6b61b46ee63fbcb782fafd79102bcfa57f728691"},
    {"contact neck blend", W, H, 124, "0.3", 0.47, 0.29, 6500, 5200, 0.6, 0.6, 16,
     true, true, true, true, true, false, Mode::Paint, 88, {0, 135, 300},
     "d68a8f54e62869905b68f100af2acfd1352bc1f4c1fe6613ca46dc90a92af334"},
    {"contact neck cold blend", W, H, 124, " 2", 0.33, 0.45, 4800, 7000, 0.4, 0.6, 8,
     true, true, true, true, false, false, Mode::Paint, 60, {0, 20, 200},
     "0fcac8296cb469240833b33aa65cbcd9819ee7ee34d99e583e12a759602c2d42"},
    {"contact neck many lines", W, H, 124, "0.47", 0.422, 0.298, 5600, 5000, 0.5, 0.5, 100,
     true, true, true, true, true, false, Mode::Paint, 80, {60, 65, 250},
     "e886c8d5db773f894bdda89ab80adecee3e9bb22b63acd06916aae07b7660bbb"},
    {"grid mode", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Grid, 80, {0, 33, 210},
     "2852f214bf3e06a1cd6d8d246c25826403c808fdc5b62998ea0a808f1688eeae"},
    {"grid mode neck", W, H, 124, "0.5", 0.45, 0.33, 5800, 5800, 0.5, 0.5, 12,
     true, true, true, true, true, false, Mode::Grid, 75, {0, 80, 260},
     "5ed6d36f3565a0572bf3fbe17f6f0ab5871a90d53b535a7e1905e59802c430b3"},
    {"dots mode", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Dots, 80, {0, 150, 330},
     "7cae10bf9ee82ca00efce2f0b60428bb0ba4694530a4f3e4682afe428f437eeb"},
    {"granulation", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, true, Mode::Paint, 80, {0, 70, 190},
     "a72cba2406a9f4daafbb334d4fe6b7644c2a2a43a1392b3b4daa8095648db993"},
    {"single spinning star", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, false, false, true, true, false, Mode::Paint, 60, {0, 45, 90},
     "325a804d2693de2bf9f84cf9cd7266c26cec8d7762256fa68de93998dba061d4"},
    {"pole-on", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Paint, 0, {0, 45, 90},
     "0f306a587a837b6133c00742211b14f5c0582aaeb41ccf97067a06dcd1aa56bf"},
    {"edge-on eclipse", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Paint, 90, {90, 270, 91},
     "0962cab48d8f895a7a707658bb3cfa9fab147c2a1a934f92bb8db8309d34e665"},
    {"zoomed past the view", W, H, 600, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Paint, 80, {0, 40, 220},
     "bac43a52a19271d0085479230b53ce345c4881318e732d958998a2ec82f6450f"},
    {"zoomed past the view neck", W, H, 450, "0.5", 0.45, 0.33, 5800, 5800, 0.5, 0.5, 10,
     true, true, true, true, true, false, Mode::Grid, 80, {0, 40, 220},
     "42640190f129014d242e4446f284bf44d2a48a9b87ba6706a758f9349c862d03"},
    {"spheres equal cells grid mode", W, H, 124, "0.8", 0.35, 0.3, 6000, 4000, 0.7, 0.3, 7,
     false, true, false, false, true, false, Mode::Grid, 70, {0, 100, 300},
     "1bec985ee9cafdea333903494717825d46e0581eac3c53743c15416f547a5d16"},
    {"single sphere granulated", W, H, 124, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 12,
     false, false, false, true, true, true, Mode::Paint, 60, {0, 45, 90},
     "2a0362bcf3c26a30862403f0e6628cd05bb4d3c1c38b0cb7390e9751e0137bcf"},
    {"spheres zoomed past the view dots", W, H, 600, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     false, true, false, true, true, false, Mode::Dots, 85, {0, 40, 220},
     "db06b30f00ce19f5f20841ebc718ae7957da5cfd4cef1780a960e206e540fa3f"},
    {"small view", 160, 120, 20, "0.47", 0.422, 0.298, 5250, 5250, 0.5, 0.5, 10,
     true, true, false, true, true, false, Mode::Paint, 80, {0, 120, 240},
     "bbf34991ca0218dce8cf015d2b6dff1bcaab5a8ae51c6c89a7eb608b7fce8d24"},
};

// The state as a refresh leaves it for the case, before its first frame.
void prepare(SimState& s, const RenderCase& c) {
    s.StarView.resize(c.width, c.height);
    s.StarView.AutoRedraw = true;
    s.StarView.FillStyle = 0;
    s.StarView.DrawWidth = 1;
    s.StarView.FillColor = Black;
    s.ZoomScale = c.zoomScale;
    s.QratioText = c.qratio;
    s.QCenter = ParsedQratio(s);
    s.Q = s.QCenter;
    s.R1Pole = c.r1, s.R2Pole = c.r2;
    s.Temp1 = c.t1, s.Temp2 = c.t2;
    s.TempMax = c.t1 > c.t2 ? c.t1 : c.t2;
    s.Limb1 = c.limb1, s.Limb2 = c.limb2;
    s.LatLines = s.LatLines2 = c.latLines;
    s.NeckSteps = 4 * c.latLines;
    s.Iota = c.iotaDeg * Deg;
    s.Gamma = 0;
    s.chkSpot1 = false;
    s.chkSpherical = c.tidal;
    s.TwoStarsCheck = c.twoStars;
    s.chkNeck = c.neck;
    s.chkSimAreas = c.similarAreas;
    s.chkStefan = c.stefan;
    s.chkGran = c.granulation;
    s.chkPaint = c.mode == Mode::Paint;
    s.chkGrid = c.mode == Mode::Grid;
    s.chkDots = c.mode == Mode::Dots;
    s.chkPhotometry = false;
    // A fixed granulation pattern, so that the case does not depend on how
    // often the process-wide generator has been drawn from.
    for (int i = 0; i < GranSize; ++i)
        for (int j = 0; j < GranSize; ++j) s.GranTable(i, j) = ((37 * i + 11 * j) % 100) / 100.0;
    RochePot(s);
    EvaluateOmega1(s, s.Q);
    EvaluateOmega2(s, s.Q);
    CreateRadiusCaches(s);
}

void addFrame(QCryptographicHash& hash, const PictureSurface& view) {
    const QImage& image = view.image();
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(image.constScanLine(y), static_cast<qsizetype>(image.width()) * 4));
}

// maxIterBefore: the largest neck iteration count of the run so far, which
// decides only the window caption, never a pixel.
std::string frameHash(const RenderCase& c, double maxIterBefore = 0) {
    SimState s;
    prepare(s, c);
    s.MaxIter = maxIterBefore;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (double phase : c.phasesDeg) {
        s.Eta = phase * Deg;
        DrawStar(s);
        addFrame(hash, s.StarView);
    }
    return hash.result().toHex().toStdString();
}

TEST(ByteIdentity, RenderedFramesKeepTheirPixels) {
    for (const RenderCase& c : Cases) EXPECT_EQ(frameHash(c), c.sha256) << c.name;
}

// A fine neck's first frame is solved ahead on several threads, and its solves
// with more iterations than any before them in the run are walked again for
// the window caption; after the hardest possible solve (50 iterations) none
// of them is.
TEST(ByteIdentity, FineNeckFramesKeepTheirPixelsAfterTheHardestSolveOfTheRun) {
    for (const RenderCase& c : Cases) {
        if (!c.neck || c.latLines < 25) continue;
        EXPECT_EQ(frameHash(c, 50), c.sha256) << c.name;
    }
}

}  // namespace
}  // namespace orv
