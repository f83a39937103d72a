// Copies of the game saving progress in processes of their own (tests/helpers/store_writer.cpp),
// on a disk with faults (tests/helpers/disk_faults.c, loaded with LD_PRELOAD).
#pragma once

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

struct DiskFaults {
    int fsyncMs = 0;       // every fsync takes this long
    std::string fullFolder;  // every write to a file in it fails: no space left
};

// Starts writer w saving `writes` times to path; its output (why a save failed) goes to output
// when one is given. Returns its pid (waitpid it).
inline pid_t startWriter(const std::string& path, int w, int writes, const DiskFaults& faults,
                         const std::string& output = "") {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (faults.fsyncMs > 0 || !faults.fullFolder.empty()) {
        ::setenv("LD_PRELOAD", HOPDASH_DISK_FAULTS, 1);
        ::setenv("HOPDASH_SLOW_FSYNC_MS", std::to_string(faults.fsyncMs).c_str(), 1);
        ::setenv("HOPDASH_DISK_FULL", faults.fullFolder.c_str(), 1);
        // Under the sanitizer its runtime must come first; the shim only wraps calls it does
        // not watch.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    if (!output.empty()) {
        int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::dup2(fd, 1);
    }
    const std::string writer = std::to_string(w), count = std::to_string(writes);
    ::execl(HOPDASH_STORE_WRITER, HOPDASH_STORE_WRITER, path.c_str(), writer.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
}
