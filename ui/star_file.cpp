/*
 * Saves and loads the eight star-parameter texts as a legend line and a line of comma-separated
 * fields. Saving builds the whole text in memory, quoting fields that the reader would otherwise
 * split or strip, and hands it to the safe writer. Loading checks the file size and line lengths
 * first, then takes fields in file order, passing over the legend by count and not by content.
 * When opening or writing fails, the error is worked out afterwards from the writer's reason or
 * from what is on disk.
 */
#include "ui/star_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/blanks.h"
#include "core/csv_fields.h"
#include "platform/safe_file.h"

namespace orv {
namespace {

constexpr const char* Crlf = "\r\n";

bool isBlank(int c) {
    return c == ' ' || c == '\t';
}

// Quotes keep a comma, a line end or leading blanks inside the field; a text
// holding a double quote cannot be enclosed and is written as it stands.
std::string fieldText(const std::string& text) {
    // So 1,5 goes out as "1,5" in quotes, while an empty text stays empty. Only the front is
    // tested for blanks.
    const bool needsQuotes = text.find_first_of(",\r\n") != std::string::npos ||
                             (!text.empty() && isBlank(text.front()));
    if (!needsQuotes || text.find('"') != std::string::npos) return text;
    return '"' + text + '"';
}

}  // namespace

FileError FileOpenError(const std::string& path, bool forWriting) {
    namespace fs = std::filesystem;
    if (path.empty()) return {ErrBadFileName, "Bad file name or number"};
    std::error_code ec;
    if (forWriting) {
        const fs::path folder = fs::path(path).parent_path();
        // A bare name such as Star1.txt has an empty parent, meaning the current folder, and must
        // not be reported as a missing path.
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return {ErrPathNotFound, "Path not found"};
    } else if (!fs::exists(path, ec)) {
        return {ErrFileNotFound, "File not found"};
    }
    return {ErrAccess, "Path/File access error"};
}

std::string StarFileText(const StarFileFields& boxes) {
    std::string text = std::string(StarFileLegend) + Crlf;
    for (int k = 0; k < StarFileBoxes; ++k) {
        if (k > 0) text += ',';
        text += fieldText(k == 0 ? std::string(trimBlanks(boxes[0])) : boxes[k]);
    }
    return text + Crlf;
}

bool WriteStarFile(const std::string& path, const StarFileFields& boxes, FileError& error) {
    if (path.empty()) {
        error = FileOpenError(path, true);
        return false;
    }
    // Written through a temporary file: a failed write leaves the old file.
    std::string reason;
    if (writeFileSafely(path, StarFileText(boxes), reason)) return true;
    error = FileWriteError(path, reason);
    return false;
}

FileError FileWriteError(const std::string& path, const std::string& reason) {
    const std::string full = std::strerror(ENOSPC);
    // The size test comes first: for a reason shorter than the system's text the subtraction would
    // wrap and compare would throw.
    if (reason.size() >= full.size() && reason.compare(reason.size() - full.size(), full.size(), full) == 0)
        return {ErrDiskFull, "Disk full"};
    return FileOpenError(path, true);
}

bool ReadStarFile(const std::string& path, StarFileFields& boxes, int& read, FileError& error) {
    read = 0;
    if (path.empty()) {
        error = FileOpenError(path, false);
        return false;
    }
    BoundedFile file;
    switch (readFileBounded(path, MaxStarFileBytes, file)) {
        case BoundedRead::Done: break;
        case BoundedRead::TooLarge:
            error = {ErrAccess, "Path/File access error: the file holds " + std::to_string(file.size) +
                                    " bytes; a star-parameter file is at most " +
                                    std::to_string(MaxStarFileBytes) + " bytes"};
            return false;
        default:
            error = FileOpenError(path, false);
            return false;
    }
    if (const int longLine = FirstLineLongerThan(file.text, MaxStarFileLineBytes)) {
        error = {ErrAccess, "Path/File access error: line " + std::to_string(longLine) + " is longer than " +
                                std::to_string(MaxStarFileLineBytes) + " characters"};
        return false;
    }
    // The legend's eight fields, then the eight boxes.
    CsvFieldReader reader(file.text);
    CsvField field;
    for (int k = 0; k < 2 * StarFileBoxes; ++k) {
        if (!reader.next(field)) {
            error = {ErrPastEnd, "Input past end of file"};
            return false;
        }
        // Fields 0 to 7 are the legend; field 8 fills boxes[0] and field 15 boxes[7]. A file that
        // ends after eleven fields leaves read at 3.
        if (k >= StarFileBoxes) boxes[read++] = field.text;
    }
    return true;
}

}  // namespace orv
