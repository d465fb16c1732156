/*
 * Builds the FITS fixture in one inline function: it creates the file, declares the columns of a
 * binary table, writes each column whole and closes the file, with one status variable passed
 * through the calls and asserted at the end.
 */
#pragma once
// A Kepler-style light-curve FITS table, written with CFITSIO itself: five
// rows of TIME, SAP_FLUX, PDCSAP_FLUX (row 3 missing), PDCSAP_FLUX_ERR and
// QUALITY (row 4 flagged).
#include <fitsio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orv {

inline void writeLightCurveFits(const std::string& path) {
    fitsfile* f = nullptr;
    int status = 0;
    // CFITSIO's creating and writing calls do nothing once status is above 0, so the first failure
    // survives to the assertion at the end. A file that already exists at path is such a failure,
    // since creation does not overwrite.
    fits_create_diskfile(&f, path.c_str(), &status);
    char* names[] = {const_cast<char*>("TIME"), const_cast<char*>("SAP_FLUX"), const_cast<char*>("PDCSAP_FLUX"),
                     const_cast<char*>("PDCSAP_FLUX_ERR"), const_cast<char*>("QUALITY")};
    char* forms[] = {const_cast<char*>("D"), const_cast<char*>("E"), const_cast<char*>("E"), const_cast<char*>("E"),
                     const_cast<char*>("J")};
    fits_create_tbl(f, BINARY_TBL, 0, 5, names, forms, nullptr, "LIGHTCURVE", &status);
    double time[] = {1000.0, 1000.02, 1000.04, 1000.06, 1000.08};
    float sap[] = {500, 510, 520, 530, 540};
    float pdc[] = {1000, 1010, std::nanf(""), 1030, 1040};
    float err[] = {1, 2, 3, 4, 5};
    int quality[] = {0, 0, 0, 128, 0};
    fits_write_col(f, TDOUBLE, 1, 1, 1, 5, time, &status);
    fits_write_col(f, TFLOAT, 2, 1, 1, 5, sap, &status);
    fits_write_col(f, TFLOAT, 3, 1, 1, 5, pdc, &status);
    fits_write_col(f, TFLOAT, 4, 1, 1, 5, err, &status);
    fits_write_col(f, TINT, 5, 1, 1, 5, quality, &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

}  // namespace orv
