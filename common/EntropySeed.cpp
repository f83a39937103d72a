#include "common/EntropySeed.h"

#include <random>

uint64_t entropySeed() {
    std::random_device device;  // the kernel's entropy on Linux and Android
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}
