#include "engine/base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd {
namespace {

constexpr const char* kTemporaryMark = ".tmp.";
constexpr std::size_t kUniqueChars = 6;  // mkostemp's XXXXXX

std::string errnoText() { return std::strerror(errno); }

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
    std::string tmp = path + kTemporaryMark + std::string(kUniqueChars, 'X');
    // mkostemp opens with O_CREAT | O_EXCL: nothing already at the name is ever followed or reused.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot write " + path + ": " + errnoText();
        return false;
    }
    ::fchmod(fd, 0644);  // mkostemp makes 0600; the file keeps the mode it always had
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    std::string error = ok ? "" : errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errnoText();
    }
    if (!ok) {
        why = "cannot write " + path + ": " + error;
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        why = "cannot write " + path + ": cannot rename " + tmp + " over it (" + errnoText() + ")";
        ::unlink(tmp.c_str());
        return false;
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
    const std::string prefix = nameOf(path) + kTemporaryMark;
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() == prefix.size() + kUniqueChars && name.compare(0, prefix.size(), prefix) == 0)
            stale.push_back(name);
    }
    // unlinkat removes the entry itself: a link is never followed, a FIFO never opened.
    for (const auto& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
}

}  // namespace hd
