#include "stages/stage9.h"

using namespace hd;

// Course still to be laid out.
bool stage9::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
