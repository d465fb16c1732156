#pragma once
// Writing files so that output never lies: a write either lands whole or
// fails with a reason, and a failure leaves the earlier file as it was.
//
// A regular file (or a name that does not exist yet) is written to a temporary
// file in the target's own folder; every write, the flush to the disk (fsync)
// and the close are checked, so that a full disk (ENOSPC) or an I/O error (EIO)
// is caught wherever it shows; only then is the temporary renamed over the
// target, which replaces it in one step. On any failure the temporary is
// removed and the target is untouched. The new file keeps the permissions of
// the file it replaces (a new one gets 0666 less the umask). A symbolic link
// is followed: the file it points to is replaced, the link stays.
//
// A target that is not a regular file is never unlinked or replaced, whoever
// runs the program: a FIFO or a character device (such as /dev/null or
// /dev/stdout) is opened and written as a stream, every write checked; a
// folder, a block device or a socket is refused.
//
// Test seam: when the environment variable ORVANDE_TEST_WRITE_LIMIT holds a
// number N, or after SetWriteLimitForTesting(N), every file written through
// here fails with "No space left on device" once N bytes have been written in
// this process (the count runs over all files).
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Writes bytes as the whole content of path. False with a message naming the
// file and the reason ("cannot write PATH: No space left on device").
bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error);

// Adds bytes at the end of an existing regular file (or creates it with
// writeFileSafely when it does not exist). Every write, the flush and the close
// are checked; a failed append is cut back to the length the file had before,
// so the file keeps exactly what it held. A stream target (FIFO, device) is
// written to as it is.
bool appendFileSafely(const std::string& path, std::string_view bytes, std::string& error);

// Whether a file can be written at path, checked before any work is done: the
// folder exists and the program may create a file in it (a temporary file is
// made there and removed), or path is an existing stream target. False with
// the reason (a missing folder, a folder as the target, no permission).
bool checkWritable(const std::string& path, std::string& error);

// The same content, streamed: open, write piece by piece, then commit (the
// rename) or drop it. Destroying an uncommitted writer drops it.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter();

    bool open(const std::string& path, std::string& error);
    bool write(std::string_view bytes, std::string& error);
    bool commit(std::string& error);
    void discard();

private:
    bool fail(const std::string& reason, std::string& error);

    std::string path_;     // what the user named
    std::string target_;   // the file replaced (a link followed)
    std::string temp_;     // the temporary beside it; empty for a stream target
    int fd_ = -1;
};

// Reading a file that may be of any size: at most maxBytes are ever held. A
// regular file larger than that is refused by its size before a byte is read
// (a 1 GB file in a moment, memory flat); a device or FIFO that gives more is
// refused when it does.
enum class BoundedRead { Done, Missing, TooLarge, Failed };
struct BoundedFile {
    std::string text;
    long long size = 0;          // bytes: of the file on disk, or as many as were read
    long long modifiedNs = 0;    // its modification time, nanoseconds since 1970
    std::string reason;          // Failed: why
};
BoundedRead readFileBounded(const std::string& path, std::size_t maxBytes, BoundedFile& file);

// For tests: every safe write fails after this many more bytes (negative: no
// limit, the usual case).
void SetWriteLimitForTesting(long long bytes);

// A run's scratch files: a path given here, and every file below it when it is
// a folder, is written, checked and replaced exactly as above but not flushed
// to the disk (no fsync of the file or of its folder). Meant only for what a
// command-line run makes for itself and removes when it ends (its scratch
// application directory, a worker's report to its parent): nothing there has
// to outlive the machine, the processes that read it back see it through the
// page cache, and a flush after every grid point kept each worker of a split
// search waiting on the disk. Replaces the earlier set; empty: every file is
// flushed, the usual case.
void SetScratchPaths(const std::vector<std::string>& paths);

// Whether path lies in the scratch set (the path itself, or below a folder of
// it: "/t/run" covers "/t/run/f.csv", not "/t/runs/f.csv").
bool IsScratchPath(const std::string& path);

}  // namespace orv
