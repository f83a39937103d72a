// Preloaded into the desktop by a test: a monotonic clock that the system steps back. After the
// process's first second, from the STEP_BACK_AT_READ-th read on (1 by default), CLOCK_MONOTONIC
// and CLOCK_MONOTONIC_RAW read STEP_BACK_SECONDS earlier (default 7200, at most half the
// clock's value, so it stays positive). Which read of a frame meets the step first is what the
// read number chooses.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdlib>

namespace {

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) {
    using Real = int (*)(clockid_t, struct timespec*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(id, ts);
    if (result != 0 || (id != CLOCK_MONOTONIC && id != CLOCK_MONOTONIC_RAW)) return result;
    static std::atomic<long long> firstNs{-1};
    static std::atomic<long long> readsAfter{0};
    static const long long atRead = envNumber("STEP_BACK_AT_READ", 1);
    static const long long back = envNumber("STEP_BACK_SECONDS", 7200);
    const long long now = static_cast<long long>(ts->tv_sec) * 1000000000LL + ts->tv_nsec;
    long long unset = -1;
    firstNs.compare_exchange_strong(unset, now);
    if (now - firstNs.load() < 1000000000LL || ++readsAfter < atRead) return result;
    static const long long step = back < ts->tv_sec / 2 ? back : ts->tv_sec / 2;  // once, at the step
    ts->tv_sec -= static_cast<time_t>(step);
    return result;
}
