#include "engine/base/FileLock.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace hd {
namespace {

// Counts every stamp this process writes, so each one differs from the last.
std::atomic<std::uint64_t> g_stamps{0};

long long nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// "pid count" as the holder wrote it; an empty or foreign file reads as nothing known.
struct Holder {
    long pid = 0;
    std::uint64_t count = 0;
    bool known = false;
    bool operator==(const Holder&) const = default;
};

Holder readHolder(int fd) {
    char text[64] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    Holder h;
    if (n <= 0) return h;
    text[n] = 0;
    unsigned long long count = 0;
    if (std::sscanf(text, "%ld %llu", &h.pid, &count) == 2 && h.pid > 0) {
        h.count = count;
        h.known = true;
    }
    return h;
}

// The lock files this process holds now: a lock taken inside another on the same file would
// otherwise wait on itself.
std::mutex g_heldMutex;
std::vector<std::string> g_held;

// The last holder found stuck, as its lock file showed it: while the file still shows exactly
// that, later saves give up at once instead of freezing the game for the whole wait again.
struct StuckHolder {
    std::string lock;
    long pid = 0;
    std::uint64_t count = 0;
};
StuckHolder g_stuck;

bool heldHere(const std::string& lock) {
    std::lock_guard<std::mutex> guard(g_heldMutex);
    for (const auto& h : g_held)
        if (h == lock) return true;
    return false;
}

// Alive as far as we can tell: a process we may not signal is still a process.
bool alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

FileLock::FileLock(const std::string& path, int mostStillMs) {
    const std::string lock = lockPath(path);
    // O_NOFOLLOW and O_NONBLOCK: a link planted there is refused, a FIFO does not block the open.
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        problem_ = "cannot open " + lock + " (" + std::strerror(errno) + ")";
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem_ = lock + " is not a regular file";
        ::close(fd);
        return;
    }
    if (heldHere(lock)) {
        // This process already excludes every other copy: the inner user goes on under it.
        fd_ = fd;
        state_ = State::TakenOver;
        nested_ = true;
        problem_ = lock + " is already held by this copy";
        return;
    }
    constexpr long kPollNs = 2'000'000;
    Holder seen = readHolder(fd);
    long long seenSince = nowMs();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            state_ = State::Held;
            lock_ = lock;
            {
                std::lock_guard<std::mutex> guard(g_heldMutex);
                g_held.push_back(lock);
            }
            stamp();
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem_ = "cannot lock " + lock + " (" + std::strerror(errno) + ")";
            ::close(fd);
            return;
        }
        const long long now = nowMs();
        Holder holder = readHolder(fd);
        if (!(holder == seen)) {  // the holder moved, or another one came: keep waiting
            seen = holder;
            seenSince = now;
        }
        const long long stillMs = now - seenSince;
        bool stillStuck = false;
        {
            std::lock_guard<std::mutex> guard(g_heldMutex);
            stillStuck = seen.known && g_stuck.lock == lock && g_stuck.pid == seen.pid && g_stuck.count == seen.count;
        }
        if (seen.known && stillMs >= kDeadGraceMs && !alive(seen.pid)) {
            // The lock is still held, by something the holder left behind (a child that kept
            // the open file): nobody will write under it any more.
            fd_ = fd;
            state_ = State::TakenOver;
            problem_ = "took over " + lock + " from process " + std::to_string(seen.pid) + ", which is gone";
            return;
        }
        if (stillMs >= mostStillMs || stillStuck) {
            if (seen.known) {
                std::lock_guard<std::mutex> guard(g_heldMutex);
                g_stuck = {lock, seen.pid, seen.count};
            }
            problem_ = "another copy of the game" +
                       (seen.known ? " (process " + std::to_string(seen.pid) + ")" : std::string()) + " has held " +
                       lock + (stillMs >= mostStillMs ? " for " + std::to_string(stillMs / 1000) + " s"
                                                      : std::string(" since it was last found stuck")) +
                       " without progress";
            state_ = State::Stuck;
            ::close(fd);
            return;
        }
        timespec pause{0, kPollNs};
        ::nanosleep(&pause, nullptr);
    }
}

FileLock::~FileLock() {
    if (state_ == State::Held) {
        std::lock_guard<std::mutex> guard(g_heldMutex);
        for (auto it = g_held.begin(); it != g_held.end(); ++it)
            if (*it == lock_) {
                g_held.erase(it);
                break;
            }
    }
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

void FileLock::progress() {
    // Inside another lock of this copy the progress is the outer holder's to show.
    if (state_ == State::Held || nested_) stamp();
}

void FileLock::stamp() {
    // Fixed width, written in place: a waiter reading at any moment sees this stamp or the last.
    char text[40];
    int n = std::snprintf(text, sizeof text, "%10ld %20" PRIu64 "\n", static_cast<long>(::getpid()),
                          ++g_stamps);
    if (n > 0 && ::pwrite(fd_, text, static_cast<std::size_t>(n), 0) < 0) {
        // Waiters then see no progress and give up after a while: slower, never wrong.
    }
}

}  // namespace hd
