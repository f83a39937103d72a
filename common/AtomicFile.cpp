/*
 * Writes the data to a temporary beside the target, syncs it and renames it into place, so the
 * target's name never refers to half-written data.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string errnoText() { return std::strerror(errno); }

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; a signal
// (EINTR) only means trying again.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& why) {
    const std::filesystem::path target(path);
    // The temporary must share the target's folder because rename cannot cross file systems. A
    // bare "a.txt" gives ".".
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // mkstemp opens with O_EXCL: two writers (two windows of the game) never share a temporary.
    std::string pattern = folder + "/." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        why = "cannot write in " + folder + " (" + errnoText() + ")";
        return false;
    }
    const std::string tmp(name.data());
    // mkstemp creates the file readable by its owner only, hence the fchmod. The sync comes before
    // the rename so that the new name cannot outlive its data in a crash.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // Taken before close(), which may overwrite errno.
    std::string error = ok ? "" : errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errnoText();
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errnoText();
    }
    if (!ok) {
        why = "cannot write " + path + " (" + error + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is only durable once the folder's entry is on disk.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
