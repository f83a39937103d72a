/*
 * Opens the lock file beside the target and tries a non-blocking flock every 2 ms until it
 * succeeds or the wait runs out. Failure leaves fd_ at -1 and the reason in problem_.
 */
#include "engine/base/FileLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace hd {

FileLock::FileLock(const std::string& path, int mostWaitMs) {
    const std::string lock = lockPath(path);
    // O_NOFOLLOW and O_NONBLOCK: a link planted there is refused, a FIFO does not block the open.
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        problem_ = "cannot open " + lock + " (" + std::strerror(errno) + ")";
        return;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file that will be
    // locked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem_ = lock + " is not a regular file";
        ::close(fd);
        return;
    }
    constexpr long kPollNs = 2'000'000;
    for (long waitedNs = 0;; waitedNs += kPollNs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        // Time is counted in pauses: the default 2000 ms allows 1000 of them, and a wait of 0
        // tries just once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || waitedNs >= mostWaitMs * 1'000'000L) break;
        timespec pause{0, kPollNs};
        ::nanosleep(&pause, nullptr);
    }
    problem_ = errno == EWOULDBLOCK ? "another copy of the game has held " + lock + " for " +
                                          std::to_string(mostWaitMs) + " ms"
                                    : "cannot lock " + lock + " (" + std::strerror(errno) + ")";
    ::close(fd);
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

}  // namespace hd
