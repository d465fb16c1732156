// Safe writes: a failed write leaves the old file, no temporary behind and a
// reason naming the file; stream targets are written into, never replaced.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <thread>

#include "photometry/light_curve_file.h"
#include "platform/bitmap_file.h"
#include "ui/star_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetWriteLimitForTesting(-1);
        SetScratchPaths({});
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Only the named files are in the folder: no temporary is left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    QTemporaryDir dir;
};

TEST_F(SafeFileTest, ReplacesAFileWholeAndKeepsItsPermissions) {
    const std::string file = path("a.csv");
    std::string error;
    ASSERT_TRUE(writeFileSafely(file, "old", error)) << error;
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(writeFileSafely(file, "new text", error)) << error;
    EXPECT_EQ(bytesOf(file), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.csv"});

    // A link is followed: the file behind it is replaced, the link stays.
    fs::create_symlink(file, path("link.csv"));
    ASSERT_TRUE(writeFileSafely(path("link.csv"), "through the link", error)) << error;
    EXPECT_TRUE(fs::is_symlink(path("link.csv")));
    EXPECT_EQ(bytesOf(file), "through the link");
}

// A disk that fills after N bytes, at every point of the write: the old file
// is intact, no temporary is left and the reason names the file.
TEST_F(SafeFileTest, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string file = path("grid.csv");
    std::string error;
    ASSERT_TRUE(writeFileSafely(file, "the earlier result\r\n", error));
    const std::string longer(10000, 'x');
    for (long long limit : {0LL, 1LL, 4096LL, 9999LL}) {
        SetWriteLimitForTesting(limit);
        EXPECT_FALSE(writeFileSafely(file, longer, error)) << limit;
        EXPECT_EQ(error, "cannot write " + file + ": No space left on device");
        EXPECT_EQ(bytesOf(file), "the earlier result\r\n");
        EXPECT_EQ(entries(), std::vector<std::string>{"grid.csv"});
    }
    // An append that does not fit is cut back to what the file held.
    SetWriteLimitForTesting(3);
    EXPECT_FALSE(appendFileSafely(file, "one more row\r\n", error));
    EXPECT_EQ(bytesOf(file), "the earlier result\r\n");
    SetWriteLimitForTesting(-1);
    ASSERT_TRUE(appendFileSafely(file, "one more row\r\n", error)) << error;
    EXPECT_EQ(bytesOf(file), "the earlier result\r\none more row\r\n");
}

// A scratch path covers itself and what lies below it, nothing beside it.
TEST_F(SafeFileTest, ScratchPathsCoverOnlyWhatLiesBelowThem) {
    SetScratchPaths({"/t/run/", "/t/w3.json"});
    const struct {
        const char* path;
        bool scratch;
    } cases[] = {{"/t/run", true},          {"/t/run/RelativeErrors.csv", true}, {"/t/run/sub/a.csv", true},
                 {"/t/runs/a.csv", false},  {"/t/run.csv", false},               {"/t/a.csv", false},
                 {"/t/w3.json", true},      {"/t/w3.json.tmp", false},           {"/t", false},
                 {"run/a.csv", false}};
    for (const auto& c : cases) EXPECT_EQ(IsScratchPath(c.path), c.scratch) << c.path;
    SetScratchPaths({});
    EXPECT_FALSE(IsScratchPath("/t/run/a.csv"));
}

// Not flushed, but checked as any other: a full disk still leaves the old
// scratch file whole and no temporary behind.
TEST_F(SafeFileTest, AScratchFileKeepsEveryCheck) {
    SetScratchPaths({dir.path().toStdString()});
    const std::string file = path("worker0.json");
    std::string error;
    ASSERT_TRUE(writeFileSafely(file, "report 1", error)) << error;
    ASSERT_TRUE(writeFileSafely(file, "report 2", error)) << error;
    SetWriteLimitForTesting(4);
    EXPECT_FALSE(writeFileSafely(file, "report 3", error));
    EXPECT_EQ(error, "cannot write " + file + ": No space left on device");
    EXPECT_FALSE(appendFileSafely(file, ", and more", error));
    EXPECT_EQ(bytesOf(file), "report 2");
    EXPECT_EQ(entries(), std::vector<std::string>{"worker0.json"});
    SetWriteLimitForTesting(-1);
    ASSERT_TRUE(appendFileSafely(file, ", and more", error)) << error;
    EXPECT_EQ(bytesOf(file), "report 2, and more");
}

// Every writer of the program goes through it.
TEST_F(SafeFileTest, TheProgramsWritersKeepTheOldFileOnAFullDisk) {
    const std::string star = path("Star1.txt"), bmp = path("frame.bmp");
    std::string error;
    ASSERT_TRUE(writeFileSafely(star, "old star", error));
    ASSERT_TRUE(writeFileSafely(bmp, "old bitmap", error));
    SetWriteLimitForTesting(10);
    FileError fileError;
    EXPECT_FALSE(WriteStarFile(star, StarFileFields{"0.3", "80", "0.3", "0.3", "5000", "5000", "0.5", "0.5"},
                               fileError));
    EXPECT_EQ(fileError.number, ErrDiskFull);
    const std::uint32_t pixels[4] = {0, 1, 2, 3};
    EXPECT_FALSE(writeBitmapFile(bmp, pixels, 2, 2, 2, error));
    EXPECT_EQ(error, "cannot write " + bmp + ": No space left on device");
    EXPECT_EQ(FileWriteError(bmp, error).number, ErrDiskFull);  // as the file panel reports it
    EXPECT_EQ(bytesOf(star), "old star");
    EXPECT_EQ(bytesOf(bmp), "old bitmap");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Star1.txt", "frame.bmp"}));
}

TEST_F(SafeFileTest, StreamTargetsAreWrittenIntoAndNeverReplaced) {
    std::string error;
    // The null device (as root too) stays a device.
    ASSERT_TRUE(writeFileSafely("/dev/null", "anything", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = bytesOf(fifo); });
    EXPECT_TRUE(writeFileSafely(fifo, "through the pipe", error)) << error;
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    struct Refused {
        std::string target, reason;
    };
    const Refused refused[] = {
        {dir.path().toStdString(), "it is a folder; give the name of a file in it"},
        {path("missing/a.csv"), "the folder " + path("missing") + " does not exist"},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(writeFileSafely(r.target, "x", error));
        EXPECT_EQ(error, "cannot write " + r.target + ": " + r.reason);
        EXPECT_FALSE(checkWritable(r.target, error));
        EXPECT_EQ(error, "cannot write " + r.target + ": " + r.reason);
    }
    EXPECT_TRUE(fs::is_directory(dir.path().toStdString()));
    EXPECT_TRUE(checkWritable(path("new.csv"), error)) << error;
    EXPECT_TRUE(checkWritable("/dev/null", error)) << error;
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace orv
