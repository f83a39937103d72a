// Loaded with LD_PRELOAD, a disk with faults:
//  - every fsync and fdatasync takes HOPDASH_SLOW_FSYNC_MS (300 by default) before doing its
//    work, as on an SD card, a network home folder or a busy disk;
//  - with HOPDASH_DISK_FULL set to a folder, every write() to a file in it fails with ENOSPC,
//    as when the disk that holds it is full.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef int (*SyncCall)(int);
typedef ssize_t (*WriteCall)(int, const void*, size_t);

// dlsym gives an object pointer; copying its bytes is the portable way to a function pointer.
static void* nextSymbol(const char* name) { return dlsym(RTLD_NEXT, name); }

static SyncCall next(const char* name) {
    void* found = nextSymbol(name);
    SyncCall call;
    memcpy(&call, &found, sizeof call);
    return call;
}

ssize_t write(int fd, const void* data, size_t size) {
    static WriteCall real;
    if (!real) {
        void* found = nextSymbol("write");
        memcpy(&real, &found, sizeof real);
    }
    const char* full = getenv("HOPDASH_DISK_FULL");
    struct stat st;
    if (full && *full && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char link[64], where[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, where, sizeof where - 1);
        size_t folder = strlen(full);
        if (n > 0 && (size_t)n > folder && strncmp(where, full, folder) == 0 && where[folder] == '/') {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, data, size);
}

static void slowly(void) {
    const char* text = getenv("HOPDASH_SLOW_FSYNC_MS");
    long ms = text ? strtol(text, NULL, 10) : 300;
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    int saved = errno;
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    errno = saved;
}

int fsync(int fd) {
    static SyncCall real;
    if (!real) real = next("fsync");
    slowly();
    return real(fd);
}

int fdatasync(int fd) {
    static SyncCall real;
    if (!real) real = next("fdatasync");
    slowly();
    return real(fd);
}
