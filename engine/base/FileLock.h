// An advisory lock that makes writers of one file take turns: two copies of the game on one
// settings file must not both read the old file, merge, and write over each other's result.
//
// The lock lives in "<path>.lock" (created if needed, never a link or anything but a regular
// file). Waiting is bounded: a copy stopped in a debugger must not hang every other one, so
// after the wait the caller goes on unlocked (held() false) and says so.
#pragma once

#include <string>

namespace hd {

class FileLock {
public:
    static constexpr int kMostWaitMs = 2000;

    explicit FileLock(const std::string& path, int mostWaitMs = kMostWaitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held, when it is not.
    const std::string& problem() const { return problem_; }

    static std::string lockPath(const std::string& path) { return path + ".lock"; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace hd
