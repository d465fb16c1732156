#pragma once
// The star-parameter file: two text lines ending in CR LF,
//   q, i, r1, r2, T1, T2, w1, w2
//   <Qratio>,<txtIota>,<txtRadius1>,<txtRadius2>,<txtTemp1>,<txtTemp2>,<txtLimb1>,<txtLimb2>
// the eight box texts as the user typed them (the mass ratio without the blanks
// around it), in the panel's units: degrees, fractions of the separation,
// kelvin. Reading follows the comma-separated field rules of the shared reader
// (core/csv_fields.h): fields end at a comma or a line end (LF, CR LF or CR),
// leading blanks are skipped, and a field may be enclosed in double quotes;
// the eight legend fields are skipped and the next eight are the boxes in the
// order above. A file larger than MaxStarFileBytes, or with a line longer than
// MaxStarFileLineBytes, is refused before its fields are read.
//
// Failures carry the error number and description that the file panel shows
// through ShowError.
#include <array>
#include <cstddef>
#include <string>

namespace orv {

inline constexpr int StarFileBoxes = 8;
inline constexpr std::size_t MaxStarFileBytes = 64 * 1024;
inline constexpr std::size_t MaxStarFileLineBytes = 4096;
inline constexpr const char* StarFileLegend = "q, i, r1, r2, T1, T2, w1, w2";

using StarFileFields = std::array<std::string, StarFileBoxes>;

struct FileError {
    long number = 0;
    std::string description;
};

// Error numbers of the file panel.
inline constexpr long ErrBadFileName = 52;   // "Bad file name or number": an empty name
inline constexpr long ErrFileNotFound = 53;  // "File not found": a file to read that is missing
inline constexpr long ErrDiskFull = 61;      // "Disk full": the file did not fit (the old one is kept)
inline constexpr long ErrPastEnd = 62;       // "Input past end of file": fewer than sixteen fields
inline constexpr long ErrAccess = 75;        // "Path/File access error": exists but cannot be used
inline constexpr long ErrPathNotFound = 76;  // "Path not found": the folder of a file to write

// The error to report when the file at path cannot be opened (or written) for
// reading or for writing, from what is found on disk.
FileError FileOpenError(const std::string& path, bool forWriting);

// The whole file for the eight box texts in the order of the second line. A
// text that the field rules would not give back as it stands (one holding a
// comma or a line end, or beginning with a blank) is written in double quotes.
std::string StarFileText(const StarFileFields& boxes);

// The error to report for a file that could not be written, from the safe
// writer's reason: 61 "Disk full" when the disk filled (the old file is kept),
// otherwise as FileOpenError finds the place.
FileError FileWriteError(const std::string& path, const std::string& reason);

// Creates (replaces) the file at path with StarFileText(boxes), through a
// temporary file, so that a failed write leaves an older file as it was.
// False with the error filled in when it cannot be created or written.
bool WriteStarFile(const std::string& path, const StarFileFields& boxes, FileError& error);

// Reads the eight box texts. boxes[0 .. read-1] receive the fields that were
// read, also when the file ends early: then the result is false with error 62,
// and read tells how many boxes were filled. A file that cannot be opened gives
// false with read = 0.
bool ReadStarFile(const std::string& path, StarFileFields& boxes, int& read, FileError& error);

}  // namespace orv
