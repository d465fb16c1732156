/*
 * Chooses the folder the program writes below: an override first, then the executable's folder if
 * it can be written, else a folder in the user's data location, which is created on the way. The
 * choice is worked out afresh at each call, so a new override takes effect at the next one.
 */
#include "platform/app_dir.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace orv {
namespace {

std::string overrideDir;

std::string executableFolder() {
    // Qt can tell the folder only once an application object exists; before that the /proc link is
    // read, and the current directory stands in when that fails.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path().string() : exe.parent_path().string();
}

bool writable(const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; }

}  // namespace

std::string ApplicationDirectory() {
    if (!overrideDir.empty()) return overrideDir;
    std::string exe = executableFolder();
    if (writable(exe)) return exe;
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    std::string user = QDir(data).filePath("Orvande Pro").toStdString();
    std::error_code ec;
    std::filesystem::create_directories(user, ec);
    return user;
}

bool UsingUserDataFolder() {
    if (!overrideDir.empty()) return false;
    return !writable(executableFolder());
}

std::string UserDataFolderNote() {
    if (!UsingUserDataFolder()) return {};
    return "\nThis is the per-user data folder, because the program's own folder cannot be written.";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

std::string AppSubfolder(const std::string& name) { return JoinPath(ApplicationDirectory(), name); }

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Judged by the outcome rather than by ec, so a folder that was already there counts as
    // success.
    return FolderExists(path);
}

void OverrideApplicationDirectory(const std::string& path) { overrideDir = path; }

}  // namespace orv
