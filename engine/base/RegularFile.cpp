#include "engine/base/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd {
namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

}  // namespace

FileBytes readRegularFile(const std::string& path, std::size_t limit) {
    FileBytes out;
    // O_NONBLOCK: opening a FIFO with no writer must not wait; it is refused just below.
    int fd = -1;
    int err = 0;
    bool named = false;  // something is at the name (a link, perhaps to nothing)
    struct stat link {};
    // Another copy may rename the file into place between the open and the look at the name:
    // a name that appeared meanwhile is opened again, and only a link is a link to nothing.
    for (int tries = 0; tries < 3; ++tries) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        err = errno;
        if (fd >= 0 || err != ENOENT) break;
        named = ::lstat(path.c_str(), &link) == 0;
        if (!named || S_ISLNK(link.st_mode)) break;
    }
    if (fd < 0) {
        if (err == ENOENT && !named) {
            out.missing = true;
            out.problem = "does not exist";
        } else if (err == ENOENT && S_ISLNK(link.st_mode)) {
            out.problem = "is a link to nothing";
        } else if (err == ENOENT) {
            out.problem = "came and went while it was opened";
        } else {
            out.problem = std::string("cannot be opened (") + std::strerror(err) + ")";
        }
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.problem = std::string("cannot be examined (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        out.problem = kindOf(st.st_mode);
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        out.problem = "is larger than " + std::to_string(limit) + " bytes";
    } else {
        std::string data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[65536];
        for (;;) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0) {
                out.bytes = std::move(data);
                break;
            }
            data.append(chunk, static_cast<std::size_t>(n));
            if (data.size() > limit) {  // it grew while being read
                out.problem = "is larger than " + std::to_string(limit) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return out;
}

}  // namespace hd
