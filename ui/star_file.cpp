#include "ui/star_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/blanks.h"
#include "platform/safe_file.h"

namespace orv {
namespace {

constexpr const char* Crlf = "\r\n";

bool isBlank(int c) {
    return c == ' ' || c == '\t';
}
bool endsField(int c) {
    return c == EOF || c == ',' || c == '\r' || c == '\n';
}

// Quotes keep a comma, a line end or leading blanks inside the field; a text
// holding a double quote cannot be enclosed and is written as it stands.
std::string fieldText(const std::string& text) {
    const bool needsQuotes = text.find_first_of(",\r\n") != std::string::npos ||
                             (!text.empty() && isBlank(text.front()));
    if (!needsQuotes || text.find('"') != std::string::npos) return text;
    return '"' + text + '"';
}

// The next field of the comma-separated rules; false at the end of the file.
// A field ends at a comma or a line end (CR, LF or CR LF); blanks before it are
// skipped; a quoted field runs to the closing quote, and anything between that
// quote and the delimiter is dropped.
bool readField(std::istream& in, std::string& field) {
    field.clear();
    int c = in.get();
    while (isBlank(c)) c = in.get();
    if (c == EOF) return false;
    if (c == '"') {
        for (c = in.get(); c != EOF && c != '"'; c = in.get())
            field.push_back(static_cast<char>(c));
        while (!endsField(c)) c = in.get();
    } else {
        for (; !endsField(c); c = in.get()) field.push_back(static_cast<char>(c));
    }
    if (c == '\r' && in.peek() == '\n') in.get();
    return true;
}

}  // namespace

FileError FileOpenError(const std::string& path, bool forWriting) {
    namespace fs = std::filesystem;
    if (path.empty()) return {ErrBadFileName, "Bad file name or number"};
    std::error_code ec;
    if (forWriting) {
        const fs::path folder = fs::path(path).parent_path();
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
    const std::string full = std::strerror(ENOSPC);
    if (reason.size() >= full.size() && reason.compare(reason.size() - full.size(), full.size(), full) == 0)
        error = {ErrDiskFull, "Disk full"};
    else
        error = FileOpenError(path, true);
    return false;
}

bool ReadStarFile(const std::string& path, StarFileFields& boxes, int& read, FileError& error) {
    read = 0;
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, ec)) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        error = FileOpenError(path, false);
        return false;
    }
    // The legend's eight fields, then the eight boxes.
    std::string field;
    for (int k = 0; k < 2 * StarFileBoxes; ++k) {
        if (!readField(file, field)) {
            error = {ErrPastEnd, "Input past end of file"};
            return false;
        }
        if (k >= StarFileBoxes) boxes[read++] = field;
    }
    return true;
}

}  // namespace orv
