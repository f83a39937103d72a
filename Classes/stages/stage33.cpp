#include "stages/stage33.h"

using namespace hd;

// Course still to be laid out.
bool stage33::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
