#pragma once
// A counter that several processes take numbers from: 0, 1, 2, ... each
// number handed to exactly one taker, whichever process asks first.
//
// The count is an 8-byte file mapped shared into every process that opens it
// and advanced with an atomic fetch-and-add, so a number costs no system call
// and no round trip through another process. The file is made (holding 0) by
// Create before any taker opens it.
#include <cstdint>
#include <string>

namespace orv {

class SharedCounter {
public:
    // Makes the file at path holding 0 (a counter left there starts again
    // from 0). False with the reason otherwise.
    static bool Create(const std::string& path, std::string& error);

    SharedCounter() = default;
    ~SharedCounter();
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    // Maps the counter made by Create. False with the reason otherwise.
    bool open(const std::string& path, std::string& error);

    // The next number, never handed out before by any process (-1 when the
    // counter is not open).
    std::int64_t take();

private:
    std::int64_t* count_ = nullptr;
};

}  // namespace orv
