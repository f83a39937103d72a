// An advisory lock that makes writers of one file take turns: two copies of the game on one
// settings file must not both read the old file, merge, and write over each other's result.
//
// The lock lives in "<path>.lock" (created if needed, never a link or anything but a regular
// file). The holder writes its pid and a progress count there, and bumps the count with
// progress() as its work goes on. A writer waits for as long as the holder is alive and its
// count moves, however slow the disk. It stops waiting only when
//  - the process named in the file is gone and the count stands still (something it left
//    behind still has the file open): the lock is taken over and the writer goes on;
//  - the count has not moved for mostStillMs (a copy stopped in a debugger or by a signal):
//    the writer gives up, and says so (problem()), rather than write under it; while that
//    holder still has not moved, later locks of the file give up at once.
#pragma once

#include <string>

namespace hd {

class FileLock {
public:
    // How long a live holder may go without progress before it counts as stuck.
    // The game waits in its frame: long enough for the slowest step of a slow disk, short
    // enough that a frozen copy costs one pause, once (a holder found stuck is not waited for
    // again while it has not moved).
    static constexpr int kMostStillMs = 10000;
    // How long a holder's dead pid must stand unchanged before it is believed: a new holder
    // writes its own only just after it has locked.
    static constexpr int kDeadGraceMs = 1000;

    enum class State {
        Held,       // locked: this copy is the only writer
        TakenOver,  // the holder named in the file is gone, or is this very copy (a lock taken
                    // inside another): going on without a lock of its own
        Stuck,      // a live holder made no progress for mostStillMs: not locked
        Failed,     // the lock file cannot be opened or locked: not locked
    };

    explicit FileLock(const std::string& path, int mostStillMs = kMostStillMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return state_ == State::Held; }
    // True when the caller may write: locked, or taken over from a holder that is gone.
    bool mayWrite() const { return state_ == State::Held || state_ == State::TakenOver; }
    State state() const { return state_; }
    // Why the lock is not held, when it is not.
    const std::string& problem() const { return problem_; }
    // Tells waiters that the holder's work goes on (after each slow step: a write, an fsync).
    void progress();

    static std::string lockPath(const std::string& path) { return path + ".lock"; }

private:
    void stamp();

    int fd_ = -1;
    std::string lock_;  // the lock file, while held
    bool nested_ = false;  // inside another lock of this copy
    State state_ = State::Failed;
    std::string problem_;
};

}  // namespace hd
