// libFuzzer entry: see FuzzTargets.h.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    hdfuzz::replayLink(data, size);
    return 0;
}
