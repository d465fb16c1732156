#pragma once
// SimState: the one record of shared state. The main window owns it and keeps
// the control states below in step with its widgets; every procedure reads and
// writes its members directly, and several read what the previous procedure left
// in the working members.
//
// Units, for the whole record: lengths in units of the separation of the two
// star centres (the centres are 1 apart); angles in radians (the panel shows
// degrees); temperatures in kelvin; screen quantities in pixels of the star view.
// Every member is a double unless declared otherwise. Members with a start value
// below hold the value the default system (atlas entry 5 with 10 latitude lines)
// gives them; every refresh re-derives them from the panel. The others start at
// 0 (or empty), which is what a member that nothing has written yet reads as.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/guard.h"
#include "platform/picture_surface.h"
#include "platform/ui_port.h"

namespace orv {

// The read request handed to ReadPixels (a BITMAPINFOHEADER): rows top first
// (negative height), 32 bits per pixel, no compression.
struct BitmapInfoHeader {
    std::int32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::int16_t biPlanes = 1;
    std::int16_t biBitCount = 32;
    std::int32_t biCompression = 0;
    std::int32_t biSizeImage = 0;
};

// Sizes of the fixed stores.
inline constexpr int LightCurveChannels = 5;    // channel 0..4 (4 is never used)
inline constexpr int LightCurveIndexes = 5001;  // phase index 0..5000
inline constexpr int GranSize = 101;            // GranTable 0..100 by 0..100

struct PreciseCache;  // photometry/precise_frame.h

struct SimState {
    SimState();

    // ---- System parameters (written by the refresh from the panel) ----------
    double Iota = 80 * Pi / 180;  // orbital inclination; Pi/2 is edge-on
    double Q = 0.47;              // mass ratio m2/m1 of the Roche solver (>= 0.001)
    double QCenter = 0.47;        // mass ratio as typed, places the stars about the centre of mass
    double R1Pole = 0.422;        // polar radius of star 1
    double R2Pole = 0.298;        // polar radius of star 2
    double Limb1 = 0.5;           // linear limb-darkening coefficients
    double Limb2 = 0.5;
    double LatLines = 10;   // latitude lines from equator to pole of each star mesh
    double LatLines2 = 10;  // latitude lines of star 2 (a copy of LatLines)
    double NeckSteps = 40;  // 4 x LatLines: steps of the contact neck around and along its axis
    double Temp1 = 5250;    // effective temperatures, K
    double Temp2 = 5250;
    double TempMax = 0;        // hottest of Temp1, Temp2 and the active spot
    // The star spot, read from the "Star Spots" group while it is active: a
    // circle of angular radius SpotRadius on star SpotStar, at the cool (or
    // hot) temperature SpotTemp, centred on the surface direction
    // (cos SpotPhi cos SpotTheta, cos SpotPhi sin SpotTheta, sin SpotPhi) of
    // that star's frame (X along the line of centres, away from the companion
    // seen from star 1; Z the orbital pole; Theta = Pi faces the companion on
    // star 1, Theta = 0 on star 2). The panel's latitude b and longitude l give
    //   SpotPhi = -b,  SpotTheta = (Pi on star 1, 0 on star 2) + l,
    // so the longitude is measured from the line of centres (0 faces the
    // companion) in the sense of the orbital motion, counter-clockwise seen
    // from +Z (90 degrees is the hemisphere that trails the star's own orbital
    // motion), and a positive latitude is the hemisphere drawn uppermost
    // edge-on. A point (Phi, Theta) is in the spot when
    //   sqrt((Phi - SpotPhi)^2 + (cos Phi dTheta)^2) < SpotRadius,
    // with dTheta = Theta - SpotTheta reduced to -Pi .. Pi.
    int SpotStar = 1;
    double SpotTemp = 5000;
    double SpotPhi = 0;
    double SpotTheta = 0;
    double SpotRadius = 10 * Pi / 180;
    double Gamma = 0;                   // tilt of the orbital axis on the view
    double Eta = 0;                     // orbital phase angle, 0 .. below 2 Pi
    double SpinPeriod = 0.3 * 24 * 3600;  // rotation period of a single spinning star, s
    double ZoomScale = 0;                 // pixels per half separation

    // ---- Roche results ----------------------------------------------------------
    double XL1 = 0;         // distance of L1 from the centre of star 1, for the current Q
    double Omega = 0;       // potential of the critical surface through L1
    double Omega1 = 0;      // potential of the equipotential through the pole of star 1
    double Omega2 = 0;      // potential (frame of star 1) through the pole of star 2
    double R2Dist = 0;      // distance from the centre of star 1 to the pole of star 2
    double Lambda = 0;      // direction cosine along the line of centres of the point evaluated
    double Nu = 0;          // direction cosine along the rotation axis of the point evaluated
    double SurfRadius = 0;  // radius of the last evaluation; also the radius CT projects
    double R1Back = 0;      // radius of star 1 on the side away from star 2

