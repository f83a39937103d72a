#include "stages/stage32.h"

using namespace hd;

// Course still to be laid out.
bool stage32::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
