#pragma once
// The one blank-trim of the program: leading and trailing blanks (spaces; a
// tab is kept) removed. The mass-ratio text goes so into the star file and the
// error grid's parameter line, and the atlas generator reads its notes so.
#include <string_view>

namespace orv {

inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace orv
