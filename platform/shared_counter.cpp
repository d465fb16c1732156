#include "platform/shared_counter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace orv {
namespace {

constexpr std::size_t CountBytes = sizeof(std::int64_t);

std::string reasonOf(const std::string& path, int err) {
    return "cannot use the counter file " + path + ": " + std::strerror(err);
}

}  // namespace

bool SharedCounter::Create(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = reasonOf(path, errno);
        return false;
    }
    const std::int64_t zero = 0;
    // Written in place, never truncated: a process that still maps the file
    // sees 0, not a page past its end.
    const bool ok = ::pwrite(fd, &zero, CountBytes, 0) == static_cast<ssize_t>(CountBytes);
    const int err = errno;
    ::close(fd);
    if (!ok) error = reasonOf(path, err);
    return ok;
}

SharedCounter::~SharedCounter() {
    if (count_) ::munmap(count_, CountBytes);
}

bool SharedCounter::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = reasonOf(path, errno);
        return false;
    }
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(CountBytes))
        mapped = ::mmap(nullptr, CountBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    else
        errno = EINVAL;  // not a counter made by Create
    const int err = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        error = reasonOf(path, err);
        return false;
    }
    if (count_) ::munmap(count_, CountBytes);
    count_ = static_cast<std::int64_t*>(mapped);
    return true;
}

std::int64_t SharedCounter::take() {
    if (!count_) return -1;
    // Lock-free on the platforms built for, so the same memory mapped by
    // other processes is advanced atomically too.
    static_assert(std::atomic_ref<std::int64_t>::is_always_lock_free);
    return std::atomic_ref<std::int64_t>(*count_).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace orv
