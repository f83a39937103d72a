#include "stages/stage21.h"

using namespace hd;

// Course still to be laid out.
bool stage21::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
