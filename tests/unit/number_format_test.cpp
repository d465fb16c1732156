#include "core/number_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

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
        v = -1;
        EXPECT_FALSE(parseStrict(bad, v)) << bad;
        EXPECT_EQ(v, -1);
    }
}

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
