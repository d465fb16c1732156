#pragma once
// What the tests read lies beside their own executable in the build folder:
// the program, the catalogue generator, the catalogue (atlas.csv) and the
// sample light curves (samples/). Nothing depends on where the source tree is.
#include <filesystem>
#include <string>
#include <system_error>

namespace orv {

inline std::string besideTestProgram(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::current_path() : self.parent_path()) / name).string();
}

}  // namespace orv
