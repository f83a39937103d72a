#include "stages/stage49.h"

using namespace hd;

// Course still to be laid out.
bool stage49::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
