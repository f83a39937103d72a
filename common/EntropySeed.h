// A seed for the game's random source from the system's entropy, for the shipped hosts: each
// launch sounds and shakes differently. Tools, tests and replays seed with a fixed number.
#pragma once

#include <cstdint>

uint64_t entropySeed();
