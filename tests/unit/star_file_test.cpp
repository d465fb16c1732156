// The star-parameter file: its exact bytes, reading back with the
// comma-separated field rules, short files and the errors of the file panel.
#include "ui/star_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orv {
namespace {

namespace fs = std::filesystem;

class StarFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("star_file_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path folder;
};

const StarFileFields Typed = {"  0.35 ", "81.50", "0.3", "0.250", "6000", "4500K", "0.6", "0"};

TEST_F(StarFileTest, WritesTheLegendAndTheBoxesAsTypedWithCrLf) {
    FileError error;
    ASSERT_TRUE(WriteStarFile(path("a.txt"), Typed, error));
    EXPECT_EQ(bytesOf(path("a.txt")),
              "q, i, r1, r2, T1, T2, w1, w2\r\n0.35,81.50,0.3,0.250,6000,4500K,0.6,0\r\n");

    // An older file is replaced, not appended to.
    StarFileFields other = Typed;
    other[1] = "45";
    ASSERT_TRUE(WriteStarFile(path("a.txt"), other, error));
    EXPECT_EQ(bytesOf(path("a.txt")),
              "q, i, r1, r2, T1, T2, w1, w2\r\n0.35,45,0.3,0.250,6000,4500K,0.6,0\r\n");
}

TEST_F(StarFileTest, ReadsBackWhatWasWrittenWithTheMassRatioTrimmed) {
    struct Case {
        StarFileFields boxes, back;
    };
    const Case cases[] = {
        {Typed, {"0.35", "81.50", "0.3", "0.250", "6000", "4500K", "0.6", "0"}},
        // A comma or leading blanks inside a box would shift or lose fields;
        // such texts are quoted so that they come back as typed.
        {{"0.2", "8,5", " 0.3", "0.250 ", "", "4500", "0.6", "0"},
         {"0.2", "8,5", " 0.3", "0.250 ", "", "4500", "0.6", "0"}},
    };
    for (const Case& c : cases) {
        FileError error;
        ASSERT_TRUE(WriteStarFile(path("b.txt"), c.boxes, error));
        StarFileFields back;
        int read = -1;
        ASSERT_TRUE(ReadStarFile(path("b.txt"), back, read, error));
        EXPECT_EQ(read, 8);
        EXPECT_EQ(back, c.back);
    }
}

TEST_F(StarFileTest, FieldRules) {
    struct Case {
        const char* bytes;
        StarFileFields boxes;
    };
    const Case cases[] = {
        // Leading blanks skipped, trailing ones kept; quotes enclose commas, a
        // doubled quote inside is one quote, and what follows a closing quote up
        // to the comma is kept (nothing of the file is dropped).
        {"q, i, r1, r2, T1, T2, w1, w2\r\n  0.5,\"8,0\"x , 0.3 ,\"\",\"5\"\"0\",5000,0.5,0.5\r\n",
         {"0.5", "8,0x ", "0.3 ", "", "5\"0", "5000", "0.5", "0.5"}},
        // Line ends of CR alone, as old Macintosh files have them.
        {"q, i, r1, r2, T1, T2, w1, w2\r0.5,80,0.3,0.3,5000,5000,0.5,0.5\r",
         {"0.5", "80", "0.3", "0.3", "5000", "5000", "0.5", "0.5"}},
        // Line ends of any kind separate fields like commas; the legend need not
        // be on a line of its own, and fields after the sixteenth are ignored.
        {"a,b\nc,d\re,f\r\ng,h,1,2\n3\n4,5,6,7,8,9,10", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        // An unclosed quote runs to the end of the file.
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\"16,17",
         {"9", "10", "11", "12", "13", "14", "15", "16,17"}},
    };
    for (const Case& c : cases) {
        StarFileFields back;
        int read = 0;
        FileError error;
        EXPECT_TRUE(ReadStarFile(write("c.txt", c.bytes), back, read, error)) << c.bytes;
        EXPECT_EQ(back, c.boxes) << c.bytes;
    }
}

TEST_F(StarFileTest, ShortFileKeepsTheFieldsReadAndReportsInputPastEnd) {
    struct Case {
        const char* bytes;
        StarFileFields after;  // the boxes start as "k"
        int read;
    };
    const Case cases[] = {
        {"", {"k", "k", "k", "k", "k", "k", "k", "k"}, 0},
        {"q, i, r1, r2, T1, T2, w1, w2\r\n", {"k", "k", "k", "k", "k", "k", "k", "k"}, 0},
        {"q, i, r1, r2, T1, T2, w1, w2\r\n0.6,70,0.3\r\n",
         {"0.6", "70", "0.3", "k", "k", "k", "k", "k"},
         3},
        {"q, i, r1, r2, T1, T2, w1, w2\r\n0.6,70,0.3,0.2,5000,4000,0.4",
         {"0.6", "70", "0.3", "0.2", "5000", "4000", "0.4", "k"},
         7},
    };
    for (const Case& c : cases) {
        StarFileFields boxes = {"k", "k", "k", "k", "k", "k", "k", "k"};
        int read = -1;
        FileError error;
        EXPECT_FALSE(ReadStarFile(write("short.txt", c.bytes), boxes, read, error)) << c.bytes;
        EXPECT_EQ(read, c.read) << c.bytes;
        EXPECT_EQ(error.number, 62);
        EXPECT_EQ(error.description, "Input past end of file");
        EXPECT_EQ(boxes, c.after) << c.bytes;
    }
}

TEST_F(StarFileTest, FilesThatCannotBeOpenedReportWhy) {
    fs::create_directories(folder / "sub");
    struct Case {
        std::string path;
        bool writing;
        long number;
        const char* description;
    };
    const Case cases[] = {
        {path("missing.txt"), false, 53, "File not found"},
        {path("sub"), false, 75, "Path/File access error"},  // a folder is not a file
        {path("sub"), true, 75, "Path/File access error"},
        {path("nofolder/a.txt"), true, 76, "Path not found"},
        {"", false, 52, "Bad file name or number"},
        {"", true, 52, "Bad file name or number"},
    };
    for (const Case& c : cases) {
        FileError error;
        StarFileFields boxes = Typed;
        int read = -1;
        const bool ok = c.writing ? WriteStarFile(c.path, boxes, error)
                                  : ReadStarFile(c.path, boxes, read, error);
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(error.number, c.number) << c.path;
        EXPECT_EQ(error.description, c.description) << c.path;
        if (!c.writing) {
            EXPECT_EQ(read, 0);
        }
        EXPECT_EQ(boxes, Typed);
    }
    EXPECT_FALSE(fs::exists(folder / "nofolder")) << "writing never creates folders";
}

// Places the program cannot use. A path under a regular file can be opened by
// no one, the superuser included, so this runs under root too; a file without
// permissions only stops other users.
TEST_F(StarFileTest, PlacesThatCannotBeUsedAreRefused) {
    const std::string plain = write("plain.txt", "x");
    const std::string under = plain + "/a.txt";
    FileError error;
    StarFileFields boxes = Typed;
    int read = -1;
    EXPECT_FALSE(WriteStarFile(under, Typed, error));
    EXPECT_EQ(error.number, 76);  // its folder is a file
    EXPECT_FALSE(ReadStarFile(under, boxes, read, error));
    EXPECT_EQ(error.number, 53);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(boxes, Typed);
    EXPECT_EQ(bytesOf(plain), "x");

    if (::geteuid() == 0) return;  // the superuser may use a file without permissions
    const std::string locked = write("locked.txt", "x");
    fs::permissions(locked, fs::perms::none);
    EXPECT_FALSE(ReadStarFile(locked, boxes, read, error));
    EXPECT_EQ(error.number, 75);
    EXPECT_FALSE(WriteStarFile(locked, Typed, error));
    EXPECT_EQ(error.number, 75);
}

}  // namespace
}  // namespace orv
