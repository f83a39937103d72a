// The drawing backend linked into the program (tests and benchmarks, which link SDL anyway).
#include "tools/sim/ShotBackend.h"

std::unique_ptr<hd::HeadlessBackend> makeShotBackend(int width, int height) {
    return std::make_unique<hd::HeadlessBackend>(width, height);
}
