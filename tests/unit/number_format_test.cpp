/*
 * Checks the conversions between numbers and text: two ways to read a double, two ways to write
 * one, and the writing of a date and time. Most tests walk a table of inputs with the exact text
 * or value expected, and print the failing case. The general form is also compared with the C
 * library over many random doubles. The tests share no state, so they can run in any order.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace orv {
namespace {

// Leading blanks are skipped and reading ends where the number can no longer continue: "2e" gives
// 2 because no exponent digits follow. Text without a number gives 0, so a caller cannot tell
// "abc" from "0".
TEST(LeadingNumberParse, TakesTheLongestLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"5abc", 5},   {"abc", 0},     {" 45°", 45},  {"-0.05", -0.05}, {"", 0},
        {"0.306", 0.306}, {"  -3", -3}, {"1.5e2x", 150}, {"2e", 2},      {".5", 0.5},
        {"-", 0},      {"12.5.7", 12.5}, {"+7", 7},     {"90°", 90},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseLeading(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumberParse, StrictParseAcceptsOnlyAWholeNumber) {
    double v = -1;
    EXPECT_TRUE(parseStrict(" 10 ", v));
    EXPECT_EQ(v, 10);
    for (const char* bad : {"", "10x", "x", "1 0", ".", "1e999"}) {
        // Reset before each call, so the check after it shows that a refused text leaves the
        // output untouched. "1e999" is refused because it overflows a double.
        v = -1;
        EXPECT_FALSE(parseStrict(bad, v)) << bad;
        EXPECT_EQ(v, -1);
    }
}

// Fifteen digits hide binary residue: 0.1 + 0.2 is stored as 0.30000000000000004 and prints 0.3.
// The exponent form starts at 1E+15 and below 0.0001, with a sign and at least two exponent
// digits.
TEST(GeneralNumberForm, ShortestDecimalWithFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.305 + 0.001, "0.306"},
        {0.3 - 0.01, "0.29"},
        {5800, "5800"},
        {-1.5e-7, "-1.5E-07"},
        {1e20, "1E+20"},
        {0, "0"},
        {0.0005, "0.0005"},
        {1.997, "1.997"},
        {-0.05, "-0.05"},
        {12.34, "12.34"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {45000, "45000"},
        {0.00001, "1E-05"},
        {0.0001, "0.0001"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.text) << c.value;
}

// The 15 digits are the exact binary value rounded to nearest, ties to even.
// Exact ties: x.5 integers of 16 digits (exactly representable below 2^53),
// one rounding up through every digit into the next power of ten; and the
// ends of the double range.
TEST(GeneralNumberForm, RoundsTheExactValueTiesToEven) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {100000000000000.5, "100000000000000"},
        {100000000000001.5, "100000000000002"},
        {-100000000000002.5, "-100000000000002"},
        {999999999999999.5, "1E+15"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},  // the least subnormal
        {1.7976931348623157e308, "1.79769313486232E+308"},   // the largest double
        {0.125, "0.125"},
        {-0.000030517578125, "-3.0517578125E-05"},  // 2^-15
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.text) << c.value;
}

// Against the C library's own correctly rounded "%.15g" over doubles of every
// exponent: two different 15-digit decimals are further apart than two
// neighbouring normal doubles, so they read back equal only when the digits are.
TEST(GeneralNumberForm, SameFifteenDigitsAsTheCLibrary) {
    std::mt19937_64 bits(6048106);
    int mismatches = 0;
    // Stops after five mismatches, so a broken formatter does not flood the log.
    for (int k = 0; k < 200000 && mismatches < 5; ++k) {
        const double x = std::bit_cast<double>(bits());
        // Random bits also give NaN, which equals nothing, and subnormals, too coarsely spaced for
        // the read-back argument above.
        if (!std::isnormal(x)) continue;
        char reference[40];
        std::snprintf(reference, sizeof reference, "%.15g", x);
        const std::string text = formatGeneral(x);
        // Values are compared, not texts, because the exponent letter differs: E here, e from
        // "%.15g".
        if (std::strtod(text.c_str(), nullptr) != std::strtod(reference, nullptr)) {
            ++mismatches;
            ADD_FAILURE() << text << " against " << reference;
        }
    }
    // The phases and normalised values of a light curve: short decimals.
    for (int k = 0; k <= 2000; ++k) {
        const double x = k / 2000.0 - 0.25;
        char reference[40];
        std::snprintf(reference, sizeof reference, "%.15g", x);
        EXPECT_EQ(std::strtod(formatGeneral(x).c_str(), nullptr), std::strtod(reference, nullptr)) << reference;
    }
}

// A 0 forces a digit, a # shows one only when needed, and the point stays even with nothing after
// it. Ties go away from zero (45.25 gives 45.3), unlike the general form. 2.675 is stored slightly
// below itself yet must give 2.68, so rounding the exact binary value would fail.
TEST(PicturePatterns, DigitsPointAndRounding) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {1, "0.####", "1."},
        {0.5, "##.###", ".5"},
        {0, "0.######", "0."},
        {12.34567, "0.####", "12.3457"},
        {5, "000", "005"},
        {355, "000", "355"},
        {89.99999, "000", "090"},
        {0.42199999, "0.####", "0.422"},
        {3.75, "##.###", "3.75"},
        {12.3456, "##.###", "12.346"},
        {-12.5, "#0.#", "-12.5"},
        {0, "#0.#", "0."},
        {0, "##0.0", "0.0"},
        {100, "##0.0", "100.0"},
        {45.25, "##0.0", "45.3"},
        {2.675, "0.##", "2.68"},
        {0.0000001, "0.####", "0."},
        {0.0123456789, "0.######", "0.012346"},
        {9.99996, "0.####", "10."},
        {1234.5, "0.0", "1234.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPattern(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;
}

// Case matters: MM is the month, mm the minutes. A single letter drops the leading zero, and h
// runs on the 24-hour clock, so 23 stays 23.
TEST(DateTimePatterns, FileNameStampAndTimes) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;  // January
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(formatDateTime(t, "yyyyMMddhhmmss"), "20260105090703");
    EXPECT_EQ(formatDateTime(t, "M/d/yyyy h:mm:ss"), "1/5/2026 9:07:03");
    EXPECT_EQ(formatDateTime(t, "h:mm:ss"), "9:07:03");
    t.tm_hour = 23;
    t.tm_mon = 11;
    t.tm_mday = 22;
    EXPECT_EQ(formatDateTime(t, "yyyyMMddhhmmss"), "20261222230703");
    EXPECT_EQ(formatDateTime(t, "M/d/yyyy h:mm:ss"), "12/22/2026 23:07:03");
}

}  // namespace
}  // namespace orv
