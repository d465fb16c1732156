#include "core/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <string>

namespace orv {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest decimal number at the start of s (no blanks skipped).
std::size_t leadingNumberLength(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1, frac = 0;
        while (j < s.size() && isDigit(s[j])) ++j, ++frac;
        if (digits + frac > 0) i = j, digits += frac;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) ++j, ++expDigits;
        if (expDigits > 0) i = j;
    }
    return i;
}

std::string_view skipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

double toDouble(std::string_view number) {
    std::string copy(number);
    double v = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Decimal digits of |x| rounded to 15 significant digits: digits holds exactly
// 15 characters, x = 0.d1d2...d15 x 10^(exp10 + 1), i.e. d1 is the digit of
// 10^exp10.
struct Decimal15 {
    char digits[16];
    int exp10;
};

// std::to_chars with a precision rounds the exact binary value to nearest,
// ties to even, as printf's "%.14e" does in the default rounding mode, and
// writes the same d.dddddddddddddde[+-]xx form, at a fraction of printf's cost
// (no locale, no stream, no arbitrary-precision division for ordinary values).
Decimal15 toDecimal15(double ax) {
    Decimal15 d{};
    char buf[40];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    int n = 0;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (isDigit(*p)) d.digits[n++] = *p;
    d.digits[15] = '\0';
    const char* e = std::strchr(buf, 'e');
    d.exp10 = e ? std::atoi(e + 1) : 0;
    return d;
}

}  // namespace

double parseLeading(std::string_view text) {
    std::string_view s = skipBlanks(text);
    std::size_t n = leadingNumberLength(s);
    return n == 0 ? 0.0 : toDouble(s.substr(0, n));
}

bool parseStrict(std::string_view text, double& value) {
    std::string_view s = skipBlanks(text);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    std::size_t n = leadingNumberLength(s);
    if (n == 0 || n != s.size()) return false;
    std::string copy(s);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v)) return false;  // beyond the range of a double
    value = v;
    return true;
}

std::string formatGeneral(double x) {
    if (!std::isfinite(x)) return std::string();
    if (x == 0) return "0";
    Decimal15 d = toDecimal15(std::fabs(x));
    int last = 14;
    while (last > 0 && d.digits[last] == '0') --last;
    std::string mant(d.digits, static_cast<std::size_t>(last + 1));  // significant digits
    std::string out = x < 0 ? "-" : "";
    if (d.exp10 < -4 || d.exp10 >= 15) {
        out += mant[0];
        if (mant.size() > 1) {
            out += '.';
            out.append(mant, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", d.exp10 < 0 ? '-' : '+', std::abs(d.exp10));
        return out + e;
    }
    if (d.exp10 < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exp10 - 1), '0');
        out += mant;
    } else if (static_cast<int>(mant.size()) <= d.exp10 + 1) {
        out += mant + std::string(static_cast<std::size_t>(d.exp10 + 1) - mant.size(), '0');
    } else {
        const std::size_t whole = static_cast<std::size_t>(d.exp10 + 1);
        out.append(mant, 0, whole);
        out += '.';
        out.append(mant, whole);
    }
    return out;
}

std::string formatPattern(double x, std::string_view pattern) {
    if (!std::isfinite(x)) return std::string();
    std::size_t point = pattern.find('.');
    std::string_view intPat = pattern.substr(0, point);
    std::string_view fracPat =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    int minInt = 0;
    for (char c : intPat) minInt += c == '0';
    int maxFrac = static_cast<int>(fracPat.size());
    int minFrac = 0;
    for (int i = 0; i < maxFrac && fracPat[static_cast<std::size_t>(i)] == '0'; ++i) minFrac = i + 1;

    // Round half away from zero on the 15-digit decimal form, so that values such
    // as 2.675 (stored a little below) round as their decimal text suggests.
    std::string intDigits, fracDigits;  // of the rounded |x|
    if (x != 0) {
        Decimal15 d = toDecimal15(std::fabs(x));
        // Place the 15 digits on a decimal string with enough room on both sides.
        // Position p of digits[k] is exponent exp10 - k.
        int keepTo = -maxFrac;  // smallest exponent kept
        std::string all;        // digits from exponent hi down to keepTo
        int hi = std::max(d.exp10, 0) + 1;  // one spare digit for a carry
        for (int e = hi; e >= keepTo; --e) {
            int k = d.exp10 - e;
            all += (k >= 0 && k < 15) ? d.digits[k] : '0';
        }
        int nextK = d.exp10 - (keepTo - 1);
        bool roundUp = nextK >= 0 && nextK < 15 && d.digits[nextK] >= '5';
        if (roundUp) {
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') all[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) ++all[static_cast<std::size_t>(i)];
        }
        std::size_t intCount = static_cast<std::size_t>(hi + 1);  // exponents hi..0
        intDigits = all.substr(0, intCount);
        fracDigits = all.substr(intCount);
        std::size_t nz = intDigits.find_first_not_of('0');
        intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
    }
    while (static_cast<int>(fracDigits.size()) > minFrac && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    while (static_cast<int>(fracDigits.size()) < minFrac) fracDigits += '0';
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');

    bool zero = intDigits.find_first_not_of('0') == std::string::npos &&
                fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out = (x < 0 && !zero) ? "-" : "";
    out += intDigits;
    if (point != std::string_view::npos) {
        out += '.';
        out += fracDigits;
    }
    return out;
}

std::string formatDateTime(const std::tm& t, std::string_view pattern) {
    std::string out;
    auto two = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d", v);
        return std::string(b);
    };
    bool afterHour = false;  // "mm" after an hour field means minutes
    for (std::size_t i = 0; i < pattern.size();) {
        auto run = [&](char c) {
            std::size_t n = 0;
            while (i + n < pattern.size() && pattern[i + n] == c) ++n;
            return n;
        };
        char c = pattern[i];
        std::size_t n = run(c);
        if (c == 'y') {
            char b[16];
            std::snprintf(b, sizeof b, "%04d", t.tm_year + 1900);
            out += b;
        } else if (c == 'M') {
            out += n >= 2 ? two(t.tm_mon + 1) : std::to_string(t.tm_mon + 1);
        } else if (c == 'd') {
            out += n >= 2 ? two(t.tm_mday) : std::to_string(t.tm_mday);
        } else if (c == 'h') {
            out += n >= 2 ? two(t.tm_hour) : std::to_string(t.tm_hour);
            afterHour = true;
        } else if (c == 'm') {
            int v = afterHour ? t.tm_min : t.tm_mon + 1;
            out += n >= 2 ? two(v) : std::to_string(v);
        } else if (c == 's') {
            out += n >= 2 ? two(t.tm_sec) : std::to_string(t.tm_sec);
        } else {
            out.append(n, c);
        }
        i += n;
    }
    return out;
}

}  // namespace orv
