// The help lines, the error notice's text and the address of the help link.
#include "ui/help_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(HelpText, FifteenLinesWithTheThreeSeparatorsEmpty) {
    const auto& lines = HelpLines();
    ASSERT_EQ(lines.size(), 15u);
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(lines[k - 1].empty(), k == 3 || k == 8 || k == 15) << "line " << k;
    EXPECT_EQ(
        lines[0],
        "Inclinations are between 90\u00B0 for edge-on orbits and 0\u00B0 for face-on orbits.");
    EXPECT_EQ(lines[5],
              "Limb darkening coefficients range from 0 to 1. ");  // with its trailing blank
    EXPECT_EQ(lines[8], "Orbit animation steps should be between 0\u00B0 and 20\u00B0.");
    EXPECT_EQ(lines[13], "and can be read with a spread sheet application or text viewer.");
}

TEST(HelpText, ErrorNoticeText) {
    struct Case {
        long number;
        const char* description;
        const char* text;
    };
    const Case cases[] = {
        {53, "File not found", "File not found (Error 53) occured in procedure FileSave. \r\n\r\n"},
        {75, "Path/File access error",
         "Path/File access error (Error 75) occured in procedure FileSave. \r\n\r\n"},
        {-1, "", " (Error -1) occured in procedure FileSave. \r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowErrorText(c.number, c.description, "FileSave"), c.text);
}

TEST(HelpText, LinkAddressIsTheSettingOrTheShippedGuide) {
    EXPECT_EQ(HelpLinkAddress("https://example.org/orvande", "/opt/orvande"),
              "https://example.org/orvande");
    EXPECT_EQ(HelpLinkAddress("", "/opt/orvande"), "file:///opt/orvande/docs/user-guide.html");
    // A folder name with a blank is percent-encoded, so the address stays one word.
    EXPECT_EQ(HelpLinkAddress("", "/home/a b/orvande"),
              "file:///home/a%20b/orvande/docs/user-guide.html");
}

}  // namespace
}  // namespace orv