    // ---- Working members of the solvers (overwritten at every call) -------------
    double CurRadius = 0;  // polar radius of the star being solved or drawn
    double PrevRadius = 0;
    double RelStep = 0;
    double IterCount = 0;
    double MaxIter = 0;  // largest iteration count of any neck solve; never reset
    double QEff = 0;
    double NeckQ = 0;
    double PoleR = 0;
    double PoleR2 = 0;
    double OmegaRest = 0;
    double InvDist = 0;
    double NeckZ2 = 0;
    double ThetaShift = 0;
    double RocheF = 0;
    double RocheDF = 0;

    // ---- Working members of the renderer ----------------------------------------
    double CellI = 0, CellJ = 0;
    double LoopK = 0;  // general loop counter, also used by start-up, the refresh and the atlas
    double StarLat = 0, StarLon = 0;  // latitude and longitude step counts of the star being built
    double CurTemp = 0, CurLimb = 0, CurPhi = 0, CurTheta = 0;
    double ShiftY = 0, ShiftZ = 0;  // pixel offset of the current star centre from the centre of mass
    double NeckRho = 0, NeckZ = 0;
    // +1 or -1: the end the neck was drawn from. Inert in the program (nothing
    // reads it); kept so that the drawing order can be checked.
    std::int16_t NeckSide = 0;
    // Projected cell corners: depth X, horizontal Y, vertical Z.
    double P1X = 0, P1Y = 0, P1Z = 0, P2X = 0, P2Y = 0, P2Z = 0, P3X = 0, P3Y = 0, P3Z = 0;
    double P4X = 0, P4Y = 0, P4Z = 0, P5X = 0, P5Y = 0, P5Z = 0;
    double CenX = 0, CenY = 0, CenZ = 0;
    double RotX = 0, RotY = 0, RotZ = 0, RotU = 0, RotV = 0;
    double Mu = 0, Shade = 0;
    Color CellColor = 0;  // colour of the dot drawn in "Dots" mode
    double CellR = 0, CellG = 0, CellB = 0;
    double SpotDist = 0;
    std::int32_t CellPoints[11][2] = {};  // polygon handed to FillPolygon; first five used
    std::int32_t CellPolyCounts[1] = {5};
    // Inert: never written, so always 0. Neck cells pass it as their star
    // number, which is neither 1 nor 2, so the spot never covers the neck.
    double NeckStarNum = 0;

    // ---- Radius caches (re-created, all 0, by every refresh) ---------------------
    DynamicArray<4> ShapeCache;  // (0..LatLines, 0..12 LatLines, 0..5, 0..2)
    DynamicArray<3> NeckCache;   // (0..4 LatLines, 0..4 LatLines, 0..5)
    // The built surfaces of the precise photometry, like the radius caches
    // kept from frame to frame and rebuilt when the system changes.
    std::shared_ptr<PreciseCache> Precise;

    // Granulation factors, 0..100 by 0..100, uniform in [0, 1); all 0 until the
    // "Granulation" box first changes state.
    FixedArray2<double, GranSize, GranSize> GranTable;

    // ---- Light-curve store ---------------------------------------------------------
    FixedArray2<double, LightCurveChannels, LightCurveIndexes> LightCurve;  // (channel, phase index)
    FixedArray<double, 0, 5000> LCEta;  // phase angle of the frame last stored at each index
    float LCPoints = 0;                 // phase steps per revolution: the plot view's outer width
    double LCIndex = 0;                 // phase index of the frame being measured
    std::int16_t LCChannel = 0;         // 0 luminance, 1 blue, 2 green, 3 red
    int ChanFirst = 0, ChanLast = 0;    // channels of the selected filter
    double LCMax = 0, LCMin = 0;
    double FrameLight = 0;  // light of the last measured frame

    // Photometry buffers. BmpHeader is inert: the read-back request is filled in
    // for every frame, but the surface's ReadPixels needs none (it knows its size).
    BitmapInfoHeader BmpHeader;
    // Blue, green, red, reserved per pixel. Left empty: the photometry sums the
    // star view in place rather than copying it here.
    std::vector<std::uint8_t> PixelBuf;
    std::int16_t RowBytes = 0;

    // Plot state.
    Color PlotColor = 0;
    double PlotY = 0, PrevPlotX = -1, PrevPlotY = -1;
    double ReplotX = 0, ReplotY = 0, ReplotPrevX = -1, ReplotPrevY = -1;

