#include "engine/base/Random.h"

#include <cstdlib>

namespace hd {
namespace {

// splitmix64: small, fast and the same on every platform.
struct Stream {
    uint64_t state = 0;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

uint64_t g_seed = 1;
Stream g_game{1};
Stream g_effects{~1ull};

}  // namespace

void Random::seed(uint64_t s) {
    g_seed = s;
    g_game.state = s;
    g_effects.state = ~s;
    // The shake draws from the C library's 48-bit generator; seed it from the same number.
    srand48(static_cast<long>(s));
}

uint64_t Random::currentSeed() { return g_seed; }
uint32_t Random::next32() { return static_cast<uint32_t>(g_game.next() >> 32); }
float Random::effect01() { return static_cast<float>(g_effects.next() >> 40) / 16777216.f; }

}  // namespace hd
