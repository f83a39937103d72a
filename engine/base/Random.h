// The game's one seedable random source. Game decisions draw from game(); eye candy (particles)
// draws from effects(), a second stream seeded from the same seed, so that changing a particle
// file never changes how a run plays out.
#pragma once

#include <cstdint>

namespace hd {

class Random {
public:
    static void seed(uint64_t s);
    static uint64_t currentSeed();
    // A fresh uniform 32-bit number for game decisions ("one time in N": next32() % N == 0).
    static uint32_t next32();
    // Uniform float in [0, 1) from the effects stream.
    static float effect01();
    // Uniform float in [-1, 1) from the effects stream.
    static float effectMinus1To1() { return effect01() * 2.f - 1.f; }
};

}  // namespace hd
