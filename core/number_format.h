#pragma once
// Reading and writing numbers as the parameter panel, the reports and the files
// show them.
#include <ctime>
#include <string>
#include <string_view>

namespace orv {

// The leading-number parse used for every numeric box: leading blanks are
// skipped, then the longest leading decimal number is taken (sign, digits, point,
// optional exponent); trailing letters or a degree sign are ignored. A text that
// does not begin with a number gives 0. "5abc" -> 5, " 45°" -> 45, "abc" -> 0.
double parseLeading(std::string_view text);

// Strict parse: the whole text (blanks around it allowed) must be one decimal
// number. Returns false otherwise and leaves value unchanged.
bool parseStrict(std::string_view text, double& value);

// The general number form: the shortest decimal with at most 15 significant
// digits, a point as decimal separator, no thousands separators, and the
// exponent form (1E+20, -1.5E-07, 1E-05) only below 1E-04 or from 1E+15 on in
// magnitude. 0.305 + 0.001 -> "0.306", 5800 -> "5800". A non-finite value has
// no text: callers never pass one (see guard.h).
std::string formatGeneral(double x);

// Picture patterns such as "0.####", "##.###", "#0.#", "##0.0", "0.0",
// "0.######" and "000": '0' is a digit always shown, '#' a digit shown only when
// significant, '.' the decimal point, printed whenever the pattern has one.
// The value is rounded half away from zero to the number of decimal places the
// pattern allows. 1 with "0.####" -> "1.", 0.5 with "##.###" -> ".5".
std::string formatPattern(double x, std::string_view pattern);

// Date and time patterns: "yyyyMMddhhmmss", "M/d/yyyy h:mm:ss", "h:mm:ss".
// yyyy year, MM/M month with/without leading zero, dd/d day, hh/h hour 0..23,
// mm minutes, ss seconds.
std::string formatDateTime(const std::tm& t, std::string_view pattern);

}  // namespace orv
