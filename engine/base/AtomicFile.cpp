#include "engine/base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd {
namespace {

constexpr const char* kTemporaryMark = ".tmp.";
constexpr std::size_t kUniqueChars = 6;  // mkostemp's XXXXXX

std::string errnoText() { return std::strerror(errno); }

// Fails with errno as the step that failed left it, whatever the clean-up does to it since.
bool failWith(int error) {
    errno = error;
    return false;
}

bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool uniqueChars(const std::string& s, std::size_t from) {
    if (s.size() - from != kUniqueChars) return false;
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// What a temporary's name says of it: "<target>.tmp.<pid>.XXXXXX", or the older
// "<target>.tmp.XXXXXX" that named no writer. target is empty when the name is not one.
struct TemporaryName {
    std::string target;
    long pid = 0;  // 0: not named
};

TemporaryName parseTemporary(const std::string& name) {
    TemporaryName t;
    if (name.size() <= kUniqueChars + 1 || name[name.size() - kUniqueChars - 1] != '.') return t;
    const std::size_t unique = name.size() - kUniqueChars;
    if (!uniqueChars(name, unique)) return t;
    const std::size_t mark = name.rfind(kTemporaryMark, unique - 1);
    if (mark == std::string::npos || mark == 0) return t;
    const std::size_t afterMark = mark + std::strlen(kTemporaryMark);
    if (afterMark == unique) {
        t.target = name.substr(0, mark);  // the older form
        return t;
    }
    if (!allDigits(name, afterMark, unique - 1) || unique - 1 - afterMark > 9) return t;
    t.pid = std::strtol(name.c_str() + afterMark, nullptr, 10);
    if (t.pid <= 0) return t;
    t.target = name.substr(0, mark);
    return t;
}

bool processAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Abandoned: its writer is gone, or it is older than any write lasts. A temporary that names no
// writer (an older version's) is abandoned only once it is old.
bool abandoned(int dirFd, const std::string& name, const TemporaryName& t) {
    if (t.pid > 0 && t.pid != static_cast<long>(::getpid()) && !processAlive(t.pid)) return true;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return std::time(nullptr) - st.st_mtime > kOldTemporarySeconds;
}

// Removes the abandoned temporaries in folder whose target passes `wanted`.
template <class Wanted>
void removeAbandoned(const std::string& folder, Wanted wanted) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        TemporaryName t = parseTemporary(name);
        if (!t.target.empty() && wanted(t.target) && abandoned(::dirfd(dir), name, t)) stale.push_back(name);
    }
    // unlinkat removes the entry itself: a link is never followed, a FIFO never opened.
    for (const auto& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {  // no progress and no error: treat as a full disk rather than loop
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& why) {
    // The writer's pid in the name: whoever cleans up can tell a live writer's file from a
    // killed one's.
    std::string tmp = path + kTemporaryMark + std::to_string(::getpid()) + "." + std::string(kUniqueChars, 'X');
    // mkostemp opens with O_CREAT | O_EXCL: nothing already at the name is ever followed or reused.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot write " + path + ": " + errnoText();
        return failWith(errno);
    }
    ::fchmod(fd, 0644);  // mkostemp makes 0600; the file keeps the mode it always had
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        why = "cannot write " + path + ": " + std::strerror(error);
        ::unlink(tmp.c_str());
        return failWith(error);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errno;
        why = "cannot write " + path + ": cannot rename " + tmp + " over it (" + std::strerror(error) + ")";
        ::unlink(tmp.c_str());
        return failWith(error);
    }
    // The rename itself is only durable once the folder's entry is on disk.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool replaceRegularFile(const std::string& path, const std::string& data, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "cannot write " + path + ": " +
              (S_ISFIFO(st.st_mode) ? "it is a FIFO"
               : S_ISDIR(st.st_mode) ? "it is a directory"
               : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "it is a device"
                                                            : "it is not a regular file") +
              ", not a regular file";
        return false;
    }
    return replaceFileAtomically(path, data, why);
}

void removeStaleTemporaries(const std::string& path) {
    const std::string name = nameOf(path);
    removeAbandoned(folderOf(path), [&](const std::string& target) { return target == name; });
}

void removeAbandonedTemporariesIn(const std::string& folder, const std::string& targetSuffix) {
    removeAbandoned(folder, [&](const std::string& target) {
        return target.size() > targetSuffix.size() &&
               target.compare(target.size() - targetSuffix.size(), targetSuffix.size(), targetSuffix) == 0;
    });
}

}  // namespace hd
