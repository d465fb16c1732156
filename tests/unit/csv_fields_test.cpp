// The one comma-separated field reader of the loaders and the atlas generator.
#include "core/csv_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

// The fields of a text as records, each field as "text" or "<text>" when quoted.
std::vector<std::vector<std::string>> records(std::string_view text, bool skipBlanks = true) {
    std::vector<std::vector<std::string>> out(1);
    CsvFieldReader reader(text, skipBlanks);
    CsvField f;
    while (reader.next(f)) {
        out.back().push_back(f.quoted ? "<" + f.text + ">" : f.text);
        if (f.endsRecord) out.emplace_back();
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

TEST(CsvFields, LineEndsQuotesAndWhatFollowsAQuote) {
    using R = std::vector<std::vector<std::string>>;
    const struct {
        std::string_view text;
        R expected;
    } cases[] = {
        {"a,b\nc,d\r\ne,f\rg", R{{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g"}}},  // LF, CR LF, CR alone
        {"a,b\n", R{{"a", "b"}}},                                                // no field after the last line end
        {"a,\n,", R{{"a", ""}, {"", ""}}},                                       // empty fields
        {"  a , \"b,c\"", R{{"a ", "<b,c>"}}},                                   // blanks before a field skipped
        {"\"x\"\"y\",\"2\nlines\"", R{{"<x\"y>", "<2\nlines>"}}},                // doubled quote, line end inside
        {"\"12\"ab ,c", R{{"<12ab >", "c"}}},                                    // text after the quote kept
        {"ab\"c,d", R{{"ab\"c", "d"}}},                                          // a quote inside is a character
        {"\n\n", R{{""}, {""}}},                                                 // empty lines are empty fields
    };
    for (const auto& c : cases) EXPECT_EQ(records(c.text), c.expected) << c.text;
    EXPECT_EQ(records("  a", false), R{{"  a"}});

    CsvFieldReader open("a,\"b\nc");
    CsvField f;
    ASSERT_TRUE(open.next(f));
    ASSERT_TRUE(open.next(f));
    EXPECT_TRUE(open.unclosedQuote());
    EXPECT_EQ(f.text, "b\nc");
    EXPECT_EQ(f.line, 1);
    EXPECT_EQ(open.line(), 2);
}

TEST(CsvFields, LongLinesAndQuotedFieldsInMessages) {
    EXPECT_EQ(FirstLineLongerThan("abc\r\nabcdef\rab", 5), 2);
    EXPECT_EQ(FirstLineLongerThan("abc\r\nabcde\rab", 5), 0);
    EXPECT_EQ(QuotedForMessage(std::string(60, 'x')), std::string(60, 'x'));
    EXPECT_EQ(QuotedForMessage(std::string(61, 'x')), std::string(60, 'x') + "...");
    // Never cut inside a UTF-8 character (a degree sign here).
    EXPECT_EQ(QuotedForMessage(std::string(59, 'x') + "\u00B0" + "yy"), std::string(59, 'x') + "...");
}

}  // namespace
}  // namespace orv
