#include "stages/stage8.h"

using namespace hd;

// Course still to be laid out.
bool stage8::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
