#pragma once
// CFITSIO, loaded the first time a FITS file is read rather than when the
// program starts. The library brings about thirty more with it (its network
// support: curl, TLS, Kerberos, LDAP, ...), and resolving their symbols was
// about 12 ms of every process start (measured: a Qt program linked with it
// starts in ~30 ms of CPU against ~17 ms without), paid by every worker of a
// split grid search that never reads a FITS file.
#include <fitsio.h>

#include <string>

namespace orv {

// The CFITSIO calls the program makes, by their long names' short symbols.
struct FitsCalls {
    decltype(&::ffdkopn) openDiskFile = nullptr;   // fits_open_diskfile
    decltype(&::ffclos) closeFile = nullptr;       // fits_close_file
    decltype(&::ffgerr) getErrStatus = nullptr;    // fits_get_errstatus
    decltype(&::ffmahd) moveAbsHdu = nullptr;      // fits_movabs_hdu
    decltype(&::ffgnrw) getNumRows = nullptr;      // fits_get_num_rows
    decltype(&::ffgcno) getColNum = nullptr;       // fits_get_colnum
    decltype(&::ffgcv) readCol = nullptr;          // fits_read_col
};

// The library's calls, loaded once (thread-safe); null with the reason in
// error when the library or one of its calls cannot be found.
const FitsCalls* LoadFitsLibrary(std::string& error);

}  // namespace orv
