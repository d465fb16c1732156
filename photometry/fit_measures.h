#pragma once
// Measures of how well a model light curve fits an observed one, in
// magnitudes, with the zero point free.
//
// Observed magnitudes m_i (errors sigma_i when known), model linear fluxes F_i
// in any units. The model magnitudes M_i = -2.5 log10 F_i plus a zero point z,
// residuals r_i = m_i - M_i - z, and z chosen to minimise each measure:
//   RMS       = sqrt( sum r_i^2 / n ),          z = mean(m_i - M_i)
//   chi^2     = sum (r_i / sigma_i)^2,          z = the 1/sigma^2-weighted mean
//   reduced   = chi^2 / (n - p),                p = free parameters + the zero point
// Neither depends on any display scale: fluxes are linear light, observations
// magnitudes. The relative error (both curves scaled 0..1 by their extremes)
// is the other measure the program offers, kept in observed_curve.h.
//
// A free phase offset dphi: the model is evaluated at phi_i + dphi, the offset
// chosen to minimise the measure, searched on a model curve tabulated on a
// uniform phase grid and interpolated linearly (periodic in phase).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

enum class FitMeasure { RelativeError, Rms, ChiSquared };

// "relative-error", "rms", "chi2"; the same names are read back.
const char* FitMeasureName(FitMeasure m);
std::optional<FitMeasure> FitMeasureFromName(const std::string& name);
// The legend line of an error-grid file written with this measure.
std::string FitMeasureLegend(FitMeasure m);

struct MeasureResult {
    double rms = 0;           // magnitudes
    double chiSquared = 0;    // with the errors; the sum of squares when there are none
    double reducedChiSquared = 0;
    double zeroPoint = 0;     // magnitudes added to the model
    double phaseOffset = 0;   // cycles (0 unless searched)
    std::vector<double> residuals;  // observed minus model, magnitudes
    bool valid = false;       // false: a model flux not positive, or no points
};

// The residuals and measures of the observations against model fluxes at the
// same phases. errors may be empty (chi-squared then weights every point by 1);
// freeParameters counts the model's own free parameters for the reduced
// chi-squared. The zero point minimises chi-squared when weighted (with
// errors) and the RMS otherwise.
MeasureResult MeasureFit(std::span<const double> observedMagnitudes, std::span<const double> errors,
                         std::span<const double> modelFlux, int freeParameters = 0);

// The value of a measure as one number: rms, chiSquared, or (for the relative
// error) not available here (NaN): that one needs the panel's comparison.
double MeasureValue(const MeasureResult& r, FitMeasure m);

// The measure with the phase offset free within +-maxOffset cycles: the model
// flux is tabulated at `tableSize` phases k / tableSize by modelAt (phases in
// cycles), the offset scanned in steps of 1/tableSize and refined by golden
// section on the measure chosen (Rms or ChiSquared).
MeasureResult MeasureFitWithPhaseOffset(std::span<const double> phases, std::span<const double> observedMagnitudes,
                                        std::span<const double> errors,
                                        const std::function<std::vector<double>(std::span<const double>)>& modelAt,
                                        FitMeasure measure, double maxOffset = 0.05, int tableSize = 1000,
                                        int freeParameters = 0);

// The point-to-point scatter of a folded curve sorted by phase: the RMS of
// neighbouring differences divided by sqrt 2, the noise a perfect model leaves.
double PointToPointScatter(std::span<const double> valuesByPhase);

}  // namespace orv
