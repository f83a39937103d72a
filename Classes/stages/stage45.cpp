#include "stages/stage45.h"

using namespace hd;

// Course still to be laid out.
bool stage45::init() {
    if (!CoreLevel::init()) return false;
    return true;
}
