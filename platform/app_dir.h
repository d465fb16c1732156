#pragma once
#include <string>

namespace orv {

// The application directory: the folder of the executable, or the per-user data
// folder when that is not writable. Files the program writes (light curves,
// error grids, star files, bitmaps) go below it.
std::string ApplicationDirectory();

// True when ApplicationDirectory() is the per-user data folder rather than the
// executable's folder; messages that show paths say so.
bool UsingUserDataFolder();

// Added to a message that shows a path below the application directory when
// that is the per-user data folder (the program's own folder is not
// writable); empty otherwise.
std::string UserDataFolderNote();

// A sub-folder of the application directory ("LightCurves", "Stars",
// "Animation"), joined with the platform's separator.
std::string AppSubfolder(const std::string& name);
// A file path below a folder, with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

bool FolderExists(const std::string& path);
bool CreateFolder(const std::string& path);

// Points the application directory at another folder (empty: the usual one);
// tests and the command line use a scratch folder.
void OverrideApplicationDirectory(const std::string& path);

}  // namespace orv
