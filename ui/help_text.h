#pragma once
// The fixed texts of the help panel and of the error notice.
#include <array>
#include <string>

namespace orv {

inline constexpr int HelpLineCount = 15;

// The help lines in the order AddHelp adds them; the 3rd, 8th and 15th are
// empty and separate the groups.
const std::array<std::string, HelpLineCount>& HelpLines();

// The notice of a failed operation:
//   eDesc + " (Error " + eNumber + ") occured in procedure " + LastOP + ". " + CR LF CR LF
// with the number in decimal, no blanks of its own.
std::string ShowErrorText(long eNumber, const std::string& eDesc, const std::string& LastOP);

// The address behind the "More Details" link: the configured one when the build
// sets it, otherwise the user guide shipped beside the program,
// programFolder/docs/user-guide.html, as a file:// URL.
std::string HelpLinkAddress(const std::string& configured, const std::string& programFolder);

}  // namespace orv