    // Light-curve file state.
    double RowsWritten = 0;
    bool CurveComplete = false;
    MsgAnswer Answer = MsgAnswer::OK;

    // ---- Observed curve (points 1..ObsCount used) --------------------------------
    std::int16_t ObsCount = 0;
    FixedArray<double, 0, 5000> ObsPhase, ObsValue, ObsPlot, ObsModel;
    double ObsMax = 0, ObsMin = 0, ModelMax = 0, ModelMin = 0;
    double CalcNorm = 0, ObsNorm = 0, RelError = 0;

    // ---- Atlas (entries 1..AtlasCount used) --------------------------------------
    FixedArray<std::string, 0, 1000> AtlasName;
    FixedArray<double, 0, 1000> AtlasQ, AtlasIncl, AtlasT1, AtlasT2, AtlasR1, AtlasR2;
    std::int16_t AtlasCount = 0;
    double SlideEntry = 0;
    std::int16_t SlideShowOn = 0;  // -1 true, 0 false

    // Value of each scroll bar after its last handled change, by its number 1..25.
    FixedArray<double, 1, 25> ScrollPrev;

    // ---- Control states kept in step by the window --------------------------------
    bool chkSpherical = false;  // "Tidal Effects": set means tidal (Roche) shapes, clear spheres
    bool TwoStarsCheck = true;  // "Star 2 Active"
    bool chkNeck = false;       // "Contact Neck"
    bool chkAuto = false;       // "Auto"
    bool chkPhotometry = true;  // "Photometry"
    bool chkPrecise = false;    // "Precise Photometry": the light from the model's geometry
    bool chkSimAreas = true;    // "Similar Areas"
    bool chkGran = false;       // "Granulation"
    bool chkStefan = true;      // "Stefan-Boltzmann"
    bool chkPaint = true;       // display mode options: exactly one is set
    bool chkDots = false;
    bool chkGrid = false;
    bool chkSpot1 = false;  // star spot " Active"
    bool chkMag = true;     // "Use Magnitude Scale"
    bool chkSave = false;   // "Save Light Curve"
    bool chkBMP = false;    // "Create Bitmap Animation Frames"
    bool AnimCheck = true;  // "Animate"
    bool chkError = false;  // "Compute Light Curve Relative Error"
    bool chkDC = false;     // grid search " Activate"
    bool chkReflection = true;  // "Reflection" of the precise photometry: each star heated by the other

    // Options of the precise photometry (the extras panel's "Precise
    // Photometry" group), read by every refresh and used only while
    // chkPrecise is set; the pixel photometry never reads them.
    int LimbLaw1 = 0, LimbLaw2 = 0;  // 0 linear, 1 quadratic, 2 square root, 3 power-2
    double LimbB1 = 0, LimbB2 = 0;   // second coefficient of the law (the first is Limb1, Limb2)
    std::optional<double> Beta1, Beta2;      // gravity darkening exponent; none: automatic
    std::optional<double> Albedo1, Albedo2;  // bolometric albedo; none: automatic
    double ThirdLight = 0;         // third light, fraction of the total light in the band
    int PreciseResolution = 2;     // the model's grid resolution, 1..8

    // Texts that widget-free code reads.
    std::string QratioText = "0.47";           // mass ratio box; the shape solvers read it as they solve
    // The leading-number parse of QratioText, kept while the text stays the
    // same: the solvers read the box at every radius they solve (over a million
    // on the first frame at 100 latitude lines), and the text changes only
    // between frames.
    struct LeadingNumberMemo {
        std::string text;
        double value = 0;
        bool valid = false;
    };
    mutable LeadingNumberMemo QratioParse;
    std::string cmbFilterText = "RGB";         // filter choice
    std::string txtFilenameText = "orvande1.csv";  // light-curve file name

    // ---- Picture surfaces ------------------------------------------------------------
    PictureSurface StarView;  // Picture1
    PictureSurface PlotView;  // PicturePlot

    // The window, for message boxes, captions and check boxes set by procedures.
    UiPort* Ui;
};

// The state member that mirrors a check box or option button.
bool& checkMember(SimState& s, CheckBox box);

// Sets a check box from a procedure: when the state changes, the member is
// updated and the window is told, which runs the box's click handler exactly as
// a user's click does.
void setCheck(SimState& s, CheckBox box, bool checked);

// Re-creates both radius caches, all 0, for the current LatLines (bounds rounded
// to whole numbers, halves to even).
void CreateRadiusCaches(SimState& s);

// The leading-number parse of the mass-ratio box, as the shape solvers read it.
double ParsedQratio(const SimState& s);

}  // namespace orv
