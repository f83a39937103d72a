// Loaded with LD_PRELOAD: every fsync and fdatasync takes HOPDASH_SLOW_FSYNC_MS (300 by
// default) before doing its work, as on an SD card, a network home folder or a busy disk.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*SyncCall)(int);

// dlsym gives an object pointer; copying its bytes is the portable way to a function pointer.
static SyncCall next(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    SyncCall call;
    memcpy(&call, &found, sizeof call);
    return call;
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
