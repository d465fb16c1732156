/*
 * Writes files so that a regular target is replaced as a whole, and reads files up to a size cap.
 * SafeFileWriter runs as open, write, commit: open classifies the target with lookUp and makes a
 * temporary file beside it, write fills that, and commit flushes it and renames it over the
 * target. A FIFO or character device is instead written directly, which an empty temp_ marks from
 * then on. Appending works in place and cuts the file back on failure. The write limit and the
 * scratch set are shared by the whole process, so one is atomic and the other is under a mutex.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace orv {
namespace {

constexpr long long NoLimit = -1;
std::atomic<long long> writeLimit{NoLimit - 1};  // NoLimit - 1: not read from the environment yet

// The bytes that may still be written before the test seam fails a write.
long long remainingLimit() {
    // The environment is consulted only while the marker value -2 is still stored, so a limit set
    // through SetWriteLimitForTesting before the first write takes precedence over the variable.
    long long v = writeLimit.load();
    if (v == NoLimit - 1) {
        v = NoLimit;
        if (const char* text = std::getenv("ORVANDE_TEST_WRITE_LIMIT")) {
            char* end = nullptr;
            const long long n = std::strtoll(text, &end, 10);
            // The whole text must be a number of zero or more: "500" sets a limit of 500 bytes,
            // while "500x", "-3" and an empty value leave writing unlimited.
            if (end != text && *end == '\0' && n >= 0) v = n;
        }
        writeLimit.store(v);
    }
    return v;
}

// The scratch set: set by the run's thread, read by whichever thread writes
// (the stop-signal thread writes the kept rows).
std::mutex scratchLock;
std::vector<std::string> scratchPaths;

std::string reasonOf(int err) {
    return std::strerror(err);
}

// Gives "a" for "a/b.txt", "." for a bare "b.txt" and "/" for "/b.txt", so the result can be
// opened as a folder or have "/" and a name added.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a target is.
enum class Kind { Missing, Regular, Stream, Refused };

struct Target {
    Kind kind = Kind::Missing;
    std::string file;    // the file to replace or create (a link followed)
    std::string reason;  // for Refused, or a failed look-up
    struct stat st {};
};

// Classifies by what the path finally leads to, since stat follows links. The lstat before it
// tells a name that is absent, which may be created, from a link whose target is gone, which is
// refused. A missing parent folder also gives ENOENT and so counts as Missing here; it comes to
// light when the temporary file is created.
Target lookUp(const std::string& path) {
    Target t;
    t.file = path;
    if (path.empty()) {
        t.kind = Kind::Refused;
        t.reason = "no file name given";
        return t;
    }
    struct stat link {};
    const bool exists = ::lstat(path.c_str(), &link) == 0;
    if (!exists) {
        if (errno != ENOENT) {
            t.kind = Kind::Refused;
            t.reason = reasonOf(errno);
        }
        return t;  // Missing: a new file
    }
    if (::stat(path.c_str(), &t.st) != 0) {
        t.kind = Kind::Refused;
        t.reason = S_ISLNK(link.st_mode) ? "it is a link to a file that does not exist" : reasonOf(errno);
        return t;
    }
    if (S_ISREG(t.st.st_mode)) {
        t.kind = Kind::Regular;
        // The link is resolved so that the later rename replaces the file it points to. Renaming
        // over the link's own name would turn the link into a plain file and leave the old file
        // unchanged.
        if (S_ISLNK(link.st_mode)) {
            char resolved[PATH_MAX];
            if (!::realpath(path.c_str(), resolved)) {
                t.kind = Kind::Refused;
                t.reason = reasonOf(errno);
            } else {
                t.file = resolved;
            }
        }
    } else if (S_ISFIFO(t.st.st_mode) || S_ISCHR(t.st.st_mode)) {
        t.kind = Kind::Stream;
    } else if (S_ISDIR(t.st.st_mode)) {
        t.kind = Kind::Refused;
        t.reason = "it is a folder; give the name of a file in it";
    } else {
        t.kind = Kind::Refused;
        t.reason = "it is not a regular file (a block device or a socket), and it is not replaced";
    }
    return t;
}

// Every byte written, a short write and an interrupted call continued; the
// test seam's limit applied.
bool writeAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        std::size_t chunk = bytes.size();
        const long long limit = remainingLimit();
        if (limit >= 0) {
            if (limit == 0) {
                err = ENOSPC;
                return false;
            }
            // With a limit of 10 and 25 bytes to write, the first pass writes 10 and stores 0, and
            // the next pass fails with ENOSPC. The caller thus meets a partly written file, as on
            // a full disk.
            if (static_cast<unsigned long long>(limit) < chunk) chunk = static_cast<std::size_t>(limit);
        }
        const ssize_t n = ::write(fd, bytes.data(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (limit >= 0) writeLimit.store(limit - n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file beside the target, not used by anyone else; its permissions
// follow the umask (0666 less it).
int makeTemporary(const std::string& target, std::string& temp, int& err) {
    static std::atomic<unsigned> counter{0};
    // The temporary file must be in the target's folder, because rename cannot cross file systems.
    // For /data/out.csv in process 412 the first name tried is /data/.out.csv.tmp412-0.
    const std::string stem = folderOf(target) + "/." + baseOf(target) + ".tmp" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = stem + std::to_string(counter++);
        // O_EXCL makes the call fail if the name exists, even as a link, so no other file is
        // opened by mistake. Only that failure moves on to the next number; other errors end the
        // search at once.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            err = errno;
            break;
        }
    }
    temp.clear();
    return -1;
}

std::string cannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

// The reason a folder cannot take a new file, for the messages: a missing
// folder is named as such.
std::string creationReason(const std::string& target, int err) {
    if (err == ENOENT) return "the folder " + folderOf(target) + " does not exist";
    if (err == ENOTDIR) return folderOf(target) + " is not a folder";
    return reasonOf(err);
}

}  // namespace

void SetWriteLimitForTesting(long long bytes) {
    // Any negative value is stored as NoLimit, never as the marker for "not read yet", so lifting
    // the limit does not bring the environment's value back.
    writeLimit.store(bytes < 0 ? NoLimit : bytes);
}

// Replaces the whole set. Trailing slashes are cut, because IsScratchPath expects the slash to
// follow the stored prefix: "/tmp/run/" is kept as "/tmp/run", while "/" stays as it is.
void SetScratchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> hold(scratchLock);
    scratchPaths.clear();
    for (std::string p : paths) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        if (!p.empty()) scratchPaths.push_back(p);
    }
}

// A prefix counts only at a name boundary: "/tmp/run" covers itself and "/tmp/run/a" but not
// "/tmp/run2". The root needs its own test, since its slash is already part of the prefix. The
// comparison is on text alone, so a relative path does not match an absolute entry.
bool IsScratchPath(const std::string& path) {
    std::lock_guard<std::mutex> hold(scratchLock);
    for (const std::string& p : scratchPaths)
        if (path.compare(0, p.size(), p) == 0 &&
            (path.size() == p.size() || path[p.size()] == '/' || p == "/"))
            return true;
    return false;
}

SafeFileWriter::~SafeFileWriter() {
    discard();
}

// Every failure ends here, so a failed writer has no open descriptor and no temporary file. The
// reason is already text when discard runs, so its close and unlink cannot change the errno being
// reported.
bool SafeFileWriter::fail(const std::string& reason, std::string& error) {
    error = cannotWrite(path_, reason);
    discard();
    return false;
}

// Can be called in any state and repeatedly, since both members are reset. It removes only what
// temp_ names, so commit must clear temp_ once the rename has succeeded.
void SafeFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

// Discards an unfinished earlier file first, so one writer can be used for several files in turn.
bool SafeFileWriter::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    const Target t = lookUp(path);
    target_ = t.file;
    int err = 0;
    switch (t.kind) {
        case Kind::Refused:
            return fail(t.reason, error);
        case Kind::Stream:
            // Written into, never replaced: no O_CREAT, no O_TRUNC.
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) return fail(reasonOf(errno), error);
            return true;
        case Kind::Missing:
        case Kind::Regular:
            fd_ = makeTemporary(target_, temp_, err);
            if (fd_ < 0) return fail(creationReason(target_, err), error);
            if (t.kind == Kind::Regular) {
                // The replacement keeps the old file's permissions (and owner,
                // where this process may give it).
                ::fchmod(fd_, t.st.st_mode & 07777);
                if (::geteuid() == 0) (void)!::fchown(fd_, t.st.st_uid, t.st.st_gid);
            }
            return true;
    }
    return fail("unknown file kind", error);
}

bool SafeFileWriter::write(std::string_view bytes, std::string& error) {
    // This also catches a write after a failed one, because fail has closed the descriptor.
    if (fd_ < 0) return fail("the file is not open", error);
    int err = 0;
    if (!writeAll(fd_, bytes, err)) return fail(reasonOf(err), error);
    return true;
}

bool SafeFileWriter::commit(std::string& error) {
    if (fd_ < 0) return fail("the file is not open", error);
    // Only a replaced or new file outside the scratch set is flushed; scratch files skip the cost
    // of fsync, and streams have no temporary file to flush.
    const bool flush = !temp_.empty() && !IsScratchPath(target_);
    // The contents must reach the disk before the rename does. Otherwise a crash could leave the
    // target's name on an incomplete file.
    if (flush && ::fsync(fd_) != 0) return fail(reasonOf(errno), error);
    const int fd = fd_;
    // Cleared before the close, so that discard does not close the same number again after a
    // failure, when another thread might already have been given it.
    fd_ = -1;
    if (::close(fd) != 0) return fail(reasonOf(errno), error);
    if (temp_.empty()) return true;  // a stream: nothing to rename
    // The target may have changed kind since it was looked at: never rename
    // over anything but a regular file or nothing.
    const Target now = lookUp(path_);
    if (now.kind != Kind::Missing && now.kind != Kind::Regular)
        return fail(now.reason.empty() ? "it is no longer a regular file" : now.reason, error);
    // Rename swaps the name in one step: a reader opening the target gets either the old file or
    // the complete new one.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(reasonOf(errno), error);
    temp_.clear();
    if (!flush) return true;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& error) {
    SafeFileWriter file;
    // The steps stop at the first failure, and the writer's destructor removes whatever temporary
    // file is left.
    return file.open(path, error) && file.write(bytes, error) && file.commit(error);
}

// An existing file is extended in place, without a temporary copy, so a reader can see a partial
// append while it runs. A missing file goes through the safe writer.
bool appendFileSafely(const std::string& path, std::string_view bytes, std::string& error) {
    const Target t = lookUp(path);
    if (t.kind == Kind::Missing) return writeFileSafely(path, bytes, error);
    if (t.kind == Kind::Refused) {
        error = cannotWrite(path, t.reason);
        return false;
    }
    const bool regular = t.kind == Kind::Regular;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = cannotWrite(path, reasonOf(errno));
        return false;
    }
    struct stat before {};
    if (regular && ::fstat(fd, &before) != 0) {
        error = cannotWrite(path, reasonOf(errno));
        ::close(fd);
        return false;
    }
    int err = 0;
    bool ok = writeAll(fd, bytes, err);
    if (ok && regular && !IsScratchPath(t.file) && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // If a file of 100 bytes takes 10 of 40 new bytes and then fails, it is cut back to 100. Bytes
    // sent to a stream cannot be taken back.
    if (!ok && regular) (void)!::ftruncate(fd, before.st_size);  // back to what it held
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
        // The descriptor is gone after close, so this cut has to go by path.
        if (regular) ::truncate(path.c_str(), before.st_size);
    }
    if (!ok) error = cannotWrite(path, reasonOf(err));
    return ok;
}

bool checkWritable(const std::string& path, std::string& error) {
    const Target t = lookUp(path);
    switch (t.kind) {
        case Kind::Refused:
            error = cannotWrite(path, t.reason);
            return false;
        case Kind::Stream:
            // The stream is not opened for the check, since opening a FIFO for writing can wait
            // for a reader.
            if (::access(path.c_str(), W_OK) != 0) {
                error = cannotWrite(path, reasonOf(errno));
                return false;
            }
            return true;
        case Kind::Missing:
        case Kind::Regular: {
            std::string temp;
            int err = 0;
            // Replacing a file needs a folder that accepts new files, not write permission on the
            // file itself, so the check creates a temporary file and removes it. The target stays
            // untouched.
            const int fd = makeTemporary(t.file, temp, err);
            if (fd < 0) {
                error = cannotWrite(path, creationReason(t.file, err));
                return false;
            }
            ::close(fd);
            ::unlink(temp.c_str());
            return true;
        }
    }
    return true;
}

BoundedRead readFileBounded(const std::string& path, std::size_t maxBytes, BoundedFile& file) {
    file = BoundedFile{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.reason = reasonOf(errno);
        return errno == ENOENT ? BoundedRead::Missing : BoundedRead::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        file.reason = S_ISDIR(st.st_mode) ? "it is a folder" : reasonOf(errno);
        ::close(fd);
        return BoundedRead::Failed;
    }
    file.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
        file.size = st.st_size;
        // Rejects a large regular file before any of it is read. A file of exactly maxBytes is
        // accepted.
        if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
            ::close(fd);
            return BoundedRead::TooLarge;
        }
        file.text.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            file.reason = reasonOf(errno);
            ::close(fd);
            return BoundedRead::Failed;
        }
        if (n == 0) break;
        // The cap is checked again while reading, because a regular file can grow and a stream
        // reports no useful size beforehand. With a cap of 100000, two full reads make 131072 and
        // give TooLarge; size then holds the bytes seen so far, not the full length.
        if (file.text.size() + static_cast<std::size_t>(n) > maxBytes) {
            file.size = static_cast<long long>(file.text.size()) + n;
            file.text.clear();
            file.text.shrink_to_fit();
            ::close(fd);
            return BoundedRead::TooLarge;
        }
        file.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    file.size = static_cast<long long>(file.text.size());
    return BoundedRead::Done;
}

}  // namespace orv
